// The primary window's cursor options and icon, handed to SDL.
#include "engine/core/log.hpp"
#include "engine/window/sdl_window_state.hpp"

namespace quill::window {

bool cursor_icon_usable(const CursorIcon& icon) {
    if (icon.width == 0 || icon.height == 0) return false;
    if (icon.hotspot_x >= icon.width || icon.hotspot_y >= icon.height) return false;
    const std::size_t row = std::size_t{icon.width} * 4;  // no product that could wrap
    return icon.rgba.size() % row == 0 && icon.rgba.size() / row == icon.height;
}

}  // namespace quill::window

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

void apply_cursor_icon(const CursorIcon& wanted, SdlWindow& window) {
    if (window.icon == wanted) return;
    window.icon = wanted;  // a refused icon is not tried again every frame
    if (!cursor_icon_usable(wanted)) return;
    // SDL only reads the texels: it copies them into the cursor it makes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(wanted.rgba.data()), static_cast<int>(wanted.width), static_cast<int>(wanted.height),
        32, static_cast<int>(wanted.width * 4), SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log::debug("could not make the cursor icon: {}", SDL_GetError());
        return;
    }
    SDL_Cursor* cursor =
        SDL_CreateColorCursor(surface, static_cast<int>(wanted.hotspot_x), static_cast<int>(wanted.hotspot_y));
    SDL_FreeSurface(surface);
    if (!cursor) {
        log::debug("could not make the cursor icon: {}", SDL_GetError());
        return;
    }
    SDL_SetCursor(cursor);
    if (window.icon_cursor) SDL_FreeCursor(window.icon_cursor);
    window.icon_cursor = cursor;
}

}  // namespace quill::window::detail
