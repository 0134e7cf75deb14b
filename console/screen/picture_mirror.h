#pragma once
// The picture flipped left to right, as a teleprompter's glass shows it the right way round:
// pure, for the window (a changed part at a time) and the renderer (whole pictures).

#include <algorithm>
#include <cstddef>

#include "console/screen/text_screen.h"

namespace console {

// Columns [left, right) of rows [top, bottom) of `from`, flipped into `to`, where they become
// columns [picture_width - right, picture_width - left).
inline void mirror_part(const Picture& from, Picture& to, int left, int right, int top,
                        int bottom) {
    for (int y = top; y < bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * picture_width;
        for (int x = left; x < right; ++x)
            to[row + static_cast<std::size_t>(picture_width - 1 - x)] =
                from[row + static_cast<std::size_t>(x)];
    }
}

inline Picture mirrored(const Picture& picture) {
    Picture flipped;
    mirror_part(picture, flipped, 0, picture_width, 0, picture_height);
    return flipped;
}

}  // namespace console
