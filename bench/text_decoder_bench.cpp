// Decoding and wrapping a person's text: the bytes per second of the decoder alone, in each
// encoding, and of the reader reading a large UTF-8 file through the decoding layer (sniffing
// pass included), with the process's peak memory, which must not grow with the file's size.
// The goal: at least 200 MB/s.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/read_to_end.h"
#include "text_source/decoding_files.h"
#include "text_source/text_decoder.h"
#include "text_source/text_reader.h"

namespace {

constexpr std::size_t bytes_per_megabyte = 1'000'000;
constexpr std::size_t chunk_size = 64 * 1024;

// Finnish prose as today's editors write it: UTF-8, LF line ends, paragraphs longer than the
// screen, so that most lines wrap.
const std::string& paragraph() {
    static const std::string text =
        "Hyvää päivää! Tämä on kappale, jossa on sanoja, ääkkösiä ja “lainauksia” – ja "
        "rivi on niin pitkä, että se rivitetään näytölle kahdeksikymmeneksi sarakkeeksi… "
        "Öisin järvellä soutaa ämpäri ja lähes jokainen sana on lyhyt.\n"
        "Lyhyt rivi.\n\n";
    return text;
}

std::string sample(std::size_t size) {
    std::string text;
    text.reserve(size + paragraph().size());
    while (text.size() < size) text += paragraph();
    text.resize(size);
    return text;
}

std::string as_eight_bit(const std::string& utf8) {
    std::string latin1;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte == 0xC3 && i + 1 < utf8.size()) {
            latin1 += static_cast<char>(0x40 + static_cast<unsigned char>(utf8[++i]));
        } else if (byte < 0x80) {
            latin1 += static_cast<char>(byte);
        }
    }
    return latin1;
}

std::string as_utf16(const std::string& eight_bit) {
    std::string bytes = "\xFF\xFE";
    for (char byte : eight_bit) {
        bytes += byte;
        bytes += '\0';
    }
    return bytes;
}

void decode_in_memory(benchmark::State& state, const std::string& text,
                      text_source::TextEncoding encoding) {
    std::string out;
    out.reserve(4 * chunk_size);
    for (auto _ : state) {
        text_source::TextDecoder decoder = text_source::make_text_decoder(encoding);
        for (std::size_t at = 0; at < text.size(); at += chunk_size) {
            out.clear();
            text_source::decode_text(decoder, std::string_view(text).substr(at, chunk_size), out);
            benchmark::DoNotOptimize(out.data());
        }
        text_source::finish_text(decoder, out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void decode_utf8(benchmark::State& state) {
    static const std::string text = sample(16 * bytes_per_megabyte);
    decode_in_memory(state, text, text_source::TextEncoding::utf8);
}
void decode_eight_bit(benchmark::State& state) {
    static const std::string text = as_eight_bit(sample(16 * bytes_per_megabyte));
    decode_in_memory(state, text, text_source::TextEncoding::eight_bit);
}
void decode_utf16(benchmark::State& state) {
    static const std::string text = as_utf16(as_eight_bit(sample(8 * bytes_per_megabyte)));
    decode_in_memory(state, text, text_source::TextEncoding::utf16le);
}
void sniff_utf8(benchmark::State& state) {
    static const std::string text = sample(16 * bytes_per_megabyte);
    for (auto _ : state) benchmark::DoNotOptimize(text_source::detect_text_encoding(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// A UTF-8 file of the size asked for in the bench's own directory under /tmp.
class BenchFile {
public:
    BenchFile() : path_("/tmp/sunvarolmi-decoder-bench-" + std::to_string(::getpid()) + ".txt") {}
    ~BenchFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::string& make(std::size_t size) {
        if (size != size_) {
            const std::string block =
                sample(bytes_per_megabyte - bytes_per_megabyte % paragraph().size());
            std::ofstream out(path_, std::ios::binary | std::ios::trunc);
            for (std::size_t written = 0; written < size; written += block.size())
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
            size_ = size;
        }
        return path_;
    }

private:
    std::string path_;
    std::size_t size_ = 0;
};

void read_decoded_file(benchmark::State& state) {
    static BenchFile file;
    const std::size_t size = static_cast<std::size_t>(state.range(0)) * bytes_per_megabyte;
    text_source::DecodingFiles files;
    text_source::TextReader reader;
    text_source::read_person_text(reader, files, file.make(size));
    bench::read_to_end(state, reader, "teksti.txt", size);
}

// First, before the in-memory samples raise the peak; the small file before the large one,
// which must not raise it either.
BENCHMARK(read_decoded_file)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(decode_utf8)->Unit(benchmark::kMillisecond);
BENCHMARK(decode_eight_bit)->Unit(benchmark::kMillisecond);
BENCHMARK(decode_utf16)->Unit(benchmark::kMillisecond);
BENCHMARK(sniff_utf8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
