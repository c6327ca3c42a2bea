/*
 * Turns the optional resolution text and the screenshot switch into the window's opening settings,
 * changing only the fields that each one concerns.
 */
#include "shell/window_config.hpp"

#include "engine/core/numbers.hpp"
#include "shell/engine.hpp"

namespace startup {

std::optional<Resolution> parse_resolution(std::string_view text) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = core::parse_u32(text.substr(0, x));
    // Everything after the first x must be one number, so "1280x720x60" fails on "720x60".
    const auto height = core::parse_u32(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return Resolution{*width, *height};
}

window::WindowSettings primary_window_settings(const std::optional<std::string>& trwk_res, bool autoshot) {
    window::WindowSettings settings;
    settings.title = std::string(WINDOW_TITLE);
    if (trwk_res) {
        settings.decorations = false;
        if (const auto size = parse_resolution(*trwk_res)) {
            settings.width = size->width;
            settings.height = size->height;
            settings.fixed_scale_one = true;
        }
        // Compares the text, not the parsed size: "+1920x1080" parses to the same size but does
        // not go fullscreen.
        if (*trwk_res == "1920x1080") settings.fullscreen_monitor = 1;
    }
    if (autoshot) {
        settings.focused = false;
        settings.level = window::WindowLevel::AlwaysOnBottom;
    }
    return settings;
}

}  // namespace startup
