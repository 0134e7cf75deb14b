/*
 * Gathers decoded bytes in the decoder's line buffer and moves them to `out` when the line closes,
 * wraps or meets the end mark. A wrap leaves `wrapped` set for the next line end to act on.
 * `lines_out` grows with each break written, so it also numbers the line being built.
 */
#include "text_source/decoder_lines.h"

#include <cstring>

#include "text_source/text_bytes.h"

namespace text_source {
namespace {

void end_line(TextDecoder& decoder, std::string& out) {
    out.append(decoder.line.data(), decoder.line_length);
    out += line_end;
    ++decoder.lines_out;
    decoder.line_length = 0;
}

}  // namespace

void close_line(TextDecoder& decoder, std::string& out) {
    // A space that came to a full line has already written this break; a second would show an
    // empty line.
    if (decoder.wrapped && decoder.line_length == 0) {
        decoder.wrapped = false;
        return;
    }
    keep_text_from_pausing(decoder);
    end_line(decoder, out);
}

void reach_end_mark(TextDecoder& decoder, std::string& out) {
    keep_text_from_pausing(decoder);
    out.append(decoder.line.data(), decoder.line_length);
    decoder.line_length = 0;
    out += static_cast<char>(end_mark);
    decoder.ended = true;
}

void count_no_glyph(TextDecoder& decoder) {
    ++decoder.no_glyph_count;
    auto& runs = decoder.no_glyph_lines;
    // Lines only go forward, so comparing with the last run is enough.
    if (!runs.empty() && runs.back().first == decoder.lines_out) {
        ++runs.back().second;
    } else {
        runs.emplace_back(decoder.lines_out, 1);
    }
}

void keep_text_from_pausing(TextDecoder& decoder) {
    if ((decoder.wrapped || decoder.line_altered) &&
        std::string_view(decoder.line.data(), decoder.line_length) == pause_marker)
        decoder.line[decoder.line_length++] = space;
    decoder.wrapped = false;
    decoder.line_altered = false;
}

void wrap_line(TextDecoder& decoder, char byte, std::string& out) {
    char* line = decoder.line.data();
    if (byte == space) {
        end_line(decoder, out);
        decoder.wrapped = true;
        return;
    }
    // A space at the very start would leave an empty line and the word still too long.
    std::size_t cut = decoder.line_length - 1;
    while (cut > 0 && line[cut] != space) --cut;
    if (cut == 0) {
        end_line(decoder, out);
    } else {
        out.append(line, cut);
        out += line_end;
        ++decoder.lines_out;
        // With "ab cd" full and `e` coming, cut is 2: "ab" goes out, the 2 bytes "cd" move to the
        // front, and the line becomes "cde".
        const std::size_t kept = decoder.line_length - cut - 1;
        std::memmove(line, line + cut + 1, kept);
        decoder.line_length = kept;
    }
    line[decoder.line_length++] = byte;
    decoder.wrapped = true;
}

void put_text(TextDecoder& decoder, std::string_view text, std::string& out) {
    for (char byte : text) put_byte(decoder, byte, out);
}

void put_tab(TextDecoder& decoder, std::string& out) {
    // On a tab stop this is a whole tab_width, never 0. It is fixed before the first put, so a
    // wrap midway doesn't change it.
    std::size_t spaces = tab_width - decoder.line_length % tab_width;
    while (spaces-- > 0) put_byte(decoder, space, out);
}

}  // namespace text_source
