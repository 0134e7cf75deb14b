// Reading a large text file to its end, line by line: the bytes per second, and the process's
// peak memory, which must stay the same whatever the file's size.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/program_error.h"
#include "text_source/text_reader.h"

namespace {

constexpr const char* text_name = "teksti.txt";
constexpr std::size_t line_bytes = 80;  // 78 bytes of text and CR LF
constexpr std::size_t bytes_per_megabyte = 1'000'000;
constexpr std::size_t lines_per_write = 1000;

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
    const std::filesystem::path& make(std::size_t size) {
        if (size != size_) {
            std::string chunk;
            for (std::size_t i = 0; i < lines_per_write; ++i) {
                for (std::size_t column = 0; column < line_bytes - 2; ++column) {
                    chunk += static_cast<char>(' ' + (i + column) % 95);
                }
                chunk += "\r\n";
            }
            std::ofstream out(directory_ / text_name, std::ios::binary | std::ios::trunc);
            for (std::size_t written = 0; written < size; written += chunk.size()) {
                out.write(chunk.data(),
                          static_cast<std::streamsize>(std::min(chunk.size(), size - written)));
            }
            size_ = size;
        }
        return directory_;
    }

private:
    std::filesystem::path directory_;
    std::size_t size_ = 0;
};

void read_whole_file(benchmark::State& state) {
    static BenchFile file;
    const std::size_t size = static_cast<std::size_t>(state.range(0)) * bytes_per_megabyte;
    text_source::TextReader reader;
    reader.directory = file.make(size);
    std::size_t lines = 0;
    for (auto _ : state) {
        text_source::open_text(reader, text_name);
        try {
            for (;;) {
                std::string line = text_source::read_line(reader);
                benchmark::DoNotOptimize(line.data());
                ++lines;
            }
        } catch (const common::ProgramError& error) {
            if (error.number() != common::input_past_end) state.SkipWithError(error.what());
        }
        text_source::close_text(reader);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["lines"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kAvgIterations);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_KiB"] = static_cast<double>(usage.ru_maxrss);
}

// The small file first: the large one must not raise the peak.
BENCHMARK(read_whole_file)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
