// The renderer's streaming texture as the way to the screen: the fallback for a system that
// gives neither a window surface nor Wayland buffers.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/sdl_screen_way.h"

namespace backends::sdl {
namespace {

// Converts the picture to ARGB texels kept in memory, uploads the changed rectangles to a
// streaming texture and has the renderer scale that texture into the window. open_renderer_way
// hands the object out only once renderer, texel store and texture all exist, so show uses them
// unchecked. repaint sets a flag that makes the next show convert the whole picture in place of
// the listed parts.
constexpr int bytes_per_texel = 4;  // the texture's ARGB8888

class RendererWay final : public ScreenWay {
public:
    RendererWay() = default;
    RendererWay(const RendererWay&) = delete;
    RendererWay& operator=(const RendererWay&) = delete;
    ~RendererWay() override {
        // The texture goes first: destroying a renderer frees its textures too, which would leave
        // texture_ dangling.
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    }

    bool show(const ScreenShow& now) override;
    void repaint() override { needs_repaint_ = true; }
    void resize() override {}  // the renderer scales to its output size at each present

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<std::uint32_t> texels_;  // the texture's contents

private:
    bool needs_repaint_ = true;
};

bool RendererWay::show(const ScreenShow& now) {
    std::vector<SDL_Rect> everything;
    if (needs_repaint_)
        everything.push_back(SDL_Rect{0, 0, console::picture_width, console::picture_height});
    // Chosen while the flag still stands, as it is cleared once the texels are uploaded.
    const std::vector<SDL_Rect>& parts = needs_repaint_ ? everything : now.parts;
    for (const SDL_Rect& part : parts) {
        for (int y = part.y; y < part.y + part.h; ++y) {
            for (int x = part.x; x < part.x + part.w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * console::picture_width + x);
                texels_[i] = argb_pixel(now.picture[i]);
            }
        }
        // The pitch is a full picture row, so the source starts at the part's own first texel: for
        // a part at x 8, y 2 that is 2 * picture_width + 8 texels in.
        const std::size_t first =
            static_cast<std::size_t>(part.y * console::picture_width + part.x);
        SDL_UpdateTexture(texture_, &part, texels_.data() + first,
                          console::picture_width * bytes_per_texel);
    }
    needs_repaint_ = false;
    if (parts.empty() && !now.present) return false;
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
    const Placement at = place_picture(width, height);
    const SDL_Rect target{at.left, at.top, at.width, at.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    // The back buffer's contents are not kept over a present, so even a small change clears and
    // copies everything; the clear also blackens what the picture leaves uncovered.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
    return false;
}

}  // namespace

std::unique_ptr<ScreenWay> open_renderer_way(SDL_Window* window) {
    auto way = std::make_unique<RendererWay>();
    way->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (way->renderer_ == nullptr) way->renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (way->renderer_ == nullptr) return nullptr;
    // SDL reads this hint when a texture is created, so it must be set before the call below.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    way->texels_.assign(static_cast<std::size_t>(console::picture_width) * console::picture_height,
                        0);
    way->texture_ =
        SDL_CreateTexture(way->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                          console::picture_width, console::picture_height);
    if (way->texture_ != nullptr) return way;
    // Keep the library's reason past the renderer's destruction.
    const std::string reason = SDL_GetError();
    way.reset();
    // Passed as an argument, so that a percent sign in the reason is not read as a format.
    SDL_SetError("%s", reason.c_str());
    return nullptr;
}

}  // namespace backends::sdl
