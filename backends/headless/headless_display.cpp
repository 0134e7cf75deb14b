/*
 * Counts each screen request before anything else, so a callback for a changed picture or a beep
 * finds its own request counted; an unset callback is skipped.
 */
#include "backends/headless/headless_display.h"

namespace backends::headless {

bool HeadlessDisplay::provide_screen() {
    ++provide_count;
    return screen_available;
}

void HeadlessDisplay::give_back_screen() { ++give_back_count; }
void HeadlessDisplay::clear_terminal() { ++clear_terminal_count; }
void HeadlessDisplay::picture_changed() {
    ++picture_changed_count;
    if (on_picture_changed) on_picture_changed();
}
void HeadlessDisplay::beep() {
    ++beep_count;
    if (on_beep) on_beep();
}

}  // namespace backends::headless
