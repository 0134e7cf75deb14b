#pragma once
// What the two programs write about themselves on their standard streams: a name or a value the
// person typed, made safe to show in a one-line message, and the end of --help and --version,
// whose write is checked as far as the close. Pure apart from the stream; used on the main
// thread by both programs' entries.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

// `text` with every byte a terminal would take as a command written out instead, as `ls -b`
// writes such names: \a \b \t \n \v \f \r by their letters, ESC and the other control bytes (C0,
// DEL, the C1 controls as UTF-8 writes them) and bytes that are no UTF-8 as a backslash and
// three octal digits, a backslash as two. Printable UTF-8 is kept as it is.
inline std::string escaped_for_terminal(std::string_view text) {
    constexpr std::string_view letters = "abtnvfr";  // \a (7) to \r (13)
    constexpr unsigned char first_lettered = 7;
    std::string out;
    out.reserve(text.size());
    const auto octal = [&out](unsigned char byte) {
        out += '\\';
        out += static_cast<char>('0' + (byte >> 6));
        out += static_cast<char>('0' + ((byte >> 3) & 7));
        out += static_cast<char>('0' + (byte & 7));
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '\\') {
            out += "\\\\";
            ++at;
            continue;
        }
        if (byte < 0x20 || byte == 0x7f) {
            if (byte >= first_lettered && byte < first_lettered + letters.size()) {
                out += '\\';
                out += letters[byte - first_lettered];
            } else {
                octal(byte);
            }
            ++at;
            continue;
        }
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++at;
            continue;
        }
        // A UTF-8 sequence: its length from the lead byte, its code point checked whole.
        const std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 0;
        bool valid = length != 0 && byte <= 0xf4 && at + length <= text.size();
        char32_t code = byte & (0x7f >> length);
        for (std::size_t i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            valid = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3f);
        }
        constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= shortest[length] && code <= 0x10ffff &&
                (code < 0xd800 || code > 0xdfff) && (code < 0x80 || code > 0x9f);
        if (!valid) {
            octal(byte);
            ++at;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

// Writes `text` to standard output and closes it, as GNU tools end: a write or a close that
// fails (a full disk, a closed descriptor) is told on the standard error in one line, and the
// status is then 1 instead of 0.
inline int write_and_close_standard_output(std::string_view text, const char* program) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    const int write_error = errno;
    const bool flushed = written && std::fflush(stdout) == 0;
    const int flush_error = errno;
    const bool closed = std::fclose(stdout) == 0;
    if (written && flushed && closed) return 0;
    const int error = !written ? write_error : !flushed ? flush_error : errno;
    std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(error));
    return 1;
}

}  // namespace common
