#pragma once
// The line step of the page loop: types one line onto its row. Presenter thread.

#include <string_view>

#include "presenter/presenter.h"

namespace presenter {

// Shows `text` on `row` from `column`; returns with a non-empty line whole in red and the cursor
// at column 1 of the next row, an empty line printing nothing. May end the program (ESC).
void type_line(Presenter& presenter, std::string_view text, int row, int column);

}  // namespace presenter
