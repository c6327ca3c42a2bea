// The primary window's cursor options, handed to SDL.
#include "engine/core/log.hpp"
#include "engine/window/sdl_window_state.hpp"

namespace quill::window::detail {

void apply_cursor(const CursorOptions& wanted, SdlWindow& window) {
    if (wanted == window.cursor) return;
    // Relative mode hides the cursor, keeps it in place and still reports motion at the edges.
    const bool locked = wanted.grab_mode == CursorGrabMode::Locked;
    if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0) log::warn("could not lock the cursor: {}", SDL_GetError());
    SDL_SetWindowGrab(window.window, wanted.grab_mode == CursorGrabMode::Confined ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(wanted.visible ? SDL_ENABLE : SDL_DISABLE);
    window.cursor = wanted;
}

}  // namespace quill::window::detail
