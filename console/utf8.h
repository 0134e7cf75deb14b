#pragma once
// How UTF-8 sequences are made: a lead byte's length and the bits it brings, the continuation
// bytes, and the values a sequence may hold. Read by the code page's UTF-8 input
// (code_page_437.cpp) and by the text decoder and its encoding sniffer (text_source/). Pure; any
// thread.

#include <cstdint>

namespace console {

inline constexpr char32_t last_code_point = 0x10FFFF;
inline constexpr char32_t first_surrogate = 0xD800;
inline constexpr char32_t last_surrogate = 0xDFFF;

// A lead byte's sequence length (0: not a lead byte) and the smallest value it may encode.
struct Lead {
    int length;
    std::uint32_t bits;
};
constexpr Lead utf8_lead(unsigned char byte) {
    if (byte < 0x80) return {1, byte};
    if (byte >= 0xC2 && byte <= 0xDF) return {2, byte & 0x1Fu};
    if (byte >= 0xE0 && byte <= 0xEF) return {3, byte & 0x0Fu};
    if (byte >= 0xF0 && byte <= 0xF4) return {4, byte & 0x07u};
    return {0, 0};
}
inline constexpr std::uint32_t smallest_of_length[] = {0, 0, 0x80, 0x800, 0x10000};
constexpr bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
constexpr bool is_scalar(std::uint32_t value, int length) {
    return value >= smallest_of_length[length] && value <= last_code_point &&
           (value < first_surrogate || value > last_surrogate);
}

}  // namespace console
