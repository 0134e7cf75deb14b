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
};

// The layer every TextReader uses unless a test gives it another.
SystemFiles& real_system_files();

// The real layer, to derive from: a test's layer overrides only the calls it makes fail or
// watches, and reaches the real system through these.
class PassThroughFiles : public SystemFiles {
public:
    int open_for_reading(const std::string& path) override {
        return real_system_files().open_for_reading(path);
    }
    int file_mode(int descriptor) override { return real_system_files().file_mode(descriptor); }
    long read_bytes(int descriptor, std::span<char> into) override {
        return real_system_files().read_bytes(descriptor, into);
    }
    int close_file(int descriptor) override { return real_system_files().close_file(descriptor); }
    int list_names(const std::string& directory,
                   const std::function<void(std::string_view)>& visit) override {
        return real_system_files().list_names(directory, visit);
    }
};

}  // namespace text_source
