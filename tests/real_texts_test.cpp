// Nothing of a real text is lost: texts this project did not write (licences, changelogs, manual
// pages in Finnish, German, French, Russian, Ukrainian, Serbian, Japanese and Chinese, the Hebrew
// and Arabic names of two locales, /etc files full of tabs) are
// presented headless as a FILE, in every encoding and line end the decoder reads, and read back
// from the page cells at every page prompt (each cell's pixels showing the glyph the cell names).
// Every line of the decoded text stands on its own row, in order, blank lines included (so no row
// was written over and nothing cut), and every letter and digit of the original stands there too (a
// character without a glyph is spelled with plain letters, never dropped). scripts/install-deps
// installs the packages that hold the texts.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/headless_display.h"
#include "console/clock.h"
#include "console/font.h"
#include "console/keys/key_queue.h"
#include "console/screen/screen_text.h"
#include "console/screen/text_screen.h"
#include "console/tones/tone_service.h"
#include "presenter/command_line.h"
#include "presenter/presenter.h"
#include "presenter/records.h"
#include "presenter/screen_texts.h"
#include "support/command_output.h"
#include "support/headless_records.h"
#include "support/screen_reader.h"
#include "support/session.h"
#include "text_source/decoding_files.h"
#include "text_source/text_decoder.h"

namespace {

namespace fs = std::filesystem;

// Each text's first part only, cut at a line end, so that the whole test takes a few seconds.
constexpr std::size_t longest_text = 12 * 1024;

constexpr int first_text_row = 4;
constexpr int last_text_row = 25;

struct RealText {
    std::string name;
    std::string command;  // its UTF-8 text on the standard output
};

std::string quoted(const std::string& text) { return "'" + text + "'"; }

RealText plain(const std::string& path) { return {path, "cat " + quoted(path)}; }
RealText packed(const std::string& path) { return {path, "gzip -dc " + quoted(path)}; }
// A manual page as `man` lays it out for a terminal of 80 columns, without overstrikes.
RealText manual(const std::string& path) {
    return {path, "MANWIDTH=80 man -E UTF-8 -l " + quoted(path) + " 2>/dev/null"};
}

// A locale's definition with its <Uxxxx> names written out: the Hebrew or Arabic names of its
// days, months and language among the ASCII.
RealText locale_names(const std::string& path) {
    return {path,
            "python3 -c 'import re, sys; sys.stdout.write(re.sub(r\"<U([0-9A-F]{4,6})>\", "
            "lambda m: chr(int(m.group(1), 16)), open(sys.argv[1], encoding=\"utf-8\").read()))' " +
                quoted(path)};
}

const std::vector<RealText>& real_texts() {
    static const std::vector<RealText> texts = {
        plain("/usr/share/common-licenses/GPL-3"),
        plain("/usr/share/common-licenses/Apache-2.0"),
        plain("/usr/share/common-licenses/Artistic"),
        plain("/etc/mime.types"),
        plain("/etc/services"),
        plain("/etc/protocols"),
        packed("/usr/share/doc/bc/NEWS.gz"),
        packed("/usr/share/doc/man-db/changelog.Debian.gz"),
        packed("/usr/share/doc/git/changelog.Debian.gz"),
        manual("/usr/share/man/fi/man1/cp.1.gz"),
        manual("/usr/share/man/fi/man1/date.1.gz"),
        manual("/usr/share/man/de/man1/kill.1.gz"),
        manual("/usr/share/man/de/man1/apropos.1.gz"),
        manual("/usr/share/man/fr/man1/dpkg-deb.1.gz"),
        manual("/usr/share/man/fr/man1/apropos.1.gz"),
        manual("/usr/share/man/ru/man1/man.1.gz"),
        manual("/usr/share/man/uk/man1/chfn.1.gz"),
        manual("/usr/share/man/sr/man1/apropos.1.gz"),
        manual("/usr/share/man/ja/man1/cp.1.gz"),
        manual("/usr/share/man/zh_CN/man1/ls.1.gz"),
        manual("/usr/share/man/zh_TW/man1/ls.1.gz"),
        locale_names("/usr/share/i18n/locales/he_IL"),
        locale_names("/usr/share/i18n/locales/ar_SA"),
    };
    return texts;
}

using test_support::output_of;

// --- The encodings and line ends ------------------------------------------------------------

std::string utf8_of(std::u32string_view points) {
    std::string out;
    for (const char32_t p : points) {
        if (p < 0x80) {
            out += static_cast<char>(p);
        } else if (p < 0x800) {
            out += static_cast<char>(0xC0 | (p >> 6));
            out += static_cast<char>(0x80 | (p & 0x3F));
        } else if (p < 0x10000) {
            out += static_cast<char>(0xE0 | (p >> 12));
            out += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (p & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (p >> 18));
            out += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (p & 0x3F));
        }
    }
    return out;
}

std::string utf16_of(std::u32string_view points, bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    const auto unit = [&](char32_t u) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        out += big_endian ? std::string{high, low} : std::string{low, high};
    };
    for (const char32_t p : points) {
        if (p < 0x10000) {
            unit(p);
        } else {
            unit(0xD800 + ((p - 0x10000) >> 10));
            unit(0xDC00 + ((p - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// ISO 8859-1, when every character has a byte there.
std::optional<std::string> latin1_of(std::u32string_view points) {
    std::string out;
    for (const char32_t p : points) {
        if (p > 0xFF) return std::nullopt;
        out += static_cast<char>(p);
    }
    return out;
}

std::u32string with_line_ends(std::u32string_view points, std::u32string_view line_end) {
    std::u32string out;
    for (const char32_t p : points) {
        if (p == U'\n') {
            out += line_end;
        } else {
            out += p;
        }
    }
    return out;
}

struct Form {
    std::string name;
    std::string bytes;
};

// The text in every decoding path: UTF-8 with LF, UTF-8 with its mark and CR LF, UTF-16 LE
// with CR and BE with CR LF, and ISO 8859-1 with LF where it fits.
std::vector<Form> forms_of(const std::u32string& points) {
    std::vector<Form> forms = {
        {"UTF-8, LF", utf8_of(points)},
        {"UTF-8 with its mark, CR LF", "\xEF\xBB\xBF" + utf8_of(with_line_ends(points, U"\r\n"))},
        {"UTF-16LE, CR", utf16_of(with_line_ends(points, U"\r"), false)},
        {"UTF-16BE, CR LF", utf16_of(with_line_ends(points, U"\r\n"), true)},
    };
    if (auto latin1 = latin1_of(points)) forms.push_back({"ISO 8859-1, LF", std::move(*latin1)});
    return forms;
}

// --- The presentation ----------------------------------------------------------------------

// The characters of screen text (console/screen/screen_text.h), the no-break space as a space.
std::u32string characters_of(std::string_view screen_text) {
    std::u32string text;
    for (const console::GlyphIndex glyph : console::screen_text_glyphs(screen_text))
        text += glyph == 255 ? U" " : console::characters_of_glyph(glyph);
    return text;
}

// Virtual time that hurries the typist along and reads each page at its prompt: every delay
// unit with no key waiting brings an ENTER, which finishes the line being typed at once; every
// prompt reads rows 4 to 25 (up to the end-of-text message) and answers ENTER, or ESC after the
// end of the text.
class PageReadingClock final : public console::Clock {
public:
    explicit PageReadingClock(console::KeyQueue& keys) : keys_(keys) {}
    const console::TextScreen* screen = nullptr;
    std::vector<std::u32string> rows;  // every text row shown, page after page

    console::Nanoseconds now() override { return now_; }
    void sleep_until(console::Nanoseconds deadline) override {
        now_ = std::max(now_, deadline);
        if (!console::holds_key(keys_, enter_code))
            console::push_key(keys_, test_support::keys::enter);
    }
    void wait_for_key() override {
        if (console::holds_key(keys_, enter_code) || console::holds_key(keys_, esc_code)) return;
        bool ended = false;
        for (int row = first_text_row; row <= last_text_row && !ended; ++row) {
            std::u32string shown = test_support::row_characters(*screen, row);
            ended = shown == characters_of(presenter::end_of_text_message);
            if (!ended) rows.push_back(std::move(shown));
        }
        console::push_key(keys_, ended ? test_support::keys::esc : test_support::keys::enter);
    }

private:
    static constexpr std::uint8_t enter_code = 13;
    static constexpr std::uint8_t esc_code = 27;
    console::KeyQueue& keys_;
    console::Nanoseconds now_{0};
};

// The rows of every page of `bytes` presented as a FILE.
std::vector<std::u32string> presented_rows(const fs::path& file) {
    backends::headless::HeadlessDisplay display;
    presenter::Records records{display};
    PageReadingClock clock{records.keys};
    test_support::SilentTerminal terminal;
    presenter::Presenter presenter = presenter::make_presenter(records, clock, terminal);
    clock.screen = &records.screen;
    const std::string path = file.string();
    const char* arguments[] = {"sunvarolmi", "--speed", "2560", path.c_str(), nullptr};
    const presenter::CommandLine command =
        presenter::parse_command_line(4, const_cast<char* const*>(arguments));
    presenter::set_up_run(command, presenter, records.decoding);
    EXPECT_EQ(presenter::run_presenter(presenter), 0);
    return clock.rows;
}

// The decoded text's lines as the page rows show them: a "TAUKO" line is a pause, its row left
// blank; the no-break space (byte 255) has a blank glyph; trailing blanks do not show. Blank
// rows at the very end are left out (the end-of-text message stands below the last line that
// printed something).
std::vector<std::u32string> rows_of_decoded(const std::string& decoded) {
    std::vector<std::u32string> rows;
    std::size_t at = 0;
    while (at < decoded.size()) {
        std::size_t end = decoded.find("\r\n", at);
        if (end == std::string::npos) end = decoded.size();
        std::string line = decoded.substr(at, end - at);
        if (line == presenter::pause_marker) line.clear();
        std::u32string row = characters_of(line);
        row.erase(row.find_last_not_of(U' ') + 1);
        rows.push_back(std::move(row));
        at = end + 2;
    }
    return rows;
}

void drop_trailing_blank_rows(std::vector<std::u32string>& rows) {
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
}

std::u32string joined(const std::vector<std::u32string>& rows) {
    std::u32string text;
    for (const std::u32string& row : rows) text += row;
    return text;
}

template <typename Text>
std::string ascii_letters_and_digits(const Text& text) {
    std::string out;
    for (const auto c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += static_cast<char>(c);
    }
    return out;
}

// The Greek and Cyrillic letters of a text, which the pages show with their own glyphs.
std::u32string greek_and_cyrillic_letters(std::u32string_view text) {
    std::u32string out;
    for (const char32_t c : text) {
        if ((c >= U'\u0386' && c <= U'\u03CE') || (c >= U'\u0400' && c <= U'\u045F')) out += c;
    }
    return out;
}

bool is_in_order_within(std::string_view wanted, std::string_view text) {
    std::size_t at = 0;
    for (const char c : wanted) {
        at = text.find(c, at);
        if (at == std::string_view::npos) return false;
        ++at;
    }
    return true;
}

// Whether a row holds a Hebrew or Arabic letter, and so is laid out right to left.
bool holds_right_to_left(std::u32string_view row) {
    return std::any_of(row.begin(), row.end(), [](char32_t c) {
        return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
               (c >= 0xFE70 && c <= 0xFEFC);
    });
}

// A row laid out right to left is read back as its written line when it holds exactly that
// line's characters, in any order and wherever on the row: nothing lost, nothing added. (The
// order is the typist's tests'.)
void read_laid_out_rows(const std::vector<std::u32string>& expected,
                        std::vector<std::u32string>& shown) {
    for (std::size_t row = 0; row < std::min(expected.size(), shown.size()); ++row) {
        if (!holds_right_to_left(expected[row])) continue;
        std::u32string written = expected[row], seen = shown[row];
        std::sort(written.begin(), written.end());
        std::sort(seen.begin(), seen.end());
        written.erase(0, written.find_first_not_of(U' '));
        seen.erase(0, seen.find_first_not_of(U' '));
        if (written == seen) shown[row] = expected[row];
    }
}

// Where the rows part, for the failure message.
std::string first_difference(const std::vector<std::u32string>& expected,
                             const std::vector<std::u32string>& shown) {
    const auto [e, s] = std::mismatch(expected.begin(), expected.end(), shown.begin(), shown.end());
    const std::size_t at = static_cast<std::size_t>(e - expected.begin());
    return "line " + std::to_string(at + 1) + " of " + std::to_string(expected.size()) +
           ": expected " + (e == expected.end() ? "none" : testing::PrintToString(*e)) +
           ", shown " + (s == shown.end() ? "none" : testing::PrintToString(*s));
}

TEST(RealTexts, EveryLineStandsOnItsRowInEveryEncoding) {
    std::string pattern = (fs::temp_directory_path() / "real-texts-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    int presented = 0;
    for (const RealText& text : real_texts()) {
        std::string utf8 = output_of(text.command);
        if (utf8.empty()) {
            ADD_FAILURE() << text.name << " is missing (scripts/install-deps installs it)";
            continue;
        }
        if (utf8.size() > longest_text) utf8.resize(utf8.rfind('\n', longest_text) + 1);
        const std::u32string points = test_support::utf8_characters(utf8);
        const std::string letters = ascii_letters_and_digits(std::string_view(utf8));
        const std::u32string alphabet_letters = greek_and_cyrillic_letters(points);
        for (const Form& form : forms_of(points)) {
            const fs::path file = folder / "text";
            std::ofstream(file, std::ios::binary | std::ios::trunc) << form.bytes;
            std::vector<std::u32string> shown = presented_rows(file);
            drop_trailing_blank_rows(shown);
            std::vector<std::u32string> expected =
                rows_of_decoded(text_source::decode_whole_text(form.bytes));
            drop_trailing_blank_rows(expected);
            read_laid_out_rows(expected, shown);
            EXPECT_TRUE(expected == shown)
                << text.name << ", " << form.name << ": " << first_difference(expected, shown);
            EXPECT_TRUE(is_in_order_within(letters, ascii_letters_and_digits(joined(shown))))
                << text.name << ", " << form.name << ": a letter or digit of the original is lost";
            // (An eight-bit text is code page 437, whose Greek letters stand for other bytes.)
            if (!form.name.starts_with("ISO")) {
                EXPECT_EQ(greek_and_cyrillic_letters(joined(shown)), alphabet_letters)
                    << text.name << ", " << form.name
                    << ": a Greek or Cyrillic letter is not itself";
            }
            ++presented;
        }
    }
    fs::remove_all(folder);
    EXPECT_GE(presented, 60);
}

}  // namespace
