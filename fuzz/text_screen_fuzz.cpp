// Fuzz target: the text screen's printing over arbitrary bytes, values and cursor positions.
// The input is a little program of screen operations; after each one the cursor and colour must
// be in range and nothing behind the picture may have been written; at the end the picture must
// hold colour numbers only. Only locate and set_colour may raise, only error 5, and then they
// change nothing.
//
// Each operation: [op] then its operands (missing operands read as 0):
//   op % 6 = 0 print_text: [length] [end_line] bytes...    1 print_number: 4 bytes of a float
//            (end_line & 2: the bytes are screen text, printed as glyphs by print_glyphs)
//            2 locate: 2 + 2 bytes, signed                  3 set_colour: 1 byte, signed
//            4 clear_screen                                 5 format_number: 4 bytes of a float

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "backends/headless/headless_display.h"
#include "common/program_error.h"
#include "console/screen/screen_text.h"
#include "console/screen/text_screen.h"

namespace {

constexpr int operation_count = 6;
constexpr std::size_t longest_number_text = 16;  // sign, 7 digits, point, "E+", 3 digits

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int16_t int16() {
        const std::uint16_t low = byte();
        return static_cast<std::int16_t>(low | static_cast<std::uint16_t>(byte() << 8));
    }
    float real() {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string_view bytes(std::size_t count) {
        const std::size_t taken = std::min(count, size_ - std::min(at_, size_));
        std::string_view result(reinterpret_cast<const char*>(data_ + at_), taken);
        at_ += taken;
        return result;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void check_screen(console::TextScreen& screen, const console::ScreenPort& display) {
    check(screen.cursor_row >= 1 && screen.cursor_row <= console::text_rows, "cursor row");
    check(screen.cursor_column >= 1 && screen.cursor_column <= console::text_columns + 1,
          "cursor column");
    check(screen.colour >= 0 && screen.colour <= 15, "colour");
    // The port and the tone service lie behind the picture and nothing changes them: a write
    // past the picture's end lands on them.
    check(&screen.port == &display && screen.tones == nullptr, "the bytes behind the picture");
}

void check_picture(const console::TextScreen& screen) {
    for (std::uint8_t pixel : screen.picture) check(pixel <= 15, "a colour number");
}

struct Cursor {
    int row, column, colour;
    bool operator==(const Cursor&) const = default;
};

Cursor cursor_of(const console::TextScreen& screen) {
    return {screen.cursor_row, screen.cursor_column, screen.colour};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    backends::headless::HeadlessDisplay display;
    // On the heap, so a write in front of the picture meets the allocator's guard zone.
    auto screen = std::make_unique<console::TextScreen>(display);
    console::open_screen(*screen, console::graphics_mode);

    Input input(data, size);
    while (!input.empty()) {
        const Cursor before = cursor_of(*screen);
        const int op = input.byte() % operation_count;
        try {
            switch (op) {
                case 0: {
                    const std::size_t length = input.byte();
                    const std::uint8_t how = input.byte();
                    const bool end_line = (how & 1) != 0;
                    if ((how & 2) != 0) {
                        const auto glyphs = console::screen_text_glyphs(input.bytes(length));
                        console::print_glyphs(*screen, glyphs, end_line);
                    } else {
                        console::print_text(*screen, input.bytes(length), end_line);
                    }
                    break;
                }
                case 1:
                    console::print_number(*screen, input.real());
                    break;
                case 2: {
                    const int row = input.int16();
                    const int column = input.int16();
                    console::locate(*screen, row, column);
                    check(row >= 1 && row <= 30 && column >= 1 && column <= 80,
                          "locate accepted a place off the screen");
                    break;
                }
                case 3: {
                    const int colour = static_cast<std::int8_t>(input.byte());
                    console::set_colour(*screen, colour);
                    check(colour >= 0 && colour <= 15, "set_colour accepted a bad colour");
                    break;
                }
                case 4:
                    console::clear_screen(*screen);
                    break;
                default: {
                    const std::string text = console::format_number(input.real());
                    check(!text.empty() && text.size() <= longest_number_text &&
                              (text[0] == ' ' || text[0] == '-'),
                          "number text");
                    break;
                }
            }
        } catch (const common::ProgramError& raised) {
            check(raised.number() == common::illegal_function_call, "an error other than 5");
            check(op == 2 || op == 3, "error 5 from an operation that never fails");
            check(cursor_of(*screen) == before, "a failing operation changed the cursor");
        }
        check_screen(*screen, display);
    }
    check_picture(*screen);
    console::close_screen(*screen);
    return 0;
}
