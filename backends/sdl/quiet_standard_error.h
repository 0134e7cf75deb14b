#pragma once
// Silences the standard error for a scope, on the main thread while no other thread writes there:
// the libraries under SDL report every display or sound server they probe and fail to find, and
// a machine without one is no error for this program, which writes nothing to the standard error.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace backends::sdl {

class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

}  // namespace backends::sdl
