#pragma once
// The beams module's launch options.
#include <optional>
#include <span>

#include "shell/launch_rows.hpp"

namespace beams {

struct BeamOptions {
    std::optional<float> life;                        // TRWK_BEAM_LIFE

    bool operator==(const BeamOptions&) const = default;
};

std::span<const launch::Option<BeamOptions>> launch_option_rows();

}  // namespace beams
