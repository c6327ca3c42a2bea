#pragma once
// The armory preview's launch options.
#include <span>

#include "shell/launch_rows.hpp"

namespace armory_preview {

struct PreviewOptions {
    bool hold_shoot = false;                          // TRWK_HOLD_SHOOT

    bool operator==(const PreviewOptions&) const = default;
};

std::span<const launch::Option<PreviewOptions>> launch_option_rows();

}  // namespace armory_preview
