#pragma once
// The in-match interface's launch options.
#include <optional>
#include <string>
#include <span>

#include "shell/launch_rows.hpp"

namespace ingame_ui {

struct IngameUiOptions {
    std::optional<std::string> hud_text;              // TRWK_HUD_TEXT
    bool no_hud = false;                              // TRWK_NOHUD

    bool operator==(const IngameUiOptions&) const = default;
};

std::span<const launch::Option<IngameUiOptions>> launch_option_rows();

}  // namespace ingame_ui
