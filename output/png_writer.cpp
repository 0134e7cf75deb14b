/*
 * Writes pictures of colour numbers as palette PNG files. The three public writers check their
 * input before any file exists, then hand write_rows a function that returns the bytes of row y.
 * write_rows opens the temporary file, lets write_stream drive libpng over a stdio stream, and
 * either commits the file or discards it and throws. Errors inside libpng travel as a text in
 * PngFailure and a false result, and become an exception only once the stream is closed and the
 * temporary file removed.
 */
#include "output/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "output/output_file.h"

namespace output {
namespace {

// Mostly black pictures with a few letters are long runs of one colour: run-length matching at
// a low level squeezes them about as well as a full search, in a fraction of the time.
constexpr int compression_level = 3;

// Lives in write_rows, outside the frame that holds the setjmp, so the text is still whole when
// write_stream returns false.
struct PngFailure {
    std::string reason;
};

// libpng requires that this handler doesn't return: the jump lands at the setjmp in write_stream,
// which frees the structures. The errno test works because write_rows sets errno to 0 just before.
[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    // A failed write leaves errno set; that says more to a person than libpng's own words.
    failure->reason = errno != 0 ? std::strerror(errno) : message;
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
    throw std::runtime_error(path + ": " + reason);
}

// Row y of the image as the file holds it (packed to the bit depth), valid until the next call.
using PackedRows = std::function<const std::uint8_t*(int y)>;

// Up to 16 colours fit in half a byte: half the bytes to squeeze, for the same picture.
bool packs(std::size_t colour_count) { return colour_count <= 16; }
constexpr int packed_depth = 4;
constexpr int byte_depth = 8;

// The left pixel goes in the high half: 1, 2, 3 becomes 0x12, 0x30. Numbers must be below 16, as
// nothing is masked here and a larger right pixel would spill into its neighbour; the caller
// replaces those outside the palette first.
void pack_row(const std::uint8_t* pixels, int width, std::uint8_t* out) {
    for (int x = 0; x + 1 < width; x += 2) {
        *out++ = static_cast<std::uint8_t>((pixels[x] << 4) | pixels[x + 1]);
    }
    if (width % 2 != 0) *out = static_cast<std::uint8_t>(pixels[width - 1] << 4);
}

// Everything libpng touches lives here, so that the longjmp of an error crosses no object that
// needs its destructor run.
bool write_stream(std::FILE* file, int width, int height, int depth, const PackedRows& rows,
                  const png_color* colours, int colour_count, PngFailure& failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (!png) {
        failure.reason = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        failure.reason = "out of memory";
        return false;
    }
    // setjmp gives 0 on the way down and 1 when on_png_error jumps back, so it has to stand before
    // the libpng calls below. png and info are not assigned after it, so their values still hold
    // after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, compression_level);
    png_set_compression_strategy(png, Z_RLE);
    // Colour numbers are names, not amounts, so differences between neighbours tell little;
    // unfiltered rows keep the runs that Z_RLE matches.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_set_PLTE(png, info, colours, colour_count);
    png_write_info(png, info);
    // Rows are asked for once each, from 0 up; the row function of write_palette_png_rows relies
    // on that order.
    for (int y = 0; y < height; ++y) png_write_row(png, rows(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

namespace {

void write_rows(const std::string& path, int width, int height, int depth, const PackedRows& rows,
                std::span<const PaletteColour> palette) {
    std::vector<png_color> colours;
    colours.reserve(palette.size());
    for (const PaletteColour& colour : palette) {
        colours.push_back({colour.red, colour.green, colour.blue});
    }
    OutputFile output = open_output_file(path);
    std::FILE* file = fdopen(output.descriptor, "wb");
    if (!file) {
        const int error = errno;
        discard_output_file(output);
        fail(path, std::strerror(error));
    }
    // With a descriptor left here, commit_output_file or discard_output_file would close the same
    // number again after fclose, when another thread may already have it for a file of its own.
    output.descriptor = -1;  // the stream owns it now
    PngFailure failure;
    // on_png_error takes any errno but 0 for the cause, so a value left by an earlier call would
    // be reported as this one's.
    errno = 0;
    bool written = write_stream(file, width, height, depth, rows, colours.data(),
                                static_cast<int>(colours.size()), failure);
    // Bytes may still wait in the stream's buffer, so a full disk can show only here; without this
    // check a cut file could be renamed onto the final name.
    if (written && std::fflush(file) != 0) {
        failure.reason = std::strerror(errno);
        written = false;
    }
    // fclose comes first in the test, so the stream is closed after a failure too, while the first
    // reason found is kept.
    if (std::fclose(file) != 0 && written) {
        failure.reason = std::strerror(errno);
        written = false;
    }
    if (!written) {
        discard_output_file(output);
        fail(path, failure.reason.empty() ? "cannot write" : failure.reason);
    }
    commit_output_file(output);
}

void check_size(const std::string& path, int width, int height,
                std::span<const PaletteColour> palette) {
    if (width <= 0 || height <= 0) fail(path, "picture size does not match its pixels");
    if (palette.empty() || palette.size() > 256) fail(path, "palette must hold 1 to 256 colours");
}

}  // namespace

void write_palette_png(const std::string& path, int width, int height,
                       std::span<const std::uint8_t> pixels,
                       std::span<const PaletteColour> palette) {
    check_size(path, width, height, palette);
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        fail(path, "picture size does not match its pixels");
    }
    // check_size and the size test above leave at least one pixel, so max_element has something to
    // point at. Numbers outside the palette are refused here, whereas write_palette_png_rows draws
    // them as colour 0.
    if (*std::max_element(pixels.begin(), pixels.end()) >= palette.size()) {
        fail(path, "colour number outside the palette");
    }
    const std::size_t row_size = static_cast<std::size_t>(width);
    write_rows(
        path, width, height, byte_depth,
        [&](int y) { return pixels.data() + static_cast<std::size_t>(y) * row_size; }, palette);
}

void write_palette_png_rows(const std::string& path, int width, int height, const PaletteRows& rows,
                            std::span<const PaletteColour> palette) {
    check_size(path, width, height, palette);
    const std::size_t row_size = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> pixels(row_size);
    std::vector<std::uint8_t> packed(row_size);
    const bool packing = packs(palette.size());
    int made = -1;  // the row `pixels` holds
    write_rows(
        path, width, height, packing ? packed_depth : byte_depth,
        [&](int y) {
            // Row 0 is made whatever same_as_previous would say, as there is nothing to reuse yet.
            // Later a repeated row skips both make and the packing: if row 5 repeats row 4, the
            // buffers still hold row 4 and are handed out again.
            if (!rows.same_as_previous || made < 0 || !rows.same_as_previous(y)) {
                rows.make(y, pixels);
                for (std::uint8_t& pixel : pixels) {
                    if (pixel >= palette.size()) pixel = 0;
                }
                if (packing) pack_row(pixels.data(), width, packed.data());
            }
            made = y;
            return static_cast<const std::uint8_t*>(packing ? packed.data() : pixels.data());
        },
        palette);
}

namespace {

// One picture row scaled across and packed two pixels a byte, high nibble first.
void pack_scaled_row(const std::uint8_t* source, int width, int scale, std::uint8_t* out) {
    if (scale == 1) {
        for (int x = 0; x + 1 < width; x += 2) {
            *out++ = static_cast<std::uint8_t>((source[x] & 15) << 4 | (source[x + 1] & 15));
        }
        if (width % 2 != 0) *out = static_cast<std::uint8_t>((source[width - 1] & 15) << 4);
        return;
    }
    if (scale % 2 == 0) {
        // Each pixel fills whole bytes.
        const int bytes = scale / 2;
        for (int x = 0; x < width; ++x) {
            out = std::fill_n(out, bytes, static_cast<std::uint8_t>((source[x] & 15) * 0x11));
        }
        return;
    }
    // An odd scale lets a byte straddle two pixels: colours 1 and 2 at scale 3 become 0x11, 0x12,
    // 0x22. The high half is assigned and the low half or-ed in, so the previous row's bytes need
    // no clearing.
    bool high = true;
    for (int x = 0; x < width; ++x) {
        const std::uint8_t colour = source[x] & 15;
        for (int copy = 0; copy < scale; ++copy) {
            if (high) {
                *out = static_cast<std::uint8_t>(colour << 4);
            } else {
                *out++ |= colour;
            }
            high = !high;
        }
    }
}

}  // namespace

void write_scaled_palette_png(const std::string& path, std::span<const std::uint8_t> pixels,
                              int width, int height, int scale,
                              std::span<const PaletteColour> palette) {
    if (scale <= 0) fail(path, "picture size does not match its pixels");
    if (palette.size() > 16) fail(path, "palette must hold 1 to 16 colours");
    check_size(path, width * scale, height * scale, palette);
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        fail(path, "picture size does not match its pixels");
    }
    // Rounded up for an odd count: 3 pixels at scale 3 make 9 halves, so 5 bytes.
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * scale + 1) / 2;
    std::vector<std::uint8_t> packed(row_bytes);
    int made = -1;  // the picture row `packed` holds
    write_rows(
        path, width * scale, height * scale, packed_depth,
        [&](int y) {
            // At scale 3 the file's rows 0, 1 and 2 come from picture row 0, which is packed once.
            const int row = y / scale;
            if (row != made) {
                pack_scaled_row(pixels.data() + static_cast<std::size_t>(row) * width, width, scale,
                                packed.data());
                made = row;
            }
            return static_cast<const std::uint8_t*>(packed.data());
        },
        palette);
}

}  // namespace output
