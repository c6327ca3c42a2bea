#pragma once
// The window every drawing bench opens: 1280 x 720 without vsync, so a frame's time is its work.
#include <string>

#include "engine/window/window.hpp"

namespace bench {

inline constexpr int WINDOW_WIDTH = 1280, WINDOW_HEIGHT = 720;

inline quill::window::WindowSettings bench_window(std::string title) {
    quill::window::WindowSettings settings;
    settings.title = std::move(title);
    settings.width = WINDOW_WIDTH;
    settings.height = WINDOW_HEIGHT;
    settings.vsync = false;
    return settings;
}

}  // namespace bench
