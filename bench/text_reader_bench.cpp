// Reading a large text file to its end, line by line: the bytes per second, and the process's
// peak memory, which must stay the same whatever the file's size. Two kinds of text: lines of
// plain bytes, and text that is almost all NUL bytes (a sparse file), a short line after every
// 64 KiB of them.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/read_to_end.h"
#include "text_source/text_reader.h"

namespace {

constexpr const char* text_name = "teksti.txt";
constexpr std::size_t line_bytes = 80;  // 78 bytes of text and CR LF
constexpr std::size_t bytes_per_megabyte = 1'000'000;
constexpr std::size_t lines_per_write = 1000;
constexpr std::size_t nul_run_bytes = 64 * 1024;

enum class Kind { plain, nul };

std::string plain_chunk() {
    std::string chunk;
    for (std::size_t i = 0; i < lines_per_write; ++i) {
        for (std::size_t column = 0; column < line_bytes - 2; ++column) {
            chunk += static_cast<char>(' ' + (i + column) % 95);
        }
        chunk += "\r\n";
    }
    return chunk;
}

std::string nul_chunk() { return std::string(nul_run_bytes, '\0') + "rivi\r\n"; }

// The bench's own directory under /tmp, with one text file of the size last asked for.
class BenchFile {
public:
    BenchFile() : directory_("/tmp/sunvarolmi-reader-bench-" + std::to_string(::getpid())) {
        std::filesystem::create_directories(directory_);
    }
    ~BenchFile() {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    const std::filesystem::path& make(std::size_t size, Kind kind) {
        if (size != size_ || kind != kind_) {
            const std::string chunk = kind == Kind::plain ? plain_chunk() : nul_chunk();
            std::ofstream out(directory_ / text_name, std::ios::binary | std::ios::trunc);
            for (std::size_t written = 0; written < size; written += chunk.size()) {
                out.write(chunk.data(),
                          static_cast<std::streamsize>(std::min(chunk.size(), size - written)));
            }
            size_ = size;
            kind_ = kind;
        }
        return directory_;
    }

private:
    std::filesystem::path directory_;
    std::size_t size_ = 0;
    Kind kind_ = Kind::plain;
};

void read_whole_file(benchmark::State& state, Kind kind) {
    static BenchFile file;
    const std::size_t size = static_cast<std::size_t>(state.range(0)) * bytes_per_megabyte;
    text_source::TextReader reader;
    reader.directory = file.make(size, kind);
    bench::read_to_end(state, reader, text_name, size);
}

void read_plain_text(benchmark::State& state) { read_whole_file(state, Kind::plain); }
void read_text_of_nuls(benchmark::State& state) { read_whole_file(state, Kind::nul); }

// The small file first: the large one must not raise the peak.
BENCHMARK(read_plain_text)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(read_text_of_nuls)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
