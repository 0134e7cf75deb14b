// PLACEHOLDER until the typist lands: the whole line at once in red.
#include "presenter/line_typist.h"

namespace presenter {
void type_line(Presenter& presenter, std::string_view text, int row, int column) {
    if (text.empty()) return;
    console::locate(presenter.screen, row, column);
    console::set_colour(presenter.screen, 4);
    console::print_text(presenter.screen, text, true);
}
}  // namespace presenter
