#pragma once
// The one error type of the program: a failing console or text-file operation throws a
// ProgramError carrying its number, and the presenter's error routing catches it.
// Any thread may construct one; only the presenter thread throws and catches them.

#include <exception>
#include <string_view>

namespace common {

// The error numbers the program can raise, with their fixed message texts in error_text().
inline constexpr int illegal_function_call = 5;
inline constexpr int out_of_memory = 7;
inline constexpr int type_mismatch = 13;
inline constexpr int out_of_string_space = 14;
inline constexpr int resume_without_error = 20;
inline constexpr int bad_file_name_or_number = 52;
inline constexpr int file_not_found = 53;
inline constexpr int file_already_open = 55;
inline constexpr int device_io_error = 57;
inline constexpr int input_past_end = 62;
inline constexpr int bad_file_name = 64;
inline constexpr int device_unavailable = 68;
inline constexpr int permission_denied = 70;
inline constexpr int disk_not_ready = 71;
inline constexpr int disk_media_error = 72;
inline constexpr int path_file_access_error = 75;
inline constexpr int path_not_found = 76;

// The message text of an error number; "Unprintable error" for a number without one.
constexpr std::string_view error_text(int number) {
    // One line per number, as a table.
    // clang-format off
    switch (number) {
        case illegal_function_call: return "Illegal function call";
        case out_of_memory: return "Out of memory";
        case type_mismatch: return "Type mismatch";
        case out_of_string_space: return "Out of string space";
        case resume_without_error: return "RESUME without error";
        case bad_file_name_or_number: return "Bad file name or number";
        case file_not_found: return "File not found";
        case file_already_open: return "File already open";
        case device_io_error: return "Device I/O error";
        case input_past_end: return "Input past end of file";
        case bad_file_name: return "Bad file name";
        case device_unavailable: return "Device unavailable";
        case permission_denied: return "Permission denied";
        case disk_not_ready: return "Disk not ready";
        case disk_media_error: return "Disk-media error";
        case path_file_access_error: return "Path/File access error";
        case path_not_found: return "Path not found";
        default: return "Unprintable error";
    }
    // clang-format on
}

class ProgramError : public std::exception {
public:
    explicit ProgramError(int number) noexcept : number_(number) {}
    int number() const noexcept { return number_; }
    const char* what() const noexcept override { return error_text(number_).data(); }

private:
    int number_;
};

// Raised by a failing operation; it never returns to its caller.
[[noreturn]] inline void fail(int number) { throw ProgramError(number); }

}  // namespace common
