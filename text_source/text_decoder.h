#pragma once
// A person's text file, as today's editors write it, turned into the bytes the classic reader
// reads: screen text (console/screen/screen_text.h), that is code page 437 as the screen shows it
// with the letters beyond it marked, every line ended with CR LF, no line over 79 columns. Unicode
// text is composed first (a letter and its combining mark become the precomposed letter). Pure and
// streaming: fed chunks of any size, it holds only a partial character and the tail of the current
// line. Used by the decoding file layer; any thread that owns the record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/font.h"

namespace text_source {

enum class TextEncoding { utf8, utf16le, utf16be, eight_bit };

// The longest line the decoder lets through; a longer one is wrapped.
inline constexpr std::size_t wrap_width = 79;
// A tab reaches the next multiple of this many columns, in every encoding.
inline constexpr std::size_t tab_width = 8;

// Decides a file's encoding from its bytes, fed in order: a byte-order mark (UTF-8, UTF-16 LE
// or BE), or valid UTF-8 holding at least one multi-byte sequence, is Unicode; anything else is
// eight-bit text as the classic run reads it. Bytes behind the end mark (26) are not text and
// are not looked at.
struct TextEncodingSniffer {
    std::size_t seen = 0;                            // bytes fed so far, up to the end mark
    std::array<unsigned char, 3> start{};            // the first bytes, for a byte-order mark
    bool decided = false;                            // the verdict can no longer change
    TextEncoding verdict = TextEncoding::eight_bit;  // once decided
    bool not_utf8 = false;                           // a byte that UTF-8 does not allow was seen
    int continuation_left = 0;  // bytes still due of the UTF-8 sequence being checked
    int sequence_length = 0;
    std::uint32_t sequence_value = 0;  // its bits so far
    bool saw_multi_byte = false;
};

// Feeds the next bytes of the file. Returns true once the verdict cannot change (a byte-order
// mark, a byte that is not UTF-8, the end mark), so that a caller may stop reading.
bool sniff_text(TextEncodingSniffer& sniffer, std::string_view bytes);
// The encoding of the bytes fed so far. `whole_file`: they are all of the file, so a sequence
// cut at the end is not UTF-8; otherwise they are its beginning and a cut sequence is forgiven.
TextEncoding sniffed_encoding(const TextEncodingSniffer& sniffer, bool whole_file = true);
// The encoding of a whole file held in memory.
TextEncoding detect_text_encoding(std::string_view whole_file);

// The state of decoding one file.
struct TextDecoder {
    TextEncoding encoding = TextEncoding::eight_bit;
    bool ended = false;                  // the end mark was met: nothing more is decoded
    bool after_carriage_return = false;  // an LF next belongs to the CR's line end
    // A character cut between two chunks: its bytes so far.
    std::array<unsigned char, 4> partial{};
    int partial_length = 0;
    char16_t high_surrogate = 0;  // UTF-16: the first half of a pair, or 0
    // The current line's bytes that may still move to the next line when it wraps: everything
    // from the line's start, or from its last wrap, not yet given out.
    std::array<char, wrap_width + 1> line{};
    std::size_t line_length = 0;
    bool wrapped = false;  // the current line is the rest of a wrapped one
    // The glyphs beyond code page 437, in order, of the marks (console::wide_glyph_mark) now in
    // `line`: each stands for one column there and becomes its five bytes when given out.
    std::vector<console::GlyphIndex> wide_glyphs;
    // A character of the current line was dropped or shown another way than as itself, so that
    // the line is not the reader's pause marker even when it reads "TAUKO".
    bool line_altered = false;
    bool at_start = true;  // nothing decoded yet: a byte-order mark here is the file's own
    // Characters that no glyph shows, shown as `?`; counted over the whole decoding.
    std::size_t no_glyph_count = 0;
    // The lines given out so far, and for the `?` of missing glyphs the line each went into (by
    // that count: the line then being made), as runs of one line and how many; whoever reads
    // the decoder takes them out as it goes, so they stay few.
    std::size_t lines_out = 0;
    std::vector<std::pair<std::size_t, std::size_t>> no_glyph_lines;
    // Eight-bit only because the beginning looked at held nothing but ASCII: the first byte
    // from 128 on that starts a UTF-8 sequence makes the rest of the file UTF-8.
    bool may_turn_utf8 = false;
};

TextDecoder make_text_decoder(TextEncoding encoding);
// The decoder for a file of which only a beginning was sniffed (`whole_file` false when the
// sniffer did not see all of it): an undecided plain-ASCII beginning leaves the choice between
// eight-bit and UTF-8 to the first byte from 128 on.
TextDecoder make_text_decoder(const TextEncodingSniffer& sniffer, bool whole_file);
// Appends the decoded bytes of `bytes` to `out`; keeps partial sequences for the next call. A
// byte-order mark is dropped. After the end mark (passed on as byte 26) nothing is decoded.
void decode_text(TextDecoder& decoder, std::string_view bytes, std::string& out);
// At the physical end of the file: flushes what is held (a cut character becomes `?`).
void finish_text(TextDecoder& decoder, std::string& out);

// A whole text in memory, decoded in one go (for tests and small callers).
std::string decode_whole_text(std::string_view bytes);

}  // namespace text_source
