// The PNG writer: what libpng reads back is what was written, and a failure leaves nothing.
#include "output/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "render/picture_png.h"

namespace {

namespace fs = std::filesystem;

// Writes pictures into a folder made for the running test, then decodes them with libpng, so the
// expected colours don't depend on the writer's own code. ReadPng carries the decoded size and the
// pixels as three bytes each, row after row without padding; pixel i starts at byte i * 3. The
// failure tests go by the exception's text and by entries(), which counts what the folder holds
// afterwards.
struct ReadPng {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Through libpng's simplified reader, expanded to RGB: the palette and the pixels together.
ReadPng read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        throw std::runtime_error("cannot read " + path);
    }
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it: a 3 by 2 picture then needs 18 bytes.
    image.format = PNG_FORMAT_RGB;
    ReadPng out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        throw std::runtime_error("cannot decode " + path);
    }
    return out;
}

class PngWriterTest : public ::testing::Test {
protected:
    // The process id and test name keep tests running at the same time out of each other's
    // folders, which matters because entries() expects exact counts.
    fs::path folder = fs::temp_directory_path() /
                      ("png-writer-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
    }
};

// The third colour differs in all its channels, so a swap of red, green or blue shows up.
constexpr std::array<output::PaletteColour, 3> palette{{{0, 0, 0}, {255, 0, 0}, {10, 20, 30}}};

TEST_F(PngWriterTest, PixelsAndPaletteReadBack) {
    // The second row mirrors the first, so rows written in the wrong order would not compare
    // equal.
    const std::vector<std::uint8_t> pixels{0, 1, 2, 2, 1, 0};
    const std::string path = (folder / "small.png").string();
    output::write_palette_png(path, 3, 2, pixels, palette);
    const ReadPng read = read_png(path);
    // Stops the test on a wrong size, since the loop below would otherwise index past the decoded
    // bytes.
    ASSERT_EQ(read.width, 3);
    ASSERT_EQ(read.height, 2);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const output::PaletteColour want = palette[pixels[i]];
        EXPECT_EQ(read.rgb[i * 3], want.red) << i;
        EXPECT_EQ(read.rgb[i * 3 + 1], want.green) << i;
        EXPECT_EQ(read.rgb[i * 3 + 2], want.blue) << i;
    }
    EXPECT_EQ(entries(), 1u) << "no temporary file is left";
}

TEST_F(PngWriterTest, ScaledPictureIsSquaresOfTheColourTable) {
    console::Picture picture{};
    picture[0] = 4;
    // The pixel at column 1, row 1; at scale 2 it covers columns and rows 2 to 3 of the file.
    picture[1 + console::picture_width] = 14;
    const std::string path = (folder / "picture.png").string();
    render::write_picture_png(path, picture, 2);
    const ReadPng read = read_png(path);
    ASSERT_EQ(read.width, 1280);
    ASSERT_EQ(read.height, 960);
    auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * 1280 + x) * 3;
        return console::Rgb{read.rgb[i], read.rgb[i + 1], read.rgb[i + 2]};
    };
    // Probes both corners of each coloured square, neighbours just outside them, and the last
    // pixel of the file. For example (3, 3) is still 14, while (4, 2) is back to 0.
    for (const auto& [x, y, colour] : std::vector<std::array<int, 3>>{
             {0, 0, 4}, {1, 1, 4}, {2, 0, 0}, {2, 2, 14}, {3, 3, 14}, {4, 2, 0}, {1279, 959, 0}}) {
        const console::Rgb want = console::colour_table[colour];
        const console::Rgb got = at(x, y);
        EXPECT_EQ(got.red, want.red) << x << "," << y;
        EXPECT_EQ(got.green, want.green) << x << "," << y;
        EXPECT_EQ(got.blue, want.blue) << x << "," << y;
    }
}

TEST_F(PngWriterTest, FailuresLeaveNothingUnderTheName) {
    const std::vector<std::uint8_t> pixels{0, 1, 2, 2, 1, 0};
    // An earlier picture under the name stays as it was.
    const std::string path = (folder / "kept.png").string();
    { std::ofstream(path) << "old"; }
    // Five pixels for a 3 by 2 picture, which needs six.
    EXPECT_THROW(output::write_palette_png(path, 3, 2, {pixels.data(), 5}, palette),
                 std::runtime_error);
    // Index 3 is one past the end of the three-colour palette.
    const std::vector<std::uint8_t> outside{0, 1, 3, 2, 1, 0};
    EXPECT_THROW(output::write_palette_png(path, 3, 2, outside, palette), std::runtime_error);
    // Three bytes is the length of "old": neither failed call replaced or emptied the file.
    EXPECT_EQ(fs::file_size(path), 3u);
    EXPECT_EQ(entries(), 1u);
    // A folder that can't be written to.
    try {
        output::write_palette_png((folder / "missing" / "a.png").string(), 3, 2, pixels, palette);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("No such file"), std::string::npos)
            << error.what();
    }
}

// A disk that fills up mid-way: the file size limit makes writes fail as a full disk does.
TEST_F(PngWriterTest, WriteFailingMidWayLeavesNothing) {
    const std::vector<std::uint8_t> noise = [] {
        std::vector<std::uint8_t> pixels(256 * 256);
        std::uint32_t state = 1;
        for (std::uint8_t& pixel : pixels) {
            // The unsigned state wraps at 32 bits. The top byte is used because the low bits of
            // such a generator repeat after short periods.
            state = state * 1664525u + 1013904223u;
            // Three nearly random values carry about 1.6 bits a pixel, so 65536 pixels compress to
            // roughly 13 KB at best, well past the 4096-byte limit.
            pixel = static_cast<std::uint8_t>((state >> 24) % 3);
        }
        return pixels;
    }();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing the limit raises SIGXFSZ, which ends the process by default; once ignored, the write
    // fails with EFBIG, "File too large", instead.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Lowers the soft limit and keeps the hard one, so the old value can be put back without
    // privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string path = (folder / "big.png").string();
    bool thrown = false;
    try {
        output::write_palette_png(path, 256, 256, noise, palette);
    } catch (const std::runtime_error& error) {
        thrown = true;
        EXPECT_NE(std::string(error.what()).find("File too large"), std::string::npos)
            << error.what();
    }
    // The limit and signal handler belong to the whole process, so both are restored before later
    // tests write files.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(entries(), 0u);
}

}  // namespace
