#include "render/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace render {
namespace {

constexpr const char* classic_name = "teksti.txt";

// Every open the reader makes, whatever name it asks for, opens the one file.
class OneFile final : public text_source::PassThroughFiles {
public:
    explicit OneFile(std::string path) : path_(std::move(path)) {}
    int open_for_reading(const std::string&) override {
        return PassThroughFiles::open_for_reading(path_);
    }
    int list_names(const std::string&,
                   const std::function<void(std::string_view)>& visit) override {
        visit(classic_name);
        return 0;
    }

private:
    std::string path_;
};

[[noreturn]] void fail(const std::string& path, int error) {
    throw std::runtime_error(path + ": " + std::strerror(error));
}

}  // namespace

std::unique_ptr<text_source::SystemFiles> read_text_from(text_source::TextReader& reader,
                                                         const std::string& path) {
    std::string file = path;
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) fail(path, errno);
    if (S_ISDIR(status.st_mode)) file.append("/").append(classic_name);
    const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) fail(file, errno);
    const int checked = fstat(descriptor, &status);
    const int error = errno;
    close(descriptor);
    if (checked != 0) fail(file, error);
    if (S_ISDIR(status.st_mode)) fail(file, EISDIR);
    auto layer = std::make_unique<OneFile>(file);
    reader.system = layer.get();
    reader.directory.assign(1, '.');
    return layer;
}

}  // namespace render
