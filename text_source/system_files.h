#pragma once
// The few file-system calls the text reader makes, behind one small interface so that tests can
// make the system fail in ways a real disk seldom does. The real layer (real_system_files) is
// plain POSIX. Called on the presenter thread only, through TextReader::system.

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace text_source {

// Every call returns a negative errno value when the system refuses; none retries on EINTR,
// the reader decides that.
class SystemFiles {
public:
    virtual ~SystemFiles() = default;
    // Opens an existing file for reading only; never creates, truncates or locks. Returns the
    // descriptor.
    virtual int open_for_reading(const std::string& path) = 0;
    // The st_mode of an open file (always non-negative).
    virtual int file_mode(int descriptor) = 0;
    // Reads up to into.size() bytes at the file's position; 0 at the physical end.
    virtual long read_bytes(int descriptor, std::span<char> into) = 0;
    virtual int close_file(int descriptor) = 0;
    // Calls `visit` with the name of every entry of the directory; returns 0 when all were seen.
    virtual int list_names(const std::string& directory,
                           const std::function<void(std::string_view)>& visit) = 0;
    // Whether the bytes read through this layer are the screen's bytes already (screen_text.h):
    // true for the decoding layer (decoding_files.h); a plain file is read as it is, its six
    // Latin-1 letters still to be converted by whoever shows it.
    virtual bool hands_screen_bytes() const { return false; }
};

// The layer every TextReader uses unless a test gives it another (tests derive theirs from
// test_support::PassThroughFiles, over this one).
SystemFiles& real_system_files();

}  // namespace text_source
