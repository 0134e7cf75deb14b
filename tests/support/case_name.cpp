/*
 * Spells a text as a name one character at a time. Letters and digits go straight in, while each
 * other character adds its word, or only a break, set off by underscores: "a-b" grows from "a" to
 * "a_minus_" to "a_minus_b".
 */
#include "support/case_name.h"

#include <array>
#include <cstdio>
#include <utility>

namespace test_support {

std::string case_name(std::string_view text) {
    static constexpr std::array<std::pair<char, std::string_view>, 13> words{{
        {' ', ""},
        {'_', ""},
        {'\t', "tab"},
        {'\0', "nul"},
        {'.', "dot"},
        {'#', "sharp"},
        {'+', "plus"},
        {'-', "minus"},
        {'<', "less"},
        {'>', "greater"},
        {';', "semicolon"},
        {'=', "equals"},
        {'!', "bang"},
    }};
    std::string name;
    for (const char c : text) {
        const bool letter_or_digit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letter_or_digit) {
            name += c;
            continue;
        }
        std::string word;
        for (const auto& [mark, spelled] : words) {
            if (mark == c) word = spelled;
        }
        // Space and underscore have empty words on purpose, so they are kept out of the hex form.
        // The cast stops a negative char from widening to FFFFFFC4 instead of C4.
        if (word.empty() && c != ' ' && c != '_') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "x%02X", static_cast<unsigned char>(c));
            word = hex;
        }
        if (!name.empty() && name.back() != '_') name += '_';
        if (!word.empty()) name += word + '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    // Reached for an empty text or one of spaces and underscores alone.
    return name.empty() ? "blank" : name;
}

}  // namespace test_support
