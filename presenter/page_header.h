#pragma once
// The page header (title, author, click state, page number) and the speed gauge. Called on the
// presenter thread by the page loop and the line typist.

#include <string_view>

#include "presenter/presenter.h"

namespace presenter {

// The cells each header text may take, so that none runs into the next field or under the gauge.
inline constexpr int title_cells = 39;         // row 1, columns 5-43, up to the click state
inline constexpr int credit_cells = 29;        // row 2, columns 10-38, up to the page number
inline constexpr int clicks_field_cells = 19;  // row 1, columns 45-63: the label and its state
inline constexpr int speed_label_cells = 15;   // row 1, columns 65-79, above the gauge
// Row 2 from column 40: the label leaves room for the widest page number, " 1.234568E+08 ",
// before the gauge's frame at column 63.
inline constexpr int page_label_cells = 9;
inline constexpr int prompt_cells = 79;  // a prompt or message on one row of its own

// The whole header on a cleared screen; leaves colour 14 and the cursor at row 3, column 1.
void draw_header(Presenter& presenter);
// The speed bar, the clearing bar and the frame for the current speed; leaves colour 10.
void draw_speed_gauge(Presenter& presenter);
// One of the run's texts (screen text, presenter/screen_texts.h) at the cursor.
void print_run_text(console::TextScreen& screen, std::string_view text, bool end_line);

}  // namespace presenter
