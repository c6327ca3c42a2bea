#pragma once
// The map module's launch options; the lighting it builds reads them.
#include <span>

#include "shell/launch_rows.hpp"

namespace map {

struct MapOptions {
    bool no_probes = false;                          // TRWK_NOPROBES
    bool no_sun = false;                             // TRWK_NOSUN
    bool no_lightmaps = false;                       // TRWK_NOLIGHTMAPS

    bool operator==(const MapOptions&) const = default;
};

std::span<const launch::Option<MapOptions>> launch_option_rows();

}  // namespace map
