#pragma once
// The page header (title, author, click state, page number) and the speed gauge. Called on the
// presenter thread by the page loop and the line typist.

#include "presenter/presenter.h"

namespace presenter {

// The whole header on a cleared screen; leaves colour 14 and the cursor at row 3, column 1.
void draw_header(Presenter& presenter);
// The speed bar, the clearing bar and the frame for the current speed; leaves colour 10.
void draw_speed_gauge(Presenter& presenter);

}  // namespace presenter
