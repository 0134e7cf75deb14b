#pragma once
// Files that appear whole or not at all: written under a temporary name in the same folder and
// renamed onto the final name only once complete. Used by the PNG, GIF and video writers on the
// thread that writes them.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace output {

struct OutputFile {
    std::string final_path;
    std::string temporary_path;
    int descriptor = -1;  // open for writing until close_output_file
};

// Creates the temporary file beside `path` (mode 0666 less the umask, as any new file gets).
// Throws std::runtime_error "<path>: <errno text>" when it can't be made.
OutputFile open_output_file(const std::string& path);
// A temporary name beside `path` with no file made, for a library that opens the file itself.
// The name is kept in the list remove_temporary_files_now empties until it is committed or
// discarded (or forget_temporary_name is called).
std::string temporary_name_beside(const std::string& path);
void forget_temporary_name(const std::string& temporary) noexcept;
// Removes every temporary file of this process not yet committed or discarded, and makes sure
// none is made after it: the process is ending. Safe in a signal handler: it reads the list,
// waits a moment for a file being made right then, and calls unlink.
void remove_temporary_files_now() noexcept;
// Held around the call that makes a temporary file (open_output_file holds it itself; a writer
// whose library opens the file takes one). Once the process is ending, the thread waits here
// for its end instead of making the file.
class TemporaryFileMaking {
public:
    TemporaryFileMaking();
    ~TemporaryFileMaking();
    TemporaryFileMaking(const TemporaryFileMaking&) = delete;
    TemporaryFileMaking& operator=(const TemporaryFileMaking&) = delete;
};
// Removes the temporary files a renderer left beside `path` (".NAME.part-PID-N") when it was
// killed: only those whose process has ended, so a render still running keeps its own.
// `path` ending in '/' is a folder of pages: there, those of every page-NNN.png.
void remove_stale_temporary_files(const std::string& path);
// The names of the files a folder of pages holds: page-NNN.png, three digits or more.
bool page_file_name(std::string_view name);
// Closes the descriptor (when still open) and renames the file onto its final name; throws as
// above and removes the temporary file when either fails.
void commit_output_file(OutputFile& file);
// Closes and removes the temporary file; never throws.
void discard_output_file(OutputFile& file) noexcept;

// Bytes gathered and written to an OutputFile in large pieces; a refused write throws as above.
class BufferedOutput {
public:
    explicit BufferedOutput(OutputFile& file) : file_(file) {}
    void put(std::uint8_t byte) {
        buffer_.push_back(byte);
        if (buffer_.size() >= flush_size) flush();
    }
    void put(std::span<const std::uint8_t> bytes);
    void flush();

private:
    static constexpr std::size_t flush_size = 256 * 1024;
    OutputFile& file_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace output
