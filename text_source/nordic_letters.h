#pragma once
// The six Nordic letters that a classic teksti.txt spells in ISO 8859-1, and their code page 437
// bytes on screen. The line typist converts them in the classic text; the decoder converts them
// in an eight-bit file of a person's own. Pure; any thread.

#include <array>
#include <cstddef>
#include <cstdint>

namespace text_source {

struct LetterPair {
    std::uint8_t latin1;
    std::uint8_t cp437;
};
inline constexpr std::array<LetterPair, 6> nordic_letters{{
    {197, 143},  // Å
    {196, 142},  // Ä
    {214, 153},  // Ö
    {229, 134},  // å
    {228, 132},  // ä
    {246, 148},  // ö
}};

// Every byte to itself but the six letters.
inline constexpr std::array<std::uint8_t, 256> nordic_letter_conversion = [] {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) table[b] = static_cast<std::uint8_t>(b);
    for (const LetterPair& pair : nordic_letters) table[pair.latin1] = pair.cp437;
    return table;
}();

}  // namespace text_source
