#pragma once
// The feel module's launch options.
#include <span>

#include "shell/launch_rows.hpp"

namespace feel {

struct FeelOptions {
    bool trace = false;                               // TRWK_TRACE_FEEL

    bool operator==(const FeelOptions&) const = default;
};

std::span<const launch::Option<FeelOptions>> launch_option_rows();

}  // namespace feel
