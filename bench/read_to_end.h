#pragma once
// The measure both reader benchmarks take: a text read line by line to its end in every
// iteration, as bytes per second of the file's size, the lines a pass, and the process's peak
// memory, which must not grow with the file. On the benchmark's thread.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/program_error.h"
#include "text_source/text_reader.h"

namespace bench {

inline void read_to_end(benchmark::State& state, text_source::TextReader& reader,
                        const std::string& name, std::size_t size) {
    std::size_t lines = 0;
    for (auto _ : state) {
        text_source::open_text(reader, name);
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

}  // namespace bench
