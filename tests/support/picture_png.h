#pragma once
// Writes a picture of colour numbers as a PNG file, so a failing test can show what it saw.

#include <string>

#include "console/screen/text_screen.h"

namespace test_support {

// Writes `picture` through the colour table to `path`; returns false when the file can't be made.
bool write_picture_png(const std::string& path, const console::Picture& picture);

}  // namespace test_support
