#pragma once
// The text reader: hands the presenter the text file one line at a time and decides which bytes
// make a line, where it ends and when the text is over. One record, one open file at most.
// Called on the presenter thread only; every failure raises its numbered error (common::fail).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "text_source/system_files.h"

namespace text_source {

// The longest line read_line returns; a line that grows past it raises error 14.
inline constexpr std::size_t max_line_length = 32'766;
// Bytes fetched from the file per read.
inline constexpr std::size_t read_buffer_size = 64 * 1024;

struct TextReader {
    // Where the name given to open_text is looked up; the program leaves it at ".".
    std::string directory = ".";
    // The system calls the reader makes; tests may put a failing layer here.
    SystemFiles* system = &real_system_files();
    // Called before every read of the file, so that a long read (a file of millions of NUL
    // bytes gives no line for a long time) can be abandoned: it may throw, and the line being
    // read is then lost. The presenter checks its quit request here.
    std::function<void()> before_read;
    // Reads made since the current read_line began: a line of text needs one or two, so many
    // more mean a long run of NUL bytes.
    std::size_t reads_in_line = 0;

    int descriptor = -1;  // the open file, or -1 when none is open
    // Set when the end mark or the physical end has been met; from then on the file is not
    // touched again until the next open_text.
    bool end_reached = false;

    // Bytes fetched but not yet taken are buffer[next, filled). The byte given back after a
    // line's ending CR is simply left there, at `next`.
    std::unique_ptr<char[]> buffer;
    std::size_t next = 0;
    std::size_t filled = 0;
};

// Opens the named existing file for reading from its first byte. The letters a-z are matched
// without regard to case in the name's last part, an exact match winning. Raises 52/64 for a
// bad name, 55 while a file is open, or the open error the system's refusal selects.
void open_text(TextReader& reader, std::string_view name);

// The next line, without its line end and its NUL bytes. Raises 52 when no file is open, 62
// when no byte is left (again and again until the next open), 14 for a line longer than
// max_line_length, or the read error the system's refusal selects.
std::string read_line(TextReader& reader);

// Whether the lines read_line returns are the screen's bytes already: they are when the reader
// reads through the decoding layer (SystemFiles::hands_screen_bytes).
inline bool reads_screen_bytes(const TextReader& reader) {
    return reader.system->hands_screen_bytes();
}

// Closes the open file; does nothing when none is open. The file counts as closed even when
// the system refuses the close (error 75).
void close_text(TextReader& reader);

}  // namespace text_source
