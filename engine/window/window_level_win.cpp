// On Windows "always at the bottom" is the bottom of the z-order, without activation.
#include <SDL2/SDL_syswm.h>
#include <windows.h>

#include "engine/window/sdl_window_state.hpp"

namespace quill::window::detail {

void place_at_bottom(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return;
    SetWindowPos(info.info.win.window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace quill::window::detail
