#pragma once
// The projectiles module's launch options; the pickups it builds read them.
#include <span>

#include "shell/launch_rows.hpp"

namespace projectiles {

struct ProjectileOptions {
    bool prize = false;                               // TRWK_PRIZE

    bool operator==(const ProjectileOptions&) const = default;
};

std::span<const launch::Option<ProjectileOptions>> launch_option_rows();

}  // namespace projectiles
