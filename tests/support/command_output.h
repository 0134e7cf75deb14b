#pragma once
// What a shell command prints, for tests that ask the system's own tools (ffprobe, man, cmp).

#include <string>

namespace test_support {

// The command's standard output, whole; empty when it can't be started.
std::string output_of(const std::string& command);

}  // namespace test_support
