// Reads a screenshot of the program's window (PNG or PPM) back into the 640x480 picture of
// colour numbers, and prints what the end-to-end scripts ask about it. Run by the scripts
// through tests/e2e/lib.sh; usage below (`read_screen_tool` without arguments prints it).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/colours.h"
#include "console/screen/text_screen.h"
#include "support/picture_png.h"
#include "support/screen_reader.h"

namespace {

constexpr const char* usage_text =
    "usage: read_screen_tool [--fill] COMMAND SHOT [ARGS]\n"
    "  SHOT is a PNG (read through ImageMagick's convert) or a binary PPM of the window.\n"
    "  --fill: the picture fills the shot's height or width at 4:3 (full screen), each picture\n"
    "  pixel read at its middle as the colour that most of that screen pixel is made of\n"
    "  geometry SHOT             -> 'WIDTH HEIGHT SCALE LEFT TOP' of the shot and the picture\n"
    "  text SHOT ROW [COL LEN]   -> the bytes shown from ROW,COL on ('?' no glyph); without\n"
    "                               COL LEN the whole row, trailing blanks removed\n"
    "  colour SHOT ROW COL       -> the colour of a cell's lit pixels; -1 blank, -2 mixed\n"
    "  letters SHOT ROW COL TEXT -> 'yes' when the cells from ROW,COL on show the glyphs of the\n"
    "                               UTF-8 TEXT exactly (a wide one in two cells), each in one\n"
    "                               colour; else 'no at COL'\n"
    "  pixel SHOT X Y            -> the colour number of picture pixel X,Y; -1 not a colour\n"
    "  count SHOT COLOUR         -> how many picture pixels have that colour number\n"
    "  picture SHOT OUT.png      -> writes the recovered 640x480 picture as a PNG\n"
    "  sharp SHOT                -> how many screen pixels more than one pixel away from a\n"
    "                               colour edge of the picture are not exactly its colour\n";

// A colour that is not one of the 16 (a blurred edge, a cursor, another window).
constexpr std::uint8_t not_a_colour = 255;

struct Shot {
    int width = 0;
    int height = 0;
    // Rows run from the top down without padding, so pixel x,y starts at byte (y * width + x) * 3.
    std::vector<std::uint8_t> rgb;  // width * height * 3
};

// Where the picture lies in the shot: the window scales it by the largest whole factor that
// fits, or in full screen fills the binding side at 4:3, and centres it, with the remainder
// halved (rounded down) to the left and top.
struct Placement {
    int scale = 0;
    int left = 0;
    int top = 0;
    int width = 0;  // the picture's size in the shot
    int height = 0;
};

// Ends the program on the spot, so callers carry on without checking a result. Status 2 is shared
// with usage errors; 1 is kept for a PNG that could not be written.
[[noreturn]] void give_up(const std::string& why) {
    std::fprintf(stderr, "read_screen_tool: %s\n", why.c_str());
    std::exit(2);
}

// Needs no size beforehand, so it serves pipes as well as files. Closing is left to the caller,
// because a file needs fclose and a pipe pclose.
std::vector<std::uint8_t> read_all(std::FILE* file) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    return bytes;
}

std::vector<std::uint8_t> load_bytes(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) give_up("cannot open " + path);
    std::vector<std::uint8_t> bytes = read_all(file);
    std::fclose(file);
    // The first two bytes decide, not the file's name: a PPM under another extension is still
    // taken directly.
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '6') return bytes;
    // Anything else goes through convert, which knows PNG and the rest.
    const std::string command = "convert '" + path + "' ppm:-";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) give_up("cannot run convert");
    bytes = read_all(pipe);
    // pclose waits for convert and gives its exit status, so output from a failed conversion is
    // never parsed.
    if (pclose(pipe) != 0) give_up("convert failed on " + path);
    return bytes;
}

// A binary PPM: "P6", width, height, maximum value (255 only), then the samples.
Shot parse_ppm(const std::vector<std::uint8_t>& bytes) {
    // Starts behind the two bytes of "P6". They are checked below, before next_number is first
    // called.
    std::size_t at = 2;
    auto next_number = [&]() {
        // Skips white space and comments in any mix. A comment is passed up to its newline, which
        // the next round then skips as white space.
        while (at < bytes.size()) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
            } else if (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\r' ||
                       bytes[at] == '\t') {
                ++at;
            } else {
                break;
            }
        }
        long value = 0;
        bool any = false;
        while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
            value = value * 10 + (bytes[at] - '0');
            // Tells a header number of 0 from no digits at all.
            any = true;
            ++at;
            // Checked after every digit, so the value stays far below what an int holds, however
            // many digits the header has.
            if (value > 100000) give_up("PPM header number too large");
        }
        if (!any) give_up("bad PPM header");
        return static_cast<int>(value);
    };
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') give_up("not a binary PPM");
    Shot shot;
    // Each call moves the shared position on, so the three numbers must be read in this order.
    shot.width = next_number();
    shot.height = next_number();
    if (next_number() != 255) give_up("only 8-bit PPM is read");
    // Exactly one byte is skipped, not a run of white space: the first sample may itself have the
    // value of a blank or a newline.
    ++at;  // the one white-space byte before the samples
    const std::size_t size = static_cast<std::size_t>(shot.width) * shot.height * 3;
    // Also catches a header that ends the file, where the position is already past the last byte.
    // Bytes after the samples are ignored.
    if (bytes.size() < at + size) give_up("PPM shorter than its header says");
    shot.rgb.assign(bytes.begin() + static_cast<long>(at),
                    bytes.begin() + static_cast<long>(at + size));
    return shot;
}

Placement place(const Shot& shot, bool fill) {
    constexpr int w = console::picture_width;
    constexpr int h = console::picture_height;
    Placement placement;
    placement.scale = std::min(shot.width / w, shot.height / h);
    if (placement.scale < 1) give_up("shot smaller than 640x480");
    placement.width = w * placement.scale;
    placement.height = h * placement.scale;
    if (fill) {
        if (long{shot.width} * h >= long{shot.height} * w) {
            placement.height = shot.height;
            placement.width = static_cast<int>((long{shot.height} * w + h / 2) / h);
        } else {
            placement.width = shot.width;
            placement.height = static_cast<int>((long{shot.width} * h + w / 2) / w);
        }
    }
    placement.left = (shot.width - placement.width) / 2;
    placement.top = (shot.height - placement.height) / 2;
    return placement;
}

// The screen pixel at the middle of picture pixel x (or y) along an axis of `length` pixels.
int middle_of(int x, int picture_length, int length) {
    return static_cast<int>((2L * x + 1) * length / (2L * picture_length));
}

// Only an exact match of all three parts counts. A shade that is off by one is not_a_colour, so
// blurring or lossy images show up instead of being rounded to a near colour.
std::uint8_t colour_number(const std::uint8_t* rgb) {
    for (std::size_t n = 0; n < console::colour_table.size(); ++n) {
        const console::Rgb& c = console::colour_table[n];
        if (c.red == rgb[0] && c.green == rgb[1] && c.blue == rgb[2])
            return static_cast<std::uint8_t>(n);
    }
    return not_a_colour;
}

// The colour that the largest share of a mixed screen pixel is made of: the one that leaves
// a remainder that some mix of other colours can make up, for the largest share. At a picture
// pixel's middle that share is at least about three quarters, so a glyph's edge mixed with its
// neighbour still reads as the glyph. Not a colour when no colour makes up half.
std::uint8_t main_colour(const std::uint8_t* rgb) {
    double best_share = 0.5;
    std::uint8_t best = not_a_colour;
    for (std::size_t n = 0; n < console::colour_table.size(); ++n) {
        const console::Rgb& c = console::colour_table[n];
        const int colour[3] = {c.red, c.green, c.blue};
        double share = 1.0;
        for (int i = 0; i < 3; ++i) {
            if (colour[i] > 0) share = std::min(share, double(rgb[i]) / colour[i]);
            if (colour[i] < 255) share = std::min(share, double(255 - rgb[i]) / (255 - colour[i]));
        }
        if (share > best_share) {
            best_share = share;
            best = static_cast<std::uint8_t>(n);
        }
    }
    return best;
}

// Each picture pixel is read at the screen pixel at its middle, away from any edge (filling,
// the nearest screen pixel to its middle, of which it makes up most).
console::Picture recover_picture(const Shot& shot, const Placement& placement, bool fill) {
    console::Picture picture{};
    for (int y = 0; y < console::picture_height; ++y) {
        for (int x = 0; x < console::picture_width; ++x) {
            const int sx = placement.left + middle_of(x, console::picture_width, placement.width);
            const int sy = placement.top + middle_of(y, console::picture_height, placement.height);
            const std::size_t offset = (static_cast<std::size_t>(sy) * shot.width + sx) * 3;
            const std::uint8_t exact = colour_number(&shot.rgb[offset]);
            picture[static_cast<std::size_t>(y) * console::picture_width + x] =
                exact == not_a_colour && fill ? main_colour(&shot.rgb[offset]) : exact;
        }
    }
    return picture;
}

// The screen pixels that are not exactly the colour of the picture around them, where every
// picture pixel that the screen pixel and its eight neighbours show has one colour; the border
// black.
long unsharp_pixels(const Shot& shot, const Placement& at, const console::Picture& picture) {
    constexpr int w = console::picture_width;
    constexpr int h = console::picture_height;
    auto picture_x = [&](int sx) {
        return std::clamp(int(long(sx - at.left) * w / at.width), 0, w - 1);
    };
    auto picture_y = [&](int sy) {
        return std::clamp(int(long(sy - at.top) * h / at.height), 0, h - 1);
    };
    long wrong = 0;
    for (int sy = 0; sy < shot.height; ++sy) {
        for (int sx = 0; sx < shot.width; ++sx) {
            const std::uint8_t shown =
                colour_number(&shot.rgb[(static_cast<std::size_t>(sy) * shot.width + sx) * 3]);
            const bool inside =
                sx >= at.left && sx < at.left + at.width && sy >= at.top && sy < at.top + at.height;
            if (!inside) {
                wrong += shown == console::black ? 0 : 1;
                continue;
            }
            const int x0 = picture_x(std::max(at.left, sx - 1));
            const int x1 = picture_x(std::min(at.left + at.width - 1, sx + 1));
            const int y0 = picture_y(std::max(at.top, sy - 1));
            const int y1 = picture_y(std::min(at.top + at.height - 1, sy + 1));
            const std::uint8_t colour = picture[static_cast<std::size_t>(y0) * w + x0];
            bool one_colour = true;
            for (int y = y0; y <= y1 && one_colour; ++y)
                for (int x = x0; x <= x1 && one_colour; ++x)
                    one_colour = picture[static_cast<std::size_t>(y) * w + x] == colour;
            if (one_colour && shown != colour) ++wrong;
        }
    }
    return wrong;
}

int number_argument(const char* text, int low, int high, const char* what) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Refuses empty text, trailing characters such as "12x", and values outside low to high, both
    // ends allowed. A number too big for long is clamped by strtol and so fails the range check
    // too.
    if (end == text || *end != '\0' || value < low || value > high)
        give_up(std::string("bad ") + what + ": " + text);
    return static_cast<int>(value);
}

// Turns the stored 255 into the -1 that the scripts see, since a picture's bytes cannot hold a
// negative number.
int pixel_result(std::uint8_t colour) { return colour == not_a_colour ? -1 : colour; }

}  // namespace

int main(int argc, char** argv) {
    const bool fill = argc > 1 && std::string_view(argv[1]) == "--fill";
    if (fill) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    const std::string_view command = argv[1];
    const Shot shot = parse_ppm(load_bytes(argv[2]));
    const Placement placement = place(shot, fill);
    if (command == "geometry") {
        std::printf("%d %d %g %d %d\n", shot.width, shot.height,
                    double(placement.width) / console::picture_width, placement.left,
                    placement.top);
        return 0;
    }
    const console::Picture picture = recover_picture(shot, placement, fill);
    if (command == "sharp" && argc == 3) {
        std::printf("%ld\n", unsharp_pixels(shot, placement, picture));
        return 0;
    }
    if (command == "pixel" && argc == 5) {
        const int x = number_argument(argv[3], 0, console::picture_width - 1, "x");
        const int y = number_argument(argv[4], 0, console::picture_height - 1, "y");
        std::printf("%d\n", pixel_result(
                                picture[static_cast<std::size_t>(y) * console::picture_width + x]));
        return 0;
    }
    if (command == "count" && argc == 4) {
        const int wanted = number_argument(argv[3], -1, 15, "colour");
        long count = 0;
        for (std::uint8_t colour : picture) count += pixel_result(colour) == wanted ? 1 : 0;
        std::printf("%ld\n", count);
        return 0;
    }
    if (command == "picture" && argc == 4) {
        return test_support::write_picture_png(argv[3], picture) ? 0 : 1;
    }
    if (command == "text" && (argc == 4 || argc == 6)) {
        const int row = number_argument(argv[3], 1, console::text_rows, "row");
        if (argc == 4) {
            std::printf("%s\n", test_support::row_text(picture, row).c_str());
            return 0;
        }
        const int column = number_argument(argv[4], 1, console::text_columns, "column");
        const int length =
            number_argument(argv[5], 0, console::text_columns - column + 1, "length");
        std::printf("%s\n", test_support::text_at(picture, row, column, length).c_str());
        return 0;
    }
    if (command == "letters" && argc == 6) {
        const int row = number_argument(argv[3], 1, console::text_rows, "row");
        const int column = number_argument(argv[4], 1, console::text_columns, "column");
        // Every glyph of the letters in turn, both halves of a two-cell one.
        std::vector<console::GlyphIndex> glyphs;
        for (const char32_t letter : test_support::utf8_characters(argv[5])) {
            glyphs.push_back(console::glyph_of_character(letter));
            if (const console::GlyphIndex right = console::right_half_of(glyphs.back()))
                glyphs.push_back(right);
        }
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            const int at = column + static_cast<int>(i);
            // A blank cell shows only a blank glyph; its colour is any.
            const int colour = test_support::cell_colour(picture, row, at);
            const int ink = colour == test_support::blank_cell ? console::white : colour;
            if (colour == test_support::mixed_cell ||
                !test_support::cell_shows(picture, row, at, glyphs[i], ink)) {
                std::printf("no at %d\n", at);
                return 0;
            }
        }
        std::printf("yes\n");
        return 0;
    }
    if (command == "colour" && argc == 5) {
        const int row = number_argument(argv[3], 1, console::text_rows, "row");
        const int column = number_argument(argv[4], 1, console::text_columns, "column");
        std::printf("%d\n", test_support::cell_colour(picture, row, column));
        return 0;
    }
    std::fputs(usage_text, stderr);
    return 2;
}
