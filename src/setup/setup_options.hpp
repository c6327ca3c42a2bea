#pragma once
// The import screen's launch options.
#include <span>

#include "shell/launch_rows.hpp"

namespace setup {

struct SetupOptions {
    bool auto_import = false;                         // TRWK_SETUP_AUTO

    bool operator==(const SetupOptions&) const = default;
};

std::span<const launch::Option<SetupOptions>> launch_option_rows();

}  // namespace setup
