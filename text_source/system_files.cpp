#include "text_source/system_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace text_source {
namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

class RealSystemFiles final : public SystemFiles {
public:
    int open_for_reading(const std::string& path) override {
        // O_NONBLOCK: a FIFO under the text's name must not stall the program waiting for a
        // writer; it is refused afterwards as not a regular file. It changes nothing for
        // regular files.
        int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        return descriptor >= 0 ? descriptor : -errno;
    }

    int file_mode(int descriptor) override {
        struct stat status {};
        if (::fstat(descriptor, &status) != 0) return -errno;
        return static_cast<int>(status.st_mode);
    }

    long read_bytes(int descriptor, std::span<char> into) override {
        ssize_t count = ::read(descriptor, into.data(), into.size());
        return count >= 0 ? static_cast<long>(count) : -errno;
    }

    int close_file(int descriptor) override { return ::close(descriptor) == 0 ? 0 : -errno; }

    int list_names(const std::string& directory,
                   const std::function<void(std::string_view)>& visit) override {
        std::unique_ptr<DIR, DirectoryCloser> stream(::opendir(directory.c_str()));
        if (!stream) return -errno;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(stream.get());
            if (entry == nullptr) return errno == 0 ? 0 : -errno;
            visit(entry->d_name);
        }
    }
};

}  // namespace

SystemFiles& real_system_files() {
    static RealSystemFiles files;
    return files;
}

}  // namespace text_source
