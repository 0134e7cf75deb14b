#pragma once
// The real file layer, to derive from: a test's or fuzz target's layer over the text reader
// overrides only the calls it makes fail or watches, and reaches the real system through these.
// Used on the thread that runs the reader.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "text_source/system_files.h"

namespace test_support {

class PassThroughFiles : public text_source::SystemFiles {
public:
    int open_for_reading(const std::string& path) override {
        return text_source::real_system_files().open_for_reading(path);
    }
    int file_mode(int descriptor) override {
        return text_source::real_system_files().file_mode(descriptor);
    }
    long read_bytes(int descriptor, std::span<char> into) override {
        return text_source::real_system_files().read_bytes(descriptor, into);
    }
    int close_file(int descriptor) override {
        return text_source::real_system_files().close_file(descriptor);
    }
    int list_names(const std::string& directory,
                   const std::function<void(std::string_view)>& visit) override {
        return text_source::real_system_files().list_names(directory, visit);
    }
};

}  // namespace test_support
