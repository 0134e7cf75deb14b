#pragma once
// The decoder's current line (text_decoder.h's TextDecoder::line): bytes put into it, its wrap
// at wrap_width, the tab stops, the line ends and the end mark. The decoder's own, for its files
// (text_decoder.cpp, decoder_characters.cpp); pure.

#include <string>
#include <string_view>

#include "text_source/text_bytes.h"
#include "text_source/text_decoder.h"

namespace text_source {

// The bytes that end a line, end the text or vanish, in the classic reader and here alike.
inline constexpr unsigned char nul = 0;
inline constexpr unsigned char tab = 9;
inline constexpr unsigned char line_feed = 10;
inline constexpr unsigned char carriage_return = 13;
inline constexpr unsigned char delete_byte = 127;
inline constexpr char space = ' ';
inline constexpr char unknown = '?';
inline constexpr std::string_view line_end = "\r\n";
inline constexpr std::string_view pause_marker = "TAUKO";

// A character that no glyph shows, about to be put as `?`: counted, with the line it goes into.
void count_no_glyph(TextDecoder& decoder);

// The rest of a wrapped line must not turn into a pause marker: the reader's exact "TAUKO"
// gets the space back that the wrap took.
// So does a line that only reads "TAUKO" once a character was dropped from it or changed.
void keep_text_from_pausing(TextDecoder& decoder);

// The line is full, or has no room for a two-cell glyph, and one more byte comes: it breaks at
// its last space, which is dropped, or when it has none within, right here, inside the word.
void wrap_line(TextDecoder& decoder, char byte, std::string& out);

inline void put_byte(TextDecoder& decoder, char byte, std::string& out) {
    if (decoder.line_length == wrap_width) {
        wrap_line(decoder, byte, out);
    } else {
        decoder.line[decoder.line_length++] = byte;
    }
}

void put_text(TextDecoder& decoder, std::string_view text, std::string& out);

void put_tab(TextDecoder& decoder, std::string& out);

// A line end of the file's own. A wrap that took the line's last space has ended it already.
void close_line(TextDecoder& decoder, std::string& out);

void reach_end_mark(TextDecoder& decoder, std::string& out);

// The bytes that end lines, end the text or vanish; true when `code` was one of them. An LF
// right after a CR belongs to its line end; a NUL vanishes without parting them.
inline bool take_control(TextDecoder& decoder, char32_t code, std::string& out) {
    switch (code) {
        case nul:
            return true;
        case carriage_return:
            close_line(decoder, out);
            decoder.after_carriage_return = true;
            return true;
        case line_feed:
            if (!decoder.after_carriage_return) close_line(decoder, out);
            decoder.after_carriage_return = false;
            return true;
        case end_mark:
            reach_end_mark(decoder, out);
            return true;
        default:
            decoder.after_carriage_return = false;
            return false;
    }
}

}  // namespace text_source
