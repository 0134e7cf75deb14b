/*
 * Writes a palette image to a temporary file and gives it the final name only after the stream has
 * closed without error. write_palette_png checks its input before touching the disk, then passes
 * plain pointers to write_png_stream, which drives libpng. A libpng error jumps back there and
 * returns as false with its message in PngFailure, while system errors are carried in errno. After
 * the temporary file is open, failures of either kind meet in one place that deletes it and
 * throws.
 */
#include "render/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace render {
namespace {

constexpr int max_palette_size = 256;
constexpr int bits_per_index = 8;
constexpr int temporary_name_tries = 100;
constexpr mode_t new_file_mode = 0666;  // the umask decides, as for any new file

// libpng's reason for giving up, kept for the exception (the library's own handler would print
// it on the standard error).
struct PngFailure {
    // A fixed buffer, so storing the message allocates nothing just before the jump; longer
    // messages are cut to 199 characters.
    char reason[200] = "";
};

// libpng requires that an error handler never returns, hence the jump to the setjmp in
// write_png_stream. The error pointer is the PngFailure that was given to png_create_write_struct.
[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->reason, sizeof failure->reason, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped, since libpng's default handler would print them; the writing goes on.
void on_png_warning(png_structp, png_const_charp) {}

// libpng leaves through longjmp; nothing with a destructor lives in this frame, so the jump
// skips no clean-up. False with `failure` filled when the stream could not be written.
bool write_png_stream(std::FILE* file, int width, int height, const std::uint8_t* pixels,
                      const png_color* colours, int colour_count, PngFailure& failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error in a libpng call below arrives here as a second, non-zero return, so this must
    // stand before them. `png` and `info` are not changed between the setjmp and a jump, so their
    // values still hold for the clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 bits_per_index, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, colour_count);
    png_write_info(png, info);
    // One byte is one pixel and rows have no padding: at width 640, row 2 starts at byte 1280.
    for (int row = 0; row < height; ++row)
        png_write_row(png,
                      pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
    throw std::runtime_error("cannot write " + path + ": " + reason);
}

// A new file beside `path` that nobody else has; its name is stored in `name`.
int create_temporary(const std::string& path, std::string& name) {
    // The process number keeps processes apart and the shared atomic counter keeps threads apart.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < temporary_name_tries; ++attempt) {
        name = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        const int descriptor =
            open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode);
        // O_EXCL makes open fail with EEXIST when the name is taken, and only that is worth
        // another name. Other errors go back at once, with errno still set for the caller.
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

void write_palette_png(const std::string& path, int width, int height,
                       std::span<const std::uint8_t> pixels,
                       std::span<const PaletteColour> palette) {
    // The signs are checked before the casts, which would turn a negative size into a huge one. A
    // 640 x 480 picture needs exactly 307,200 pixels.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        fail(path, "the picture's size does not match its pixels");
    if (palette.empty() || palette.size() > max_palette_size)
        fail(path, "a palette holds 1 to 256 colours");
    // With 16 colours, the numbers 0 to 15 pass and 16 is refused.
    for (std::uint8_t pixel : pixels)
        if (pixel >= palette.size()) fail(path, "a pixel names a colour beyond the palette");
    std::vector<png_color> colours;
    for (const PaletteColour& colour : palette)
        colours.push_back(png_color{colour.red, colour.green, colour.blue});

    std::string temporary;
    const int descriptor = create_temporary(path, temporary);
    if (descriptor < 0) fail(path, std::strerror(errno));
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        // close and unlink may overwrite errno, so the reason is saved first. The descriptor is
        // closed by hand because no stream has taken it over.
        const int error = errno;
        close(descriptor);
        unlink(temporary.c_str());
        fail(path, std::strerror(error));
    }
    PngFailure failure;
    // Cleared so that an errno left from earlier work can't be reported in place of libpng's own
    // message.
    errno = 0;
    bool written = write_png_stream(file, width, height, pixels.data(), colours.data(),
                                    static_cast<int>(colours.size()), failure);
    int error = errno;
    // Buffered bytes may reach the disk only now, so a full disk can first show here, after libpng
    // has reported success.
    if (written && std::fflush(file) != 0) {
        written = false;
        error = errno;
    }
    // The stream is closed even after a failure, but a close error then doesn't replace the first
    // reason.
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    // Both names are in the same folder, so the rename replaces an existing file in one step, and
    // readers see either the old file or the complete new one.
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        // A failed write leaves its errno behind; otherwise libpng's own words.
        fail(path, error != 0          ? std::strerror(error)
                   : failure.reason[0] ? failure.reason
                                       : "out of memory");
    }
}

}  // namespace render
