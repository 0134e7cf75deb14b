/*
 * Hands the picture to the renderer and turns a std::runtime_error into false; other exceptions
 * reach the caller.
 */
#include "support/picture_png.h"

#include <stdexcept>

#include "render/picture_png.h"

namespace test_support {

bool write_picture_png(const std::string& path, const console::Picture& picture) {
    try {
        render::write_picture_png(path, picture, 1);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

}  // namespace test_support
