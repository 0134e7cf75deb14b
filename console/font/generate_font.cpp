// Build-time tool: reads 8x16 console fonts (PSF1 or PSF2, gzip-compressed, with a Unicode
// table) and writes a C++ source holding the glyph of every code page 437 byte, looked up by the
// byte's Unicode character. Fonts are tried in the order given; a character that none of them
// has is tried under a close equivalent. Usage: generate_font OUTPUT.cpp FONT.psf.gz...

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp FONT.psf.gz...\n", argv[0]);
        return 2;
    }
    std::vector<Font> fonts;
    for (int i = 2; i < argc; ++i) {
        const auto bytes = read_gzip(argv[i]);
        if (!bytes) {
            std::fprintf(stderr, "generate_font: cannot read %s\n", argv[i]);
            continue;
        }
        if (auto font = read_font(*bytes))
            fonts.push_back(std::move(*font));
        else
            std::fprintf(stderr, "generate_font: no 8x16 font with a Unicode table in %s\n",
                         argv[i]);
    }
    constexpr int blank_bytes[] = {0, 32, 255};
    std::array<Glyph, 256> table{};
    int missing = 0;
    for (int byte = 0; byte < 256; ++byte) {
        if (std::find(std::begin(blank_bytes), std::end(blank_bytes), byte) !=
            std::end(blank_bytes))
            continue;
        const char32_t wanted = console::cp437_to_unicode(static_cast<std::uint8_t>(byte));
        auto glyph = find(fonts, wanted, true);
        if (!glyph) glyph = find(fonts, wanted, false);
        if (glyph) {
            table[byte] = *glyph;
        } else {
            std::fprintf(stderr, "generate_font: no glyph for byte %d (U+%04X)\n", byte,
                         static_cast<unsigned>(wanted));
            ++missing;
        }
    }
    if (missing) return 1;

    std::ofstream out(argv[1]);
    out << "// Generated by generate_font from the console fonts; not to be edited.\n"
           "#include \"console/font.h\"\n\nnamespace console {\n\n"
           "const std::array<Glyph, 256>& cp437_glyphs() {\n"
           "    static constexpr std::array<Glyph, 256> glyphs = {{\n";
    for (int byte = 0; byte < 256; ++byte) {
        out << "        {{";
        for (int row = 0; row < glyph_height; ++row) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", table[byte][row]);
            out << hex << (row + 1 < glyph_height ? ", " : "");
        }
        out << "}},  // " << byte << "\n";
    }
    out << "    }};\n    return glyphs;\n}\n\n}  // namespace console\n";
    out.close();
    return out ? 0 : 1;
}
