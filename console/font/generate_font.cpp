// Build-time tool: reads 8x16 console fonts (PSF1 or PSF2, gzip-compressed, with a Unicode
// table) and writes a C++ source holding the glyph of every code page 437 byte, looked up by the
// byte's Unicode character, then the glyphs of the alphabets' letters that code page 437 lacks
// (Latin, Greek, Cyrillic), one per character in the order of their code points. Fonts are tried
// in the order given; a character that none of them has is tried under a close equivalent. Fonts
// after a "+" serve only the alphabets, so they cannot change a code page 437 glyph; the few
// letters that no font draws are put together from the glyphs of their neighbours. With
// --unifont, GNU Unifont's glyphs of the rest of the Basic Multilingual Plane follow, packed
// (unifont_pack.h) and deflated: in the source, or with --unifont-file in a file of its own
// beside it (the page's, which fetches it only for a text that needs it).
// Usage: generate_font OUTPUT.cpp FONT.psf.gz... [+ FONT.psf.gz...]
//                      [--unifont UNIFONT.hex COMBINING.txt [--unifont-file PACKED]]
// COMBINING.txt is Unifont's list of the combining characters (with the offsets its own fonts
// draw them at): each is drawn over the glyph before it, in the same cell.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/code_page_437.h"
#include "console/unifont_pack.h"

namespace {

constexpr int glyph_height = 16;
constexpr int glyph_width = 8;
using Glyph = std::array<std::uint8_t, glyph_height>;

// Characters that some fonts draw under another code point of the same shape.
const std::multimap<char32_t, char32_t> equivalents = {
    {0x25BA, 0x25B6},  // black right-pointing pointer: triangle
    {0x25C4, 0x25C0},  // black left-pointing pointer: triangle
};

std::optional<std::vector<unsigned char>> read_gzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<unsigned char> bytes;
    std::array<unsigned char, 8192> chunk;
    int got = 0;
    while ((got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0)
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    const bool failed = got < 0;
    gzclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

std::uint32_t little_endian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes.at(at + i);
    return value;
}

struct Font {
    std::vector<Glyph> glyphs;
    std::map<char32_t, std::size_t> index_of;  // first glyph of each character
    // How many code page 437 characters each glyph serves. A font draws some characters with
    // the glyph of a similar one (a pointer with an arrow): such a shared glyph is used only
    // when no font has one of the character's own.
    std::map<std::size_t, int> cp437_users;
};

// Nothing when the file is not an 8x16 font with a Unicode table.
std::optional<Font> read_font(const std::vector<unsigned char>& bytes) {
    Font font;
    std::size_t glyph_count = 0;
    std::size_t data_start = 0;
    bool psf2 = false;
    if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
        constexpr unsigned mode_512 = 0x01, mode_table = 0x06;
        if (!(bytes[2] & mode_table) || bytes[3] != glyph_height) return std::nullopt;
        glyph_count = (bytes[2] & mode_512) ? 512 : 256;
        data_start = 4;
    } else if (bytes.size() >= 32 && little_endian(bytes, 0, 4) == 0x864AB572) {
        constexpr std::uint32_t flag_table = 0x01;
        if (!(little_endian(bytes, 12, 4) & flag_table)) return std::nullopt;
        data_start = little_endian(bytes, 8, 4);
        glyph_count = little_endian(bytes, 16, 4);
        if (little_endian(bytes, 20, 4) != glyph_height ||
            little_endian(bytes, 24, 4) != glyph_height ||
            little_endian(bytes, 28, 4) != glyph_width)
            return std::nullopt;
        psf2 = true;
    } else {
        return std::nullopt;
    }
    std::size_t at = data_start + glyph_count * glyph_height;
    if (at > bytes.size()) return std::nullopt;
    for (std::size_t index = 0; index < glyph_count; ++index) {
        Glyph glyph{};
        for (int row = 0; row < glyph_height; ++row)
            glyph[row] = bytes[data_start + index * glyph_height + row];
        font.glyphs.push_back(glyph);
    }
    for (std::size_t index = 0; index < glyph_count && at < bytes.size(); ++index) {
        bool in_sequence = false;  // characters after a sequence mark name combined forms
        if (psf2) {
            constexpr unsigned char end_mark = 0xFF, sequence_mark = 0xFE;
            while (at < bytes.size() && bytes[at] != end_mark) {
                if (bytes[at] == sequence_mark) {
                    in_sequence = true;
                    ++at;
                    continue;
                }
                const unsigned char lead = bytes[at];
                const int length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                                           : 4;
                char32_t value = length == 1 ? lead : lead & (0x7F >> length);
                for (int i = 1; i < length && at + i < bytes.size(); ++i)
                    value = (value << 6) | (bytes[at + i] & 0x3F);
                at += length;
                if (!in_sequence) font.index_of.emplace(value, index);
            }
            ++at;
        } else {
            constexpr std::uint32_t end_mark = 0xFFFF, sequence_mark = 0xFFFE;
            while (at + 1 < bytes.size()) {
                const std::uint32_t value = little_endian(bytes, at, 2);
                at += 2;
                if (value == end_mark) break;
                if (value == sequence_mark)
                    in_sequence = true;
                else if (!in_sequence)
                    font.index_of.emplace(value, index);
            }
        }
    }
    if (font.index_of.empty()) return std::nullopt;
    for (int byte = 0; byte < 256; ++byte) {
        const auto found =
            font.index_of.find(console::cp437_to_unicode(static_cast<std::uint8_t>(byte)));
        if (found != font.index_of.end()) ++font.cp437_users[found->second];
    }
    return font;
}

// The glyph of `wanted` or of an equivalent; with `own_only`, only a glyph that serves no other
// code page 437 character.
std::optional<Glyph> find(const std::vector<Font>& fonts, char32_t wanted, bool own_only) {
    std::vector<char32_t> candidates = {wanted};
    auto [first, last] = equivalents.equal_range(wanted);
    for (auto it = first; it != last; ++it) candidates.push_back(it->second);
    for (char32_t candidate : candidates) {
        for (const Font& font : fonts) {
            const auto found = font.index_of.find(candidate);
            if (found == font.index_of.end()) continue;
            const auto users = font.cp437_users.find(found->second);
            const int others = (users == font.cp437_users.end() ? 0 : users->second) -
                               (candidate == wanted ? 1 : 0);
            if (!own_only || others == 0) return font.glyphs[found->second];
        }
    }
    return std::nullopt;
}

// The alphabets drawn beyond code page 437: Latin-1 and Latin Extended-A and -B, then
// Greek and Cyrillic, then the Latin letters of Vietnamese and Welsh. Wide and right-to-left
// scripts are not among them.
struct CodeRange {
    char32_t first, last;
};
constexpr CodeRange alphabet_ranges[] = {
    {0x00A0, 0x024F},  // Latin-1 Supplement, Latin Extended-A and -B
    {0x0370, 0x03FF},  // Greek
    {0x0400, 0x04FF},  // Cyrillic
    {0x1E00, 0x1EFF},  // Latin Extended Additional
};

Glyph shifted(const Glyph& glyph, int right) {
    Glyph moved{};
    for (int row = 0; row < glyph_height; ++row)
        moved[row] =
            static_cast<std::uint8_t>(right >= 0 ? glyph[row] >> right : glyph[row] << -right);
    return moved;
}

// Letters of Latin Extended-A that none of the 8x16 fonts draws, made from letters they do.
struct TopFrom {
    char32_t letter, body, mark;  // the body's glyph with the mark's top rows
    int rows;
};
constexpr TopFrom marked_letters[] = {
    {0x0114, 0x0112, 0x0102, 3}, {0x0115, 0x0113, 0x0103, 5},  // E with breve
    {0x012C, 0x012A, 0x0102, 3}, {0x012D, 0x0131, 0x0103, 5},  // I with breve
    {0x014E, 0x014C, 0x0102, 3}, {0x014F, 0x014D, 0x0103, 5},  // O with breve
};
struct Overlay {
    char32_t letter, first, second;  // the first glyph moved, and the second on top, moved
    int first_right, second_right;
};
constexpr Overlay overlaid_letters[] = {
    {0x013F, 0x004C, 0x00B7, 0, 2},   // L with middle dot
    {0x0140, 0x006C, 0x00B7, -1, 2},  // l with middle dot
    {0x0149, 0x006E, 0x2019, 0, -2},  // n after an apostrophe
    {0x0133, 0x0069, 0x006A, -2, 1},  // ij
};
// The capital IJ, drawn for the program at the height of the fonts' capitals.
constexpr Glyph capital_ij = {0x00, 0x00, 0xCF, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3,
                              0xC3, 0xDB, 0xDB, 0xCE, 0x00, 0x00, 0x00, 0x00};

std::optional<Glyph> any_glyph(const std::vector<Font>& fonts, char32_t wanted) {
    if (auto glyph = find(fonts, wanted, false)) return glyph;
    for (const TopFrom& made : marked_letters) {
        if (made.letter != wanted) continue;
        auto body = any_glyph(fonts, made.body);
        auto mark = any_glyph(fonts, made.mark);
        if (!body || !mark) return std::nullopt;
        for (int row = 0; row < made.rows; ++row) (*body)[row] = (*mark)[row];
        return body;
    }
    for (const Overlay& made : overlaid_letters) {
        if (made.letter != wanted) continue;
        auto first = any_glyph(fonts, made.first);
        auto second = any_glyph(fonts, made.second);
        if (!first || !second) return std::nullopt;
        Glyph glyph = shifted(*first, made.first_right);
        const Glyph top = shifted(*second, made.second_right);
        for (int row = 0; row < glyph_height; ++row) glyph[row] |= top[row];
        return glyph;
    }
    if (wanted == 0x0132) return capital_ij;
    if (wanted == 0x017F) {  // long s: an f without its bar
        auto glyph = any_glyph(fonts, 0x0066);
        if (!glyph) return std::nullopt;
        for (int row = 0; row + 1 < glyph_height; ++row)
            if ((*glyph)[row] != (*glyph)[row + 1] && (*glyph)[row] == 0xF0)
                (*glyph)[row] = (*glyph)[row + 1];
        return glyph;
    }
    return std::nullopt;
}

void write_glyph(std::ofstream& out, const Glyph& glyph, const std::string& comment) {
    out << "        {{";
    for (int row = 0; row < glyph_height; ++row) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", glyph[row]);
        out << hex << (row + 1 < glyph_height ? ", " : "");
    }
    out << "}},  // " << comment << "\n";
}

// Unifont's .hex lines, "CODE:HEX", 32 hex digits for an 8x16 glyph and 64 for a 16x16 one,
// packed as unifont_pack.h reads them: the cells of every character of the plane, then the
// rows of each glyph in the order of their characters. Characters the console fonts draw are
// left out, as are the controls.
std::optional<std::vector<unsigned char>> pack_unifont(const std::string& path,
                                                       const std::string& combining_path,
                                                       const std::vector<bool>& drawn) {
    std::ifstream in(path);
    std::ifstream combining(combining_path);
    if (!in || !combining) return std::nullopt;
    std::vector<unsigned char> cells(console::unifont_plane_size, 0);
    std::vector<std::vector<unsigned char>> rows(console::unifont_plane_size);
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const unsigned long character = std::stoul(line.substr(0, colon), nullptr, 16);
        const std::string hex = line.substr(colon + 1);
        const std::size_t width = hex.size() / (2 * glyph_height);  // bytes a row
        if (character >= console::unifont_plane_size || (width != 1 && width != 2)) continue;
        if (character < 0x20 || (character >= 0x7F && character < 0xA0) || drawn[character])
            continue;
        cells[character] = static_cast<unsigned char>(width);
        for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
            rows[character].push_back(
                static_cast<unsigned char>(std::stoul(hex.substr(at, 2), nullptr, 16)));
    }
    while (std::getline(combining, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const unsigned long character = std::stoul(line.substr(0, colon), nullptr, 16);
        if (character < console::unifont_plane_size && cells[character] != 0)
            cells[character] |= console::unifont_over_previous;
    }
    std::vector<unsigned char> packed = cells;
    for (const auto& glyph : rows) packed.insert(packed.end(), glyph.begin(), glyph.end());
    return packed;
}

std::vector<unsigned char> deflated(const std::vector<unsigned char>& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<unsigned char> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// The packed glyphs as a string literal, octal escapes only, so no digit after one runs on.
void write_bytes(std::ofstream& out, const std::vector<unsigned char>& bytes) {
    constexpr std::size_t per_line = 40;
    for (std::size_t at = 0; at < bytes.size(); at += per_line) {
        out << "    \"";
        for (std::size_t i = at; i < std::min(bytes.size(), at + per_line); ++i) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%o", bytes[i]);
            out << octal;
        }
        out << "\"\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp FONT.psf.gz...\n", argv[0]);
        return 2;
    }
    std::vector<Font> fonts;
    std::size_t code_page_fonts = 0;  // the fonts before "+"
    bool after_plus = false;
    std::string unifont_path, unifont_combining, unifont_file;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--unifont" && i + 2 < argc) {
            unifont_path = argv[++i];
            unifont_combining = argv[++i];
            continue;
        }
        if (std::string(argv[i]) == "--unifont-file" && i + 1 < argc) {
            unifont_file = argv[++i];
            continue;
        }
        if (std::string(argv[i]) == "+") {
            after_plus = true;
            continue;
        }
        const auto bytes = read_gzip(argv[i]);
        if (!bytes) {
            std::fprintf(stderr, "generate_font: cannot read %s\n", argv[i]);
            continue;
        }
        if (auto font = read_font(*bytes)) {
            fonts.push_back(std::move(*font));
            if (!after_plus) code_page_fonts = fonts.size();
        } else
            std::fprintf(stderr, "generate_font: no 8x16 font with a Unicode table in %s\n",
                         argv[i]);
    }
    const std::vector<Font> code_page(fonts.begin(),
                                      fonts.begin() + static_cast<std::ptrdiff_t>(code_page_fonts));
    constexpr int blank_bytes[] = {0, 32, 255};
    std::array<Glyph, 256> table{};
    int missing = 0;
    for (int byte = 0; byte < 256; ++byte) {
        if (std::find(std::begin(blank_bytes), std::end(blank_bytes), byte) !=
            std::end(blank_bytes))
            continue;
        const char32_t wanted = console::cp437_to_unicode(static_cast<std::uint8_t>(byte));
        auto glyph = find(code_page, wanted, true);
        if (!glyph) glyph = find(code_page, wanted, false);
        if (glyph) {
            table[byte] = *glyph;
        } else {
            std::fprintf(stderr, "generate_font: no glyph for byte %d (U+%04X)\n", byte,
                         static_cast<unsigned>(wanted));
            ++missing;
        }
    }
    if (missing) return 1;

    std::vector<std::pair<char32_t, Glyph>> wide;
    for (const CodeRange& range : alphabet_ranges) {
        for (char32_t character = range.first; character <= range.last; ++character) {
            if (console::unicode_to_cp437(character)) continue;
            if (auto glyph = any_glyph(fonts, character)) wide.emplace_back(character, *glyph);
        }
    }

    std::vector<unsigned char> packed;  // deflated
    std::size_t unpacked_size = 0;
    if (!unifont_path.empty()) {
        std::vector<bool> drawn(console::unifont_plane_size, false);
        for (int byte = 0; byte < 256; ++byte)
            drawn[console::cp437_to_unicode(static_cast<std::uint8_t>(byte))] = true;
        for (const auto& entry : wide) drawn[entry.first] = true;
        const auto unpacked = pack_unifont(unifont_path, unifont_combining, drawn);
        if (!unpacked) {
            std::fprintf(stderr, "generate_font: cannot read %s or %s\n", unifont_path.c_str(),
                         unifont_combining.c_str());
            return 1;
        }
        unpacked_size = unpacked->size();
        packed = deflated(*unpacked);
        if (packed.empty()) return 1;
        if (!unifont_file.empty()) {
            std::ofstream file(unifont_file, std::ios::binary);
            file.write(reinterpret_cast<const char*>(packed.data()),
                       static_cast<std::streamsize>(packed.size()));
            if (!file) return 1;
            packed.clear();
        }
    }

    std::ofstream out(argv[1]);
    out << "// Generated by generate_font from the console fonts; not to be edited.\n"
           "#include \"console/font.h\"\n\nnamespace console {\nnamespace {\n\n"
           "constexpr std::array<Glyph, "
        << 256 + wide.size() << "> glyphs = {{\n";
    for (int byte = 0; byte < 256; ++byte) write_glyph(out, table[byte], std::to_string(byte));
    for (const auto& [character, glyph] : wide) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
        write_glyph(out, glyph, name);
    }
    out << "}};\n\nconstexpr std::array<char32_t, " << wide.size() << "> characters = {{\n";
    for (const auto& entry : wide) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "    0x%04X,\n", static_cast<unsigned>(entry.first));
        out << hex;
    }
    out << "}};\n\n}  // namespace\n\n"
           "std::span<const Glyph> all_glyphs() { return glyphs; }\n"
           "std::span<const char32_t> wide_glyph_characters() { return characters; }\n\n";
    out << "std::string_view unifont_packed() {\n    static constexpr char bytes[] =\n";
    write_bytes(out, packed);
    out << "        \"\";\n    return {bytes, " << packed.size() << "};\n}\n"
        << "std::size_t unifont_unpacked_size() { return " << unpacked_size << "; }\n\n"
        << "}  // namespace console\n";
    out.close();
    return out ? 0 : 1;
}
