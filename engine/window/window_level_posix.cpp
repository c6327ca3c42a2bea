// On X11 "always at the bottom" is the window manager's _NET_WM_STATE_BELOW; without a window
// manager (Xvfb) nothing honours that state, so the window is also lowered in the stacking order
// once. Other platforms keep the normal level.
// Our headers first: X11's macros (Status, None, Bool) would break them.
#include "engine/window/sdl_window_state.hpp"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace quill::window::detail {

void place_at_bottom(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_BELOW", False));
    event.xclient.data.l[3] = 1;  // from a normal application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XLowerWindow(display, xwindow);
    XFlush(display);
}

}  // namespace quill::window::detail
