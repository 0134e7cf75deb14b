#include "render/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "text_source/decoding_files.h"

namespace render {
namespace {

[[noreturn]] void fail(const std::string& path, int error) {
    throw std::runtime_error(path + ": " + std::strerror(error));
}

}  // namespace

std::unique_ptr<text_source::DecodingFiles> read_text_from(text_source::TextReader& reader,
                                                           const std::string& path) {
    // A file is opened once here, so that one that can't be read is refused before any output
    // with the system's reason; a folder's teksti.txt is found later in any letter case.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) fail(path, errno);
    if (!S_ISDIR(status.st_mode)) {
        const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) fail(path, errno);
        close(descriptor);
    }
    auto layer = std::make_unique<text_source::DecodingFiles>();
    text_source::read_person_text(reader, *layer, path);
    return layer;
}

}  // namespace render
