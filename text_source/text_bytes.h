#pragma once
// The bytes and characters that the decoder (text_decoder.cpp) and the encoding sniffer
// (encoding_sniffer.cpp) both read a file by: the end mark, where ASCII ends, and how UTF-8
// sequences are made (the console's, console/utf8.h). Pure; any thread.

#include "console/utf8.h"

namespace text_source {

// The classic reader's end of the text: nothing behind it is read.
inline constexpr unsigned char end_mark = 26;

inline constexpr char32_t first_non_ascii = 0x80;

using console::first_surrogate;
using console::is_continuation;
using console::is_scalar;
using console::last_surrogate;
using console::Lead;
using console::utf8_lead;

}  // namespace text_source
