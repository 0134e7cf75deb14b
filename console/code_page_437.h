#pragma once
// Code page 437 and Unicode: which character each of the 256 bytes shows. The font generator
// looks glyphs up by it at build time; the keyboard backend turns typed text into bytes with it
// (window thread). Pure functions over a constant table, callable from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// The character shown for a byte: the graphic symbols for 1-31 and 127 (1 is U+263A), U+0000
// for byte 0 and U+00A0 (no-break space) for byte 255.
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte of a character. Besides the table, the ASCII control characters U+0001-U+001F and
// U+007F stand for their own byte. Nothing for a character that code page 437 lacks.
std::optional<std::uint8_t> unicode_to_cp437(char32_t character);

// Typed text in UTF-8 as code page 437 bytes; characters without a byte and malformed sequences
// are left out.
std::string utf8_to_cp437(std::string_view text);

// Appends a character of the Basic Multilingual Plane, where every glyph's character is, as
// UTF-8 (the page's read-out and the renderer's captions).
void append_utf8(std::string& out, char32_t character);

}  // namespace console
