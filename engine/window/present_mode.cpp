// The primary window's present mode, as the swap interval of its GL context.
#include "engine/core/log.hpp"
#include "engine/window/sdl_window_state.hpp"

namespace quill::window::detail {

void apply_present_mode(PresentMode wanted, SdlWindow& window) {
    if (window.present_mode == wanted) return;
    // Kept as applied even when refused, so a driver without the setting is asked once.
    window.present_mode = wanted;
    if (SDL_GL_SetSwapInterval(wanted == PresentMode::AutoVsync ? 1 : 0) != 0)
        log::debug("vsync setting not available: {}", SDL_GetError());
}

}  // namespace quill::window::detail
