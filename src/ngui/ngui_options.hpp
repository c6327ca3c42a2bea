#pragma once
// The screen runtime's launch options.
#include <optional>
#include <span>
#include <string>

#include "shell/launch_rows.hpp"

namespace ngui {

struct NguiOptions {
    std::optional<std::string> trace_ngui;            // TRWK_TRACE_NGUI
    bool trace_hits = false;                          // TRWK_TRACE_HITS
    std::optional<std::string> press;                 // TRWK_PRESS

    bool operator==(const NguiOptions&) const = default;
};

std::span<const launch::Option<NguiOptions>> launch_option_rows();

}  // namespace ngui
