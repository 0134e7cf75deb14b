// Build-time tool: draws the program's icon with the program's own console on the headless
// display (the speed gauge above a few typed glyphs, the typed part red and the next character
// yellow) and writes it as PNG files at whole multiples of its size, as an SVG, and as a C++
// source holding its colour numbers for the window.
// Usage: generate_icon ICON_FOLDER GENERATED.cpp SIZE... (each SIZE a multiple of icon_size);
// writes ICON_FOLDER/SIZExSIZE/apps/sunvarolmi.png and ICON_FOLDER/scalable/apps/sunvarolmi.svg.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/headless/headless_display.h"
#include "console/screen/colours.h"
#include "console/screen/figures.h"
#include "console/screen/program_icon.h"
#include "console/screen/text_screen.h"
#include "output/png_writer.h"

namespace {

constexpr const char* icon_name = "sunvarolmi";
using console::black;
using console::light_green;
using console::red;
using console::yellow;

// Where the icon's square lies on the picture: the glyphs sit in text row 2 from column 1, the
// gauge above them in the rows of text row 1.
constexpr int text_row = 2;
constexpr int icon_left = 0;
constexpr int icon_top = 1;
constexpr const char* typed_text = "Sun";
constexpr const char* next_character = "v";

// The gauge in icon pixels, as the header draws it: the red bar, the black rest, the frame.
constexpr int frame_left = 1, frame_top = 4, frame_right = 30, frame_bottom = 12;
constexpr int bar_right = 17;

console::FigurePoint icon_point(int x, int y) {
    return console::integer_point(static_cast<std::int16_t>(icon_left + x),
                                  static_cast<std::int16_t>(icon_top + y));
}

console::IconPicture draw_icon() {
    backends::headless::HeadlessDisplay display;
    console::TextScreen screen{display};
    console::open_screen(screen, console::graphics_mode);
    console::clear_screen(screen);
    console::set_colour(screen, red);
    console::fill_box(screen, icon_point(frame_left + 1, frame_top + 1),
                      icon_point(bar_right, frame_bottom - 1));
    console::set_colour(screen, black);
    console::fill_box(screen, icon_point(bar_right + 1, frame_top + 1),
                      icon_point(frame_right - 1, frame_bottom - 1));
    console::set_colour(screen, light_green);
    console::draw_box(screen, icon_point(frame_left, frame_top),
                      icon_point(frame_right, frame_bottom));
    console::locate(screen, text_row, 1);
    console::set_colour(screen, red);
    console::print_text(screen, typed_text, false);
    console::set_colour(screen, yellow);
    console::print_text(screen, next_character, false);

    console::IconPicture icon{};
    for (int y = 0; y < console::icon_size; ++y)
        for (int x = 0; x < console::icon_size; ++x)
            icon[y * console::icon_size + x] =
                screen.picture[(icon_top + y) * console::picture_width + icon_left + x];
    console::close_screen(screen);
    return icon;
}

std::vector<std::uint8_t> scaled(const console::IconPicture& icon, int scale) {
    const int size = console::icon_size * scale;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[y * size + x] = icon[(y / scale) * console::icon_size + x / scale];
    return pixels;
}

std::string hex_colour(int colour) {
    const console::Rgb& rgb = console::colour_table[colour];
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
    return text;
}

// One square per pixel would do; runs of a colour along a row keep the file small. The
// background is one black square under them.
std::string icon_svg(const console::IconPicture& icon) {
    const std::string size = std::to_string(console::icon_size);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        size + "\" height=\"" + size + "\" viewBox=\"0 0 " + size + " " + size +
        "\" shape-rendering=\"crispEdges\">\n  <rect width=\"" + size + "\" height=\"" + size +
        "\" fill=\"" + hex_colour(black) + "\"/>\n";
    for (int y = 0; y < console::icon_size; ++y) {
        int x = 0;
        while (x < console::icon_size) {
            const int colour = icon[y * console::icon_size + x];
            int end = x + 1;
            while (end < console::icon_size && icon[y * console::icon_size + end] == colour) ++end;
            if (colour != black)
                svg += "  <rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                       "\" width=\"" + std::to_string(end - x) + "\" height=\"1\" fill=\"" +
                       hex_colour(colour) + "\"/>\n";
            x = end;
        }
    }
    return svg + "</svg>\n";
}

std::string icon_source(const console::IconPicture& icon) {
    std::string source =
        "// Generated by generate_icon from the program's own picture; not to be edited.\n"
        "#include \"console/screen/program_icon.h\"\n\nnamespace console {\n\n"
        "const IconPicture& program_icon() {\n"
        "    static constexpr IconPicture icon = {{\n";
    for (int y = 0; y < console::icon_size; ++y) {
        source += "        ";
        for (int x = 0; x < console::icon_size; ++x)
            source += std::to_string(icon[y * console::icon_size + x]) + ",";
        source += "\n";
    }
    return source + "    }};\n    return icon;\n}\n\n}  // namespace console\n";
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ICON_FOLDER GENERATED.cpp SIZE...\n", argv[0]);
        return 2;
    }
    try {
        const console::IconPicture icon = draw_icon();
        const std::filesystem::path folder = argv[1];
        std::vector<output::PaletteColour> palette;
        for (const console::Rgb& rgb : console::colour_table)
            palette.push_back({rgb.red, rgb.green, rgb.blue});
        for (int i = 3; i < argc; ++i) {
            const int size = std::stoi(argv[i]);
            if (size <= 0 || size % console::icon_size != 0) {
                std::fprintf(stderr, "generate_icon: %d is no multiple of %d\n", size,
                             console::icon_size);
                return 2;
            }
            const std::string size_name = std::to_string(size) + "x" + std::to_string(size);
            const std::filesystem::path apps = folder / size_name / "apps";
            std::filesystem::create_directories(apps);
            output::write_palette_png((apps / (std::string(icon_name) + ".png")).string(), size,
                                      size, scaled(icon, size / console::icon_size), palette);
        }
        const std::filesystem::path scalable = folder / "scalable" / "apps";
        std::filesystem::create_directories(scalable);
        write_text(scalable / (std::string(icon_name) + ".svg"), icon_svg(icon));
        write_text(argv[2], icon_source(icon));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "generate_icon: %s\n", error.what());
        return 1;
    }
    return 0;
}
