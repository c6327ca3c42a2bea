/*
 * Holds the settings that the weapon systems read as a resource, each field starting at its value
 * when unset, and declares the rows tied to those fields.
 */
#pragma once
// The weapons module's launch options.
#include <optional>
#include <span>
#include <string>

#include "shell/launch_rows.hpp"

namespace weapons {

struct WeaponOptions {
    std::optional<std::string> loadout;               // TRWK_LOADOUT
    bool autofire = false;                            // TRWK_AUTOFIRE
    bool trace_shots = false;                         // TRWK_TRACE_SHOTS
    bool soak = false;                                // TRWK_SOAK
    float gun_glow = 0.6f;                            // TRWK_GUN_GLOW

    bool operator==(const WeaponOptions&) const = default;
};

std::span<const launch::Option<WeaponOptions>> launch_option_rows();

}  // namespace weapons
