#pragma once
// The game's one window, from TRWK_RES and the automatic-screenshot switch.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/window/window.hpp"
#include "shell/engine.hpp"

namespace startup {

inline constexpr std::string_view WINDOW_TITLE = "Tarnwick (Quill)";

struct Resolution {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Resolution&) const = default;
};

// "W" "x" "H" split at the first lower-case x, each part a decimal unsigned 32-bit number with an
// optional "+"; anything else gives none.
std::optional<Resolution> parse_resolution(std::string_view text);

// 1280 x 720 with decorations, focused, normal level. A TRWK_RES value (trwk_res) always drops the
// decorations; when it parses it sets the size and fixes the scale at 1; exactly "1920x1080" is
// borderless fullscreen on the second monitor. An automatic-screenshot run opens unfocused at
// the bottom of the window stack.
window::WindowSettings primary_window_settings(const std::optional<std::string>& trwk_res, bool autoshot);

}  // namespace startup
