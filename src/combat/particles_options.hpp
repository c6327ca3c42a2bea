#pragma once
// The particles module's launch options; the weapons' and crosshair's traces follow trace_fx too.
#include <optional>
#include <span>

#include "shell/launch_rows.hpp"

namespace particles {

struct ParticleOptions {
    bool trace_fx = false;                            // TRWK_TRACE_FX
    std::optional<float> fx_hold;                     // TRWK_FX_HOLD

    bool operator==(const ParticleOptions&) const = default;
};

std::span<const launch::Option<ParticleOptions>> launch_option_rows();

}  // namespace particles
