// The peers bench/guard.sh measures the program against, in one process so that neither pays for
// the other's start:
//   guard_peers png FOLDER OUT  libpng alone writing the pictures of FOLDER's page-*.png again,
//                               with the renderer's settings, on as many threads as the process
//                               has cores; prints the seconds of the writing only (the pictures
//                               are read first, untimed).
//   guard_peers decoder         our decoder against iconv on the same UTF-8 text, best of
//                               several rounds each, taken in turn; prints iconv's time over
//                               ours (above 1: ours is the faster).

#include <iconv.h>
#include <png.h>
#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "text_source/text_decoder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What output/png_writer.cpp asks of libpng for a page picture.
constexpr int compression_level = 3;
// The rows go out exactly as they were read, so the pictures must already be 4-bit palette ones:
// two pixels share a byte, and a row of 640 pixels takes 320 bytes.
constexpr int bits_per_pixel = 4;

// Holds all that write_picture needs, so the timed part reads nothing from the disk. The writer
// threads share the pictures and only read them.
struct Picture {
    std::string name;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<png_color> palette;
    std::vector<std::vector<png_byte>> rows;  // packed as the file holds them
};

// Asks libpng for no transformations, so the pixels stay packed palette indices. Returns false
// when the file cannot be opened or libpng reports an error.
bool read_picture(const fs::path& path, Picture& picture) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, with setjmp then returning non-zero. Both the
    // reading structures and the file are released on this path.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    picture.name = path.filename();
    picture.width = png_get_image_width(png, info);
    picture.height = png_get_image_height(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    // The palette belongs to the info structure, so it is copied before that is destroyed. Without
    // a palette the pointer stays null and the count 0, which gives an empty vector.
    picture.palette.assign(colours, colours + count);
    // The row size comes from libpng because packed rows round up to whole bytes: 641 pixels of 4
    // bits take 321.
    picture.rows.assign(picture.height, std::vector<png_byte>(png_get_rowbytes(png, info)));
    for (auto& row : picture.rows) png_read_row(png, row.data(), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

bool write_picture(const Picture& picture, const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, compression_level);
    // Z_RLE looks only for repeats of the preceding byte, which is quick and suits flat areas. The
    // compression and filter settings must come before png_write_info and the first row.
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, picture.width, picture.height, bits_per_pixel, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    png_write_info(png, info);
    for (const auto& row : picture.rows) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a full disk may show up only here; the result
    // therefore counts as part of the writing.
    return std::fclose(file) == 0;
}

// Counts the cores this process may run on, not those of the machine: pinned to two cores, it
// gives 2. If the mask cannot be read, the answer is 1.
int cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

int write_pictures_again(const fs::path& folder, const fs::path& out) {
    std::vector<Picture> pictures;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".png") continue;
        Picture picture;
        if (!read_picture(entry.path(), picture)) {
            std::fprintf(stderr, "guard_peers: %s: not a PNG\n", entry.path().c_str());
            return 1;
        }
        pictures.push_back(std::move(picture));
    }
    fs::create_directories(out);
    // The index of the next picture to take. The atomic increment hands each index to one thread
    // only, so a thread that finishes early simply takes another picture.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    // The folder exists and the pictures are in memory by now. Starting the threads and waiting
    // for the last one both count in the time.
    const auto began = Clock::now();
    std::vector<std::thread> writers;
    for (int n = 0; n < cores(); ++n) {
        writers.emplace_back([&] {
            for (std::size_t i; (i = next++) < pictures.size();) {
                if (!write_picture(pictures[i], out / pictures[i].name)) failed = true;
            }
        });
    }
    // The threads use this function's locals by reference, so they must end before it returns;
    // joining also makes the failure flag final.
    for (auto& writer : writers) writer.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    // An empty folder fails too, so that no time is printed for work that was not done.
    if (failed || pictures.empty()) {
        std::fprintf(stderr, "guard_peers: %s: nothing written\n", out.c_str());
        return 1;
    }
    std::printf("%.4f\n", seconds);
    return 0;
}

// Finnish prose as today's editors write it, paragraphs longer than a line.
std::string prose(std::size_t size) {
    static const std::string paragraph =
        "Hyvää päivää! Tämä on kappale, jossa on sanoja, ääkkösiä ja lainauksia, ja "
        "rivi on niin pitkä, että se rivitetään näytölle kahdeksikymmeneksi sarakkeeksi. "
        "Öisin järvellä soutaa ämpäri ja lähes jokainen sana on lyhyt.\n"
        "Lyhyt rivi.\n\n";
    // Adds whole paragraphs only, so the text may run past the size by less than one paragraph and
    // never ends inside a character.
    std::string text;
    while (text.size() < size) text += paragraph;
    return text;
}

template <typename Work>
double seconds_of(Work&& work) {
    const auto began = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - began).count();
}

int decoder_against_iconv() {
    constexpr std::size_t text_size = 8'000'000;
    constexpr std::size_t chunk = 64 * 1024;
    constexpr int rounds = 7;
    const std::string text = prose(text_size);
    std::string decoded;
    // A UTF-8 byte yields at most four bytes of UTF-32, as ASCII does, so a full chunk of 65,536
    // bytes needs no more than 262,144 and the output cannot run out.
    std::vector<char> converted(chunk * 4 + 16);
    iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        std::perror("guard_peers: iconv_open");
        return 1;
    }
    // Starts far above any real round, so the first one replaces it. The minimum then drops rounds
    // slowed by other work on the machine.
    double ours = 1e9;
    double theirs = 1e9;
    for (int round = 0; round < rounds; ++round) {
        ours = std::min(ours, seconds_of([&] {
                            // One decoder serves all chunks of a round, since a chunk may end
                            // inside a character; a new one each round starts without leftovers.
                            auto decoder =
                                text_source::make_text_decoder(text_source::TextEncoding::utf8);
                            for (std::size_t at = 0; at < text.size(); at += chunk) {
                                decoded.clear();
                                text_source::decode_text(
                                    decoder, std::string_view(text).substr(at, chunk), decoded);
                            }
                            text_source::finish_text(decoder, decoded);
                        }));
        theirs = std::min(theirs, seconds_of([&] {
                              // A call without buffers puts the converter back in its initial
                              // state, so one descriptor serves every round.
                              iconv(converter, nullptr, nullptr, nullptr, nullptr);
                              for (std::size_t at = 0; at < text.size(); at += chunk) {
                                  // The chunks may cut a character: iconv keeps its start back.
                                  char* in = const_cast<char*>(text.data()) + at;
                                  std::size_t in_left = std::min(chunk, text.size() - at);
                                  char* out = converted.data();
                                  std::size_t out_left = converted.size();
                                  iconv(converter, &in, &in_left, &out, &out_left);
                                  // Steps back over the bytes not consumed. With one byte left
                                  // from the first chunk, the position wraps below zero and the
                                  // loop's addition brings it to 65,535, where the cut character
                                  // starts; unsigned arithmetic makes this well defined.
                                  at -= in_left;
                              }
                          }));
    }
    iconv_close(converter);
    std::printf("%.3f\n", theirs / ours);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "png" && argc == 4) return write_pictures_again(argv[2], argv[3]);
    if (what == "decoder" && argc == 2) return decoder_against_iconv();
    std::fprintf(stderr, "usage: guard_peers png FOLDER OUT | guard_peers decoder\n");
    // Wrong usage returns 2, which keeps it apart from a failed measurement's 1.
    return 2;
}
