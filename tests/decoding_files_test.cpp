// The reader on a person's file through the decoding layer: the classic rules on the decoded
// text whatever the system's reads cut, interruptions, every open starting anew; and what the
// classic run notes about a teksti.txt of today.

#include "text_source/decoding_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/program_error.h"
#include "console/font.h"
#include "console/screen/screen_text.h"
#include "support/pass_through_files.h"
#include "support/session.h"

namespace text_source {
namespace {

// Hands back at most `slice` bytes a read and makes every third read an interruption first.
class ChoppyFiles final : public test_support::PassThroughFiles {
public:
    std::size_t slice = 1;
    // Counts the interrupted calls too, so calls 3, 6 and 9 fail and the retry after each goes
    // through.
    int reads = 0;
    long read_bytes(int descriptor, std::span<char> into) override {
        // Returns before the real file is touched, so an interruption costs no bytes: a reader
        // that simply asks again must still get the whole text.
        if (++reads % 3 == 0) return -EINTR;
        return PassThroughFiles::read_bytes(descriptor, into.first(std::min(slice, into.size())));
    }
};

// Reads until read_line throws, which is the only way out of the loop. The end of the text must
// arrive as input_past_end; another ProgramError number fails the test but still hands back the
// lines read so far.
std::vector<std::string> all_lines(TextReader& reader) {
    std::vector<std::string> lines;
    try {
        for (;;) lines.push_back(read_line(reader));
    } catch (const common::ProgramError& error) {
        EXPECT_EQ(error.number(), common::input_past_end);
    }
    return lines;
}

class DecodingFilesTest : public testing::Test {
protected:
    test_support::Session place{std::nullopt};  // only for its temporary directory
    std::string path(const std::string& name) const { return (place.directory() / name).string(); }
    // Binary mode keeps CR, LF and 0x1A as given. An existing file is replaced, and the temporary
    // stream closes at the end of the statement, so the bytes are there for whatever reads next.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(place.directory() / name, std::ios::binary) << bytes;
    }
};

// A quotation mark the console fonts lack as screen text: the plain one, keeping the character.
std::string quote(char32_t character) {
    std::string text;
    console::append_glyph(text, console::stand_in_glyph('"', character));
    return text;
}

TEST_F(DecodingFilesTest, ReaderGetsTheDecodedLinesWhateverTheReadsCut) {
    const std::string text = "Ääkköset: åäö\nToinen “rivi”\r\nKolmas\rTAUKO\n" +
                             std::string(100, 'x') +
                             "\x1A"
                             "ei tätä";
    const std::vector<std::string> expected = {"\x8E\x84kk\x94set: \x86\x84\x94",
                                               "Toinen " + quote(U'“') + "rivi" + quote(U'”'),
                                               "Kolmas",
                                               "TAUKO",
                                               std::string(79, 'x'),
                                               std::string(21, 'x')};
    write("a;b.txt", text);
    for (const std::size_t slice :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, read_buffer_size}) {
        ChoppyFiles choppy;
        choppy.slice = slice;
        DecodingFiles files(choppy);
        TextReader reader;
        read_person_text(reader, files, path("a;b.txt"));
        for (int open = 0; open < 2; ++open) {  // every open starts at the first line again
            open_text(reader, "teksti.txt");
            EXPECT_EQ(all_lines(reader), expected) << "slice " << slice;
            close_text(reader);
        }
    }
}

// The path is set once, but the file changes from eight-bit to UTF-8 between two opens. Both forms
// of ä must give \x84, so the encoding has to be judged afresh at each open and not remembered.
TEST_F(DecodingFilesTest, AFileReplacedWhileClosedIsReadInItsNewForm) {
    write("oma.txt", "vanha \xE4\r\n");
    DecodingFiles files;
    TextReader reader;
    read_person_text(reader, files, path("oma.txt"));
    open_text(reader, "teksti.txt");
    EXPECT_EQ(all_lines(reader), std::vector<std::string>{"vanha \x84"});
    close_text(reader);
    write("oma.txt", "uusi ä\n");
    open_text(reader, "teksti.txt");
    EXPECT_EQ(all_lines(reader), std::vector<std::string>{"uusi \x84"});
    close_text(reader);
}

// A text being edited may vanish for a while or for good: the text read last stands in for it,
// from its start, and a new one is read as soon as there is one; without the keeping the open
// fails as ever.
TEST_F(DecodingFilesTest, AVanishedTextIsKeptWhenAsked) {
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "kept" : "not kept");
        write("oma.txt", "eka\r\ntoka\r\n");
        DecodingFiles files;
        files.keeps_last_text = keeps;
        TextReader reader;
        read_person_text(reader, files, path("oma.txt"));
        open_text(reader, "teksti.txt");
        EXPECT_EQ(read_line(reader), "eka");
        close_text(reader);
        std::filesystem::remove(path("oma.txt"));
        if (!keeps) {
            EXPECT_THROW(open_text(reader, "teksti.txt"), common::ProgramError);
            continue;
        }
        for (int open = 0; open < 2; ++open) {
            open_text(reader, "teksti.txt");
            EXPECT_EQ(all_lines(reader), (std::vector<std::string>{"eka", "toka"}));
            close_text(reader);
        }
        write("oma.txt", "uusi\n");
        open_text(reader, "teksti.txt");
        EXPECT_EQ(all_lines(reader), std::vector<std::string>{"uusi"});
        close_text(reader);
    }
}

// A file of NUL bytes without end, as `truncate -s 1T` makes one.
class EndlessNuls final : public SystemFiles {
public:
    std::size_t bytes_read = 0;
    int open_for_reading(const std::string&) override { return 3; }
    int file_mode(int) override { return S_IFREG | 0644; }
    long read_bytes(int, std::span<char> into) override {
        std::fill(into.begin(), into.end(), '\0');
        bytes_read += into.size();
        return static_cast<long>(into.size());
    }
    int close_file(int) override { return 0; }
    int list_names(const std::string&, const std::function<void(std::string_view)>&) override {
        return 0;
    }
};

struct Abandoned {};

// The encoding is settled on the file's beginning, and a read that finds only NUL bytes gives
// its caller the chance to stop between the reads of the file.
TEST_F(DecodingFilesTest, AnEndlessFileOfNulsIsSniffedOnItsBeginningAndItsReadsCanBeStopped) {
    EndlessNuls endless;
    DecodingFiles files(endless);
    files.pinned_path = "/huge";
    const int descriptor = files.open_for_reading("teksti.txt");
    ASSERT_GE(descriptor, 0);
    EXPECT_LE(endless.bytes_read, sniffed_prefix_size);
    int calls = 0;
    files.between_reads = [&calls] {
        if (++calls == 100) throw Abandoned{};
    };
    std::vector<char> into(read_buffer_size);
    EXPECT_THROW(files.read_bytes(descriptor, into), Abandoned);
    EXPECT_EQ(calls, 100);
    files.close_file(descriptor);
}

// Past the sniffed beginning, the first byte from 128 on still tells UTF-8 from eight-bit.
TEST_F(DecodingFilesTest, ALetterFarIntoAPlainFileIsReadInItsOwnEncoding) {
    const std::string plain = std::string(sniffed_prefix_size, '\n');
    for (const std::string& letter : {std::string("\xC3\xA4"), std::string("\xE4")}) {
        write("pitka.txt", plain + "x" + letter + "\n");
        DecodingFiles files;
        TextReader reader;
        read_person_text(reader, files, path("pitka.txt"));
        open_text(reader, "teksti.txt");
        const std::vector<std::string> lines = all_lines(reader);
        close_text(reader);
        ASSERT_EQ(lines.size(), sniffed_prefix_size + 1);
        EXPECT_EQ(lines.back(), "x\x84") << testing::PrintToString(letter);
    }
}

TEST_F(DecodingFilesTest, RefusalsKeepTheirErrors) {
    std::filesystem::create_directory(place.directory() / "kansio");
    struct Case {
        const char* name;
        std::string path;
        int error;
        int open_error;
    } cases[] = {
        {"missing file", path("puuttuu.txt"), common::file_not_found, -ENOENT},
        {"folder without teksti.txt", path("kansio"), common::file_not_found, -ENOENT},
        {"missing folder on the way", path("ei/oma.txt"), common::file_not_found, -ENOENT},
    };
    for (const Case& c : cases) {
        DecodingFiles files;
        TextReader reader;
        // Stands outside the try block: naming a path that cannot be read must not throw, as the
        // refusal is expected from open_text.
        read_person_text(reader, files, c.path);
        try {
            open_text(reader, "teksti.txt");
            ADD_FAILURE() << c.name << ": opened";
        } catch (const common::ProgramError& error) {
            EXPECT_EQ(error.number(), c.error) << c.name;
        }
        EXPECT_EQ(files.last_open_error(), c.open_error) << c.name;
        // A refused open must leave the reader as if closed, with no descriptor held.
        EXPECT_EQ(reader.descriptor, -1) << c.name;
    }
}

// What the programs refuse before any window or output. A FIFO without a writer is refused at
// once, not waited for; a file that may not be read only when the test is not run by root.
TEST_F(DecodingFilesTest, ATextThatCantBePresentedIsRefusedWithItsReason) {
    const auto& here = place.directory();
    std::filesystem::create_directories(here / "tyhja");
    std::filesystem::create_directories(here / "isot");
    std::filesystem::create_directories(here / "kansiossa/teksti.txt");
    write("isot/TEKSTI.TXT", "x");
    write("oma.txt", "x");
    write("lukematon.txt", "x");
    std::filesystem::permissions(here / "lukematon.txt", std::filesystem::perms::none);
    ASSERT_EQ(::mkfifo(path("putki").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {path("oma.txt"), ""},
        {path("isot"), ""},
        {path("puuttuu.txt"), "No such file or directory"},
        {path("ei/oma.txt"), "No such file or directory"},
        {path("tyhja"), "no teksti.txt in it"},
        {path("kansiossa"), path("kansiossa") + "/teksti.txt is not a regular file"},
        {path("putki"), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {path("lukematon.txt"), ::geteuid() == 0 ? "" : "Permission denied"},
    };
    for (const Case& c : cases) EXPECT_EQ(person_text_refusal(c.path), c.reason) << c.path;
}

TEST_F(DecodingFilesTest, ClassicRunNotesTodaysFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        bool line_feeds_only;
    } cases[] = {
        {"classic", "Hyv\xE4\xE4 p\xE4iv\xE4\xE4\r\n", TextEncoding::eight_bit, false},
        {"UTF-8 with CR LF", "Hyvää\r\n", TextEncoding::utf8, false},
        {"LF line ends", "yksi\nkaksi\n", TextEncoding::eight_bit, true},
        {"UTF-8 with LF", "Hyvää\npäivää\n", TextEncoding::utf8, true},
        {"UTF-8 only behind the end mark",
         "a\r\n\x1A"
         "ä\n",
         TextEncoding::eight_bit, false},
    };
    for (const Case& c : cases) {
        // Written in capitals but looked up in small letters below, so the lookup has to find the
        // name in either case. Each case overwrites the file of the one before.
        write("TEKSTI.TXT", c.bytes);
        const TextLooks looks =
            look_at_text(real_system_files(), place.directory().string(), "teksti.txt");
        EXPECT_EQ(looks.encoding, c.encoding) << c.name;
        EXPECT_EQ(looks.line_feeds_only, c.line_feeds_only) << c.name;
    }
    // With the file gone, the look must not throw but give the plain answer: eight-bit, and no
    // note about line feeds.
    std::filesystem::remove(place.directory() / "TEKSTI.TXT");
    const TextLooks none =
        look_at_text(real_system_files(), place.directory().string(), "teksti.txt");
    EXPECT_EQ(none.encoding, TextEncoding::eight_bit);
    EXPECT_FALSE(none.line_feeds_only);
}

}  // namespace
}  // namespace text_source
