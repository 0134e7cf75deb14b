/*
 * Runs a command through the shell and collects its standard output in blocks until it ends; the
 * pointer's deleter then closes the pipe.
 */
#include "support/command_output.h"

#include <stdio.h>

#include <cstdio>
#include <memory>

namespace test_support {

std::string output_of(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string out;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, got);
    return out;
}

}  // namespace test_support
