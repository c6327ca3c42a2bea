#pragma once
// The cursor picture's and the frame-rate line's launch options.
#include <span>

#include "shell/launch_rows.hpp"

namespace cursor {

struct CursorIconOptions {
    bool plain_cursor = false;                        // TRWK_PLAIN_CURSOR
    bool fps = false;                                 // TRWK_FPS

    bool operator==(const CursorIconOptions&) const = default;
};

std::span<const launch::Option<CursorIconOptions>> launch_option_rows();

}  // namespace cursor
