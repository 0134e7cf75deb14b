#pragma once
// The program's 640x480 picture as a PNG file: its colour numbers through the 16-colour table,
// each pixel a square of `scale` x `scale`. Called by the renderer's page writer and the tests'
// failure pictures, on the calling thread.

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen/text_screen.h"

namespace render {

// Each pixel of `picture` repeated `scale` times across and down, row by row.
std::vector<std::uint8_t> scale_picture(const console::Picture& picture, int scale);

// Throws std::runtime_error with a one-line reason, leaving nothing under `path`.
void write_picture_png(const std::string& path, const console::Picture& picture, int scale);

}  // namespace render
