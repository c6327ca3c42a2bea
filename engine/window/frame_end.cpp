/*
 * Ends a frame: window settings are brought up to date, the back buffer is cleared and drawn into,
 * and waiting screenshots are read from it before the swap. All of it needs the window's GL
 * context to be current. A single read of the pixels serves every waiting request.
 */
#include <epoxy/gl.h>

#include "engine/core/log.hpp"
#include "engine/window/sdl_window_state.hpp"

namespace quill::window::detail {
namespace {

WindowSize drawable_size(SDL_Window* window) {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    // Clamped before the cast, since -1 would turn into 4294967295.
    return {static_cast<std::uint32_t>(std::max(width, 0)), static_cast<std::uint32_t>(std::max(height, 0))};
}

void clear(const ClearColor& color, const WindowSize& size) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    // With the conversion off, the clear colour's sRGB values are stored unchanged.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glClearColor(color.r, color.g, color.b, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The back buffer as drawn so far, rows top to bottom; none when GL refuses the read.
std::optional<RgbImage> read_back_buffer(const WindowSize& size) {
    // The size_t factor comes first so the product is not computed in 32 bits.
    RgbImage image{size.width, size.height, std::vector<std::uint8_t>(std::size_t{size.width} * size.height * 3)};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows are packed without padding. With GL's default alignment of 4, a 5-pixel row of 15 bytes
    // would take 16 and overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Drains errors left by earlier calls, so the check below speaks for this read.
    while (glGetError() != GL_NO_ERROR) {
    }
    glReadPixels(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height), GL_RGB, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    if (glGetError() != GL_NO_ERROR) return std::nullopt;
    flip_rows(image);
    return image;
}

void take_screenshots(Screenshots& screenshots, const WindowSize& size) {
    if (screenshots.pending.empty()) return;
    const auto image = read_back_buffer(size);
    for (auto& request : screenshots.pending) {
        const auto error = image ? save_png(request.path, *image) : std::optional<std::string>("the frame could not be read");
        *request.status = error ? CaptureStatus::Failed : CaptureStatus::Saved;
        if (error) log::error("could not save the screenshot {}: {}", request.path.string(), *error);
    }
    screenshots.pending.clear();
}

}  // namespace

void finish_frame(ecs::World& world, SdlWindow& window) {
    if (const auto* cursor = world.get_resource<CursorOptions>()) apply_cursor(*cursor, window);
    if (const auto* icon = world.get_resource<CursorIcon>()) apply_cursor_icon(*icon, window);
    if (const auto* present = world.get_resource<PresentMode>()) apply_present_mode(*present, window);
    const WindowSize size = drawable_size(window.window);
    // Stored before the drawers run, so they see the size that was just cleared.
    world.resource_mut<WindowSize>() = size;
    clear(world.resource<ClearColor>(), size);
    for (const auto& drawer : world.resource<FrameDrawers>().drawers) drawer(world);
    // Must precede the swap, after which the back buffer's contents are undefined.
    take_screenshots(world.resource_mut<Screenshots>(), size);
    SDL_GL_SwapWindow(window.window);
}

}  // namespace quill::window::detail
