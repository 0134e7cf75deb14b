// Fuzz target: the text reader over arbitrary file contents. The bytes go to a real file in a
// scratch directory; the reader reads it through a layer that cuts every read short and may fail
// one read, so the buffer's edges and the error path are exercised too. Every line must equal what
// the line rules give, and the only way out is a numbered error.
//
// Input: [repeat] [read cap] [failing read] contents...
//   repeat: the contents are written (repeat & 15) + 1 times in a row, so long lines occur;
//   read cap: 0 reads whole buffers, n caps each read at n bytes;
//   failing read: with the high bit set, read number (value & 63) fails with EIO.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/program_error.h"
#include "support/pass_through_files.h"
#include "text_source/text_reader.h"

namespace {

constexpr std::uint8_t end_mark = 26;
constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t line_feed = 10;
constexpr std::size_t header_size = 3;
constexpr std::uint8_t repeat_mask = 15;
constexpr std::uint8_t fail_flag = 0x80;
constexpr std::uint8_t fail_index_mask = 63;

// Cuts reads short and fails one of them on request; everything else is the real system.
class ShortReads final : public test_support::PassThroughFiles {
public:
    std::size_t cap = 0;
    int fail_at = -1;
    int reads = 0;
    bool failed = false;

    long read_bytes(int descriptor, std::span<char> into) override {
        if (reads++ == fail_at) {
            failed = true;
            return -EIO;
        }
        if (cap != 0 && into.size() > cap) into = into.first(cap);
        return PassThroughFiles::read_bytes(descriptor, into);
    }
};

// The line rules, plainly: the lines the file holds, and whether the text stops on a line that
// is too long (then the lines before it are all that can be compared).
struct Expected {
    std::vector<std::string> lines;
    bool too_long = false;
};

Expected expected_lines(const std::string& file) {
    Expected result;
    std::size_t end = file.find(static_cast<char>(end_mark));
    if (end == std::string::npos) end = file.size();
    std::size_t position = 0;
    auto take = [&]() -> int {
        return position < end ? static_cast<std::uint8_t>(file[position++]) : -1;
    };
    for (int byte = take(); byte >= 0;) {
        std::string line;
        bool after_lf = false;
        bool ended = false;
        while (byte >= 0 && !ended) {
            if (byte == 0) {
                after_lf = false;
            } else if (byte == line_feed) {
                line.push_back(static_cast<char>(byte));
                after_lf = true;
            } else if (byte == carriage_return && !after_lf) {
                int next = take();
                if (next >= 0 && next != line_feed) --position;  // given back
                ended = true;
                break;
            } else {
                line.push_back(static_cast<char>(byte));
                after_lf = false;
            }
            if (line.size() > text_source::max_line_length) {
                result.too_long = true;
                return result;
            }
            byte = take();
        }
        result.lines.push_back(std::move(line));
        if (ended) byte = take();
    }
    return result;
}

const std::string& scratch_directory() {
    static const std::string directory = [] {
        char pattern[] = "/tmp/sunvarolmi-reader-fuzz.XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        return std::string(pattern);
    }();
    return directory;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::abort();
    }
    std::fclose(file);
}

bool is_read_error(int number) {
    switch (number) {
        case common::device_io_error:
        case common::path_file_access_error:
        case common::permission_denied:
        case common::disk_not_ready:
        case common::disk_media_error:
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < header_size) return 0;
    const int repeat = (data[0] & repeat_mask) + 1;
    const std::string piece(reinterpret_cast<const char*>(data + header_size), size - header_size);
    std::string file;
    for (int i = 0; i < repeat; ++i) file += piece;
    write_file(scratch_directory() + "/TEKSTI.TXT", file);

    ShortReads system;
    system.cap = data[1];
    if ((data[2] & fail_flag) != 0) system.fail_at = data[2] & fail_index_mask;

    text_source::TextReader reader;
    reader.directory = scratch_directory();
    reader.system = &system;
    const Expected expected = expected_lines(file);

    // Two passes: the second after close and open must read the same from the first byte.
    for (int pass = 0; pass < 2; ++pass) {
        text_source::open_text(reader, "teksti.txt");
        std::size_t line_count = 0;
        int error = 0;
        try {
            for (;;) {
                std::string line = text_source::read_line(reader);
                if (line_count >= expected.lines.size() || line != expected.lines[line_count]) {
                    std::fprintf(stderr, "line %zu differs\n", line_count + 1);
                    std::abort();
                }
                ++line_count;
            }
        } catch (const common::ProgramError& raised) {
            error = raised.number();
        }
        const bool allowed = (error == common::input_past_end && !expected.too_long &&
                              line_count == expected.lines.size()) ||
                             (error == common::out_of_string_space && expected.too_long &&
                              line_count == expected.lines.size()) ||
                             (system.failed && is_read_error(error));
        if (!allowed) {
            std::fprintf(stderr, "error %d after %zu lines (expected %zu, too long %d)\n", error,
                         line_count, expected.lines.size(), expected.too_long ? 1 : 0);
            std::abort();
        }
        if (error == common::input_past_end) {
            // Again and again until the next open, without touching the file.
            try {
                text_source::read_line(reader);
                std::abort();
            } catch (const common::ProgramError& raised) {
                if (raised.number() != common::input_past_end) std::abort();
            }
        }
        text_source::close_text(reader);
        if (reader.descriptor != -1) std::abort();
        system.fail_at = -1;
        system.failed = false;
    }
    return 0;
}
