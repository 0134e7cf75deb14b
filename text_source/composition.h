#pragma once
// Facts of Unicode the decoder needs to show a text as its writer meant it: which letter a
// letter and a combining mark make together (so that decomposed text, as some systems write
// file names and texts, shows its precomposed letters), and which characters are invisible by
// default. Pure functions over constant tables, callable from any thread.

namespace text_source {

inline constexpr char32_t first_combining_mark = 0x0300;
inline constexpr char32_t last_combining_mark = 0x036F;

// The precomposed letter of `base` followed by the combining `mark`; 0 when Unicode has none.
char32_t compose(char32_t base, char32_t mark);
// A default-ignorable code point: a joiner, a variation selector, a soft hyphen, a direction
// mark and the like.
bool is_default_ignorable(char32_t character);

}  // namespace text_source
