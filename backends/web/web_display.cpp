/*
 * Keeps two copies of the presenter's output, one as pixels for the canvas and one as glyphs for
 * the live region, and sends each to the page by its own path. A picture change only asks for a
 * frame; the conversion and painting wait until the page calls back. Drawn text is stored and its
 * row marked, and the rows go out at the presenter's next wait. The two paths share no state, so
 * text can be announced before or after the frame that shows it.
 */
#include "backends/web/web_display.h"

#include <emscripten.h>

#include <algorithm>

#include "console/code_page_437.h"

// clang-format off
// The page's side (page.js): its `Page` record shows the canvas, asks for frames and paints.
EM_JS(void, page_show_picture, (), { Page.showPicture(); });
EM_JS(void, page_request_frame, (), { Page.requestFrame(); });
// Paints the part x, y, width, height of the whole picture at `pixels` (RGBA, 640 wide).
EM_JS(void, page_paint, (const void* pixels, int x, int y, int width, int height),
      { Page.paint(pixels, x, y, width, height); });
EM_JS(void, page_beep, (), { Page.beep(); });
// A line of text for the live region (UTF-8, `length` bytes); a new page empties the region.
EM_JS(void, page_text_line, (const char* text, int length),
      { Page.textLine(UTF8ToString(text, length)); });
EM_JS(void, page_text_page, (), { Page.textPage(); });
// clang-format on

namespace backends::web {
namespace {

constexpr std::uint32_t opaque = 0xff000000u;

// Red sits in the lowest byte because WebAssembly stores integers little-endian: red 0xaa, green
// 0x55, blue 0 gives 0xff0055aa, which lies in memory as aa 55 00 ff.
std::uint32_t canvas_pixel(const console::Rgb& colour) {
    return opaque | std::uint32_t{colour.blue} << 16 | std::uint32_t{colour.green} << 8 |
           colour.red;
}

}  // namespace

// Starts every pixel as colour 0, matching the zeros in `shown_`, so cells that never change are
// already right when the first whole picture is painted.
WebDisplay::WebDisplay(console::TextScreen& screen)
    : screen_(screen),
      pixels_(static_cast<std::size_t>(console::picture_width) * console::picture_height,
              canvas_pixel(console::colour_table[0])) {}

bool WebDisplay::provide_screen() {
    page_show_picture();
    picture_changed();
    return true;
}

void WebDisplay::give_back_screen() {}

void WebDisplay::picture_changed() {
    // Many changes before one frame share a single request.
    if (frame_requested_) return;
    frame_requested_ = true;
    page_request_frame();
}

void WebDisplay::beep() { page_beep(); }

void WebDisplay::draw_frame() {
    // Cleared here so that the next change can ask for a frame again; left set, it would block
    // every later request.
    frame_requested_ = false;
    const console::ChangedRegion changed = take_changes(screen_, shown_);
    for (int row = 0; row < console::text_rows; ++row) {
        const console::ChangedRegion::Span& span = changed.rows[static_cast<std::size_t>(row)];
        if (span.left >= span.right) continue;
        for (int y = row * console::cell_height; y < (row + 1) * console::cell_height; ++y) {
            const std::size_t line = static_cast<std::size_t>(y) * console::picture_width;
            for (std::size_t x = line + static_cast<std::size_t>(span.left);
                 x < line + static_cast<std::size_t>(span.right); ++x)
                pixels_[x] =
                    canvas_pixel(console::colour_table[shown_[x] % console::colour_table.size()]);
        }
        // Before the first whole paint the bands are converted but not sent, as that paint
        // includes them.
        if (painted_)
            page_paint(pixels_.data(), span.left, row * console::cell_height,
                       span.right - span.left, console::cell_height);
    }
    if (!painted_) {
        painted_ = true;
        page_paint(pixels_.data(), 0, 0, console::picture_width, console::picture_height);
    }
}

void WebDisplay::text_drawn(int row, int column, std::span<const console::GlyphIndex> glyphs) {
    if (row < 1 || row > console::text_rows || column < 1) return;
    // The old page is dropped only when new text arrives, so waiting for a key does not itself
    // empty the live region.
    if (page_ended_) {
        page_ended_ = false;
        text_ = {};
        unannounced_.reset();
        page_text_page();
    }
    TextRow& cells = text_[static_cast<std::size_t>(row - 1)];
    const std::size_t from = static_cast<std::size_t>(column - 1);
    // Clips the run at the row's end; the inner minimum keeps the unsigned subtraction from
    // wrapping when the column lies beyond it.
    const std::size_t count = std::min(glyphs.size(), cells.size() - std::min(from, cells.size()));
    std::copy_n(glyphs.begin(), count, cells.begin() + static_cast<std::ptrdiff_t>(from));
    unannounced_.set(static_cast<std::size_t>(row - 1));
    last_drawn_row_ = row;
}

void WebDisplay::announce_text(bool key_wait) {
    for (int row = 1; row <= console::text_rows; ++row) {
        const auto index = static_cast<std::size_t>(row - 1);
        // A row passed over keeps its mark: with rows 3 and 4 drawn in that order, a wait without
        // `key_wait` sends 3 and leaves 4 for a later call.
        if (!unannounced_.test(index) || (!key_wait && row == last_drawn_row_)) continue;
        unannounced_.reset(index);
        std::string line;
        for (const console::GlyphIndex glyph : text_[index]) {
            if (glyph == 0) {
                line += ' ';
                continue;
            }
            for (const char32_t character : console::characters_of_glyph(glyph))
                console::append_utf8(line, character);
        }
        // Trailing blanks are cut and a blank row is not sent, though its mark is already cleared.
        // Leading spaces stay.
        const std::size_t end = line.find_last_not_of(' ');
        if (end == std::string::npos) continue;
        line.resize(end + 1);
        page_text_line(line.data(), static_cast<int>(line.size()));
    }
    if (key_wait) page_ended_ = true;
}

}  // namespace backends::web
