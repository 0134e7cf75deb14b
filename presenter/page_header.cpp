// PLACEHOLDER until the real header lands.
#include "presenter/page_header.h"

namespace presenter {
void draw_header(Presenter& presenter) { console::locate(presenter.screen, 3, 1); }
void draw_speed_gauge(Presenter&) {}
}  // namespace presenter
