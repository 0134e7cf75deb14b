/*
 * Converts a chosen text in two passes over memory: the first settles the encoding from the bytes
 * alone, the second the line ends.
 */
#include "web/chosen_text.h"

#include <cstdint>

#include "console/code_page_437.h"

namespace web {
namespace {

constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';
constexpr std::string_view utf8_byte_order_mark = "\xef\xbb\xbf";

// Valid UTF-8 holding at least one multi-byte sequence; plain ASCII reads the same either way.
bool is_utf8_with_multibyte(std::string_view bytes) {
    bool multibyte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        std::size_t length = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Bytes 80-bf only continue a sequence, and c0 and c1 could only start overlong forms, so
        // as leads they make the whole text count as not UTF-8.
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
        } else {
            return false;
        }
        // Also keeps the loop below inside `bytes` when the text ends mid-sequence.
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<std::uint8_t>(bytes[i + k]) & 0xc0) != 0x80) return false;
        multibyte = true;
        i += length;
    }
    return multibyte;
}

}  // namespace

std::string classic_bytes_of_chosen_text(std::string_view file) {
    std::string text;
    // The mark decides without a check of the rest, and is cut off so that it is not converted as
    // text.
    if (file.starts_with(utf8_byte_order_mark)) {
        text = console::utf8_to_cp437(file.substr(utf8_byte_order_mark.size()));
    } else if (is_utf8_with_multibyte(file)) {
        text = console::utf8_to_cp437(file);
    } else {
        text = file;
    }
    std::string classic;
    classic.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Looks back in `text`, not `classic`: LF LF becomes CR LF CR LF, while an existing CR LF
        // gains nothing.
        if (text[i] == line_feed && (i == 0 || text[i - 1] != carriage_return))
            classic += carriage_return;
        classic += text[i];
    }
    return classic;
}

}  // namespace web
