#pragma once
// The pause screen's launch options.
#include <optional>
#include <string>
#include <span>

#include "shell/launch_rows.hpp"

namespace pause_screen {

struct PauseOptions {
    std::optional<std::string> pause;                 // TRWK_PAUSE

    bool operator==(const PauseOptions&) const = default;
};

std::span<const launch::Option<PauseOptions>> launch_option_rows();

}  // namespace pause_screen
