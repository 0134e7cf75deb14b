#pragma once
// What the text screen needs from a display backend: a place to show the picture, the terminal
// the program was started from, and a beep. Implemented by backends/sdl/sdl_window (the real
// window) and backends/headless/headless_display (tests). Called on the presenter thread only.

#include <span>
#include <string_view>

#include "console/font.h"

namespace console {

class ScreenPort {
public:
    virtual ~ScreenPort() = default;
    // Makes the 640x480 picture visible; false when no display can be had.
    virtual bool provide_screen() = 0;
    // The screen's shutdown step: the display goes away and the terminal the program was
    // started from comes back cleared, with its cursor at the top left.
    virtual void give_back_screen() = 0;
    // clear_screen before the screen is open: clears the start-up terminal, homes its cursor.
    virtual void clear_terminal() = 0;
    // The picture changed (already written under TextScreen::picture_mutex): show it soon.
    virtual void picture_changed() = 0;
    // The system beep of byte 7.
    virtual void beep() = 0;
    // Glyphs were drawn as text: the glyphs (font.h) of whole cells from row, column (1-based)
    // on, all on that row. For a display that also reads the text out; the others ignore it.
    virtual void text_drawn(int row, int column, std::span<const GlyphIndex> glyphs) {
        static_cast<void>(row);
        static_cast<void>(column);
        static_cast<void>(glyphs);
    }
    // The presenter is about to wait (a sleep, a key, the tones). A display that wakes its own
    // thread only then, once the prints before the wait are done, does so now; the rest ignore
    // it.
    virtual void presenter_waits() {}
};

}  // namespace console
