#include "text_source/text_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "common/program_error.h"

namespace text_source {
namespace {

// The four byte values the reader gives a meaning to; every other byte is text.
constexpr unsigned char nul = 0;
constexpr unsigned char line_feed = 10;
constexpr unsigned char carriage_return = 13;
constexpr unsigned char end_mark = 26;

// What take_byte returns once the text is over.
constexpr int end_of_text = -1;

// Bytes that a name given to open_text may not hold, besides those below 32.
constexpr std::string_view forbidden_name_bytes = "*?\"+,:;<=>[]|";

// Which error a refusal of the system raises depends on the step that was refused. `on_lookup`
// is the search of the file's directory for another spelling of the name: that the directory
// itself is missing only shows there.
struct SystemErrorRow {
    int system_error;
    int on_open;
    int on_lookup;
    int on_read;
};

constexpr SystemErrorRow system_error_table[] = {
    // errno       open                            lookup                          read
    {ENOENT, common::file_not_found, common::path_not_found, common::path_file_access_error},
    {ENOTDIR, common::path_not_found, common::path_not_found, common::path_file_access_error},
    {EACCES, common::path_file_access_error, common::path_file_access_error,
     common::path_file_access_error},
    {EPERM, common::path_file_access_error, common::path_file_access_error,
     common::path_file_access_error},
    {EISDIR, common::path_file_access_error, common::path_file_access_error,
     common::path_file_access_error},
    // A lease or a mandatory lock that another program holds on the file.
    {EAGAIN, common::permission_denied, common::permission_denied, common::permission_denied},
    {EIO, common::device_io_error, common::device_io_error, common::device_io_error},
    {ESTALE, common::device_io_error, common::device_io_error, common::device_io_error},
    {ENOMEDIUM, common::disk_not_ready, common::disk_not_ready, common::disk_not_ready},
    {EMEDIUMTYPE, common::disk_media_error, common::disk_media_error, common::disk_media_error},
    {ENXIO, common::device_unavailable, common::device_unavailable, common::device_io_error},
    {ENODEV, common::device_unavailable, common::device_unavailable, common::device_io_error},
    {ENOMEM, common::out_of_memory, common::out_of_memory, common::path_file_access_error},
    {EMFILE, common::file_not_found, common::file_not_found, common::path_file_access_error},
    {ENFILE, common::file_not_found, common::file_not_found, common::path_file_access_error},
};
// Any refusal the table does not name.
constexpr SystemErrorRow other_system_error = {0, common::file_not_found, common::file_not_found,
                                               common::path_file_access_error};
// A close the system refuses, whatever the reason.
constexpr int close_refused = common::path_file_access_error;

enum class Step { open, lookup, read };

[[noreturn]] void fail_system(int negative_errno, Step step) {
    SystemErrorRow row = other_system_error;
    for (const SystemErrorRow& candidate : system_error_table) {
        if (candidate.system_error == -negative_errno) row = candidate;
    }
    switch (step) {
        case Step::open:
            common::fail(row.on_open);
        case Step::lookup:
            common::fail(row.on_lookup);
        case Step::read:
            break;
    }
    common::fail(row.on_read);
}

void check_name(std::string_view name) {
    if (name.empty()) common::fail(common::bad_file_name_or_number);
    for (char byte : name) {
        if (static_cast<unsigned char>(byte) < ' ' ||
            forbidden_name_bytes.find(byte) != std::string_view::npos) {
            common::fail(common::bad_file_name);
        }
    }
}

constexpr char capital(char byte) { return byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte; }

bool same_ignoring_case(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (capital(left[i]) != capital(right[i])) return false;
    }
    return true;
}

int open_retrying(SystemFiles& system, const std::string& path) {
    int result;
    do {
        result = system.open_for_reading(path);
    } while (result == -EINTR);
    return result;
}

// Opens the file the name selects and returns its descriptor; raises the open error otherwise.
// The exact spelling is tried first, so it wins over other spellings and needs no directory
// listing; only when it is missing is the directory searched.
int open_by_name(TextReader& reader, std::string_view name) {
    SystemFiles& system = *reader.system;
    std::string path;
    if (name.front() != '/') {
        path = reader.directory.empty() ? "." : reader.directory;
        path += '/';
    }
    path += name;

    int descriptor = open_retrying(system, path);
    if (descriptor >= 0) return descriptor;
    if (descriptor != -ENOENT) fail_system(descriptor, Step::open);

    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const std::string_view wanted = std::string_view(path).substr(slash + 1);
    if (wanted.empty()) common::fail(common::file_not_found);

    // Of several other spellings the smallest byte string is taken, so that the choice does
    // not depend on the order in which the directory lists them.
    std::string chosen;
    bool found = false;
    const int listed = system.list_names(folder, [&](std::string_view entry) {
        if (entry != wanted && same_ignoring_case(entry, wanted) && (!found || entry < chosen)) {
            chosen = entry;
            found = true;
        }
    });
    if (listed < 0) fail_system(listed, Step::lookup);
    if (!found) common::fail(common::file_not_found);

    descriptor = open_retrying(system, path.substr(0, slash + 1) + chosen);
    if (descriptor < 0) fail_system(descriptor, Step::open);
    return descriptor;
}

// Fetches the next bytes of the file; false at its physical end.
bool refill(TextReader& reader) {
    ++reader.reads_in_line;
    if (reader.before_read) reader.before_read();
    long count;
    do {
        count =
            reader.system->read_bytes(reader.descriptor, {reader.buffer.get(), read_buffer_size});
    } while (count == -EINTR);
    reader.next = 0;
    reader.filled = 0;
    if (count < 0) fail_system(static_cast<int>(count), Step::read);
    if (count == 0) {
        reader.end_reached = true;
        return false;
    }
    reader.filled = std::min(static_cast<std::size_t>(count), read_buffer_size);
    return true;
}

// One byte (0-255) of the text, or end_of_text. The end mark is left where it stands.
int take_byte(TextReader& reader) {
    if (reader.end_reached) return end_of_text;
    if (reader.next == reader.filled && !refill(reader)) return end_of_text;
    const auto byte = static_cast<unsigned char>(reader.buffer[reader.next]);
    if (byte == end_mark) {
        reader.end_reached = true;
        return end_of_text;
    }
    ++reader.next;
    return byte;
}

// The byte has been taken already: a line that passes the limit loses it with the rest.
void append_byte(std::string& line, int byte) {
    if (line.size() == max_line_length) common::fail(common::out_of_string_space);
    line += static_cast<char>(byte);
}

constexpr std::array<bool, 256> special_bytes = [] {
    std::array<bool, 256> table{};
    table[nul] = table[line_feed] = table[carriage_return] = table[end_mark] = true;
    return table;
}();

// Takes at once the plain text bytes that wait in the buffer, the bulk of every line. Each of
// them would take the default path byte by byte, so the result is the same.
void take_plain_run(TextReader& reader, std::string& line) {
    const char* begin = reader.buffer.get() + reader.next;
    const char* end = reader.buffer.get() + reader.filled;
    const char* stop = begin;
    while (stop != end && !special_bytes[static_cast<unsigned char>(*stop)]) ++stop;
    const auto count = static_cast<std::size_t>(stop - begin);
    const std::size_t room = max_line_length - line.size();
    if (count > room) {
        reader.next += room + 1;
        common::fail(common::out_of_string_space);
    }
    line.append(begin, count);
    reader.next += count;
}

// Drops at once the NUL bytes that wait in the buffer: a sparse file holds them by the
// gigabyte. Dropping one NUL or a run of them leaves the same line, and `after_lf` false.
void drop_nul_run(TextReader& reader) {
    const char* begin = reader.buffer.get();
    std::size_t at = reader.next;
    const std::size_t end = reader.filled;
    using Word = std::uint64_t;
    while (at < end && at % sizeof(Word) != 0 && begin[at] == 0) ++at;
    if (at % sizeof(Word) == 0) {
        for (Word word; at + sizeof(Word) <= end; at += sizeof(Word)) {
            std::memcpy(&word, begin + at, sizeof(Word));
            if (word != 0) break;
        }
    }
    while (at < end && begin[at] == 0) ++at;
    reader.next = at;
}

// After a line's ending CR: an LF belongs to the line end, any other byte is given back.
void finish_line_end(TextReader& reader) {
    const int following = take_byte(reader);
    if (following != end_of_text && following != line_feed) --reader.next;
}

}  // namespace

void open_text(TextReader& reader, std::string_view name) {
    check_name(name);
    if (reader.descriptor >= 0) common::fail(common::file_already_open);
    SystemFiles& system = *reader.system;
    const int descriptor = open_by_name(reader, name);

    const int mode = system.file_mode(descriptor);
    // A directory, a FIFO or a device is refused: only a regular file is sure to end.
    if (mode < 0 || !S_ISREG(static_cast<mode_t>(mode))) {
        system.close_file(descriptor);
        if (mode < 0) fail_system(mode, Step::open);
        common::fail(common::path_file_access_error);
    }
    if (!reader.buffer) {
        try {
            reader.buffer = std::make_unique_for_overwrite<char[]>(read_buffer_size);
        } catch (const std::bad_alloc&) {
            system.close_file(descriptor);
            common::fail(common::out_of_memory);
        }
    }
    reader.descriptor = descriptor;
    reader.next = 0;
    reader.filled = 0;
    reader.end_reached = false;
}

std::string read_line(TextReader& reader) {
    if (reader.descriptor < 0) common::fail(common::bad_file_name_or_number);
    reader.reads_in_line = 0;
    int byte = take_byte(reader);
    if (byte == end_of_text) common::fail(common::input_past_end);

    std::string line;
    bool after_lf = false;  // the last byte taken was an LF of the text
    for (;;) {
        switch (byte) {
            case nul:
                after_lf = false;
                drop_nul_run(reader);
                break;
            case line_feed:
                append_byte(line, byte);
                after_lf = true;
                break;
            case carriage_return:
                if (after_lf) {
                    append_byte(line, byte);
                    after_lf = false;
                    break;
                }
                finish_line_end(reader);
                return line;
            default:
                append_byte(line, byte);
                after_lf = false;
                take_plain_run(reader, line);
                break;
        }
        byte = take_byte(reader);
        if (byte == end_of_text) return line;
    }
}

void close_text(TextReader& reader) {
    if (reader.descriptor < 0) return;
    const int descriptor = reader.descriptor;
    reader.descriptor = -1;
    reader.next = 0;
    reader.filled = 0;
    const int result = reader.system->close_file(descriptor);
    // Linux frees the descriptor even when close is interrupted, so that is no failure.
    if (result < 0 && result != -EINTR) common::fail(close_refused);
}

}  // namespace text_source
