#pragma once
// Files that appear whole or not at all: written under a temporary name in the same folder and
// renamed onto the final name only once complete. Used by the PNG, GIF and video writers on the
// thread that writes them.

#include <string>

namespace render {

struct OutputFile {
    std::string final_path;
    std::string temporary_path;
    int descriptor = -1;  // open for writing until close_output_file
};

// Creates the temporary file beside `path` (mode 0666 less the umask, as any new file gets).
// Throws std::runtime_error "<path>: <errno text>" when it can't be made.
OutputFile open_output_file(const std::string& path);
// A temporary name beside `path` with no file made, for a library that opens the file itself.
std::string temporary_name_beside(const std::string& path);
// Closes the descriptor (when still open) and renames the file onto its final name; throws as
// above and removes the temporary file when either fails.
void commit_output_file(OutputFile& file);
// Closes and removes the temporary file; never throws.
void discard_output_file(OutputFile& file) noexcept;

}  // namespace render
