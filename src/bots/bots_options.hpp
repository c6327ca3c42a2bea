/*
 * Holds the zombie launch options as one plain struct whose initial values apply when nothing is
 * set, and declares the rows that describe them.
 */
#pragma once
// The zombies' launch options.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "shell/launch_rows.hpp"

namespace bots {

inline constexpr std::uint32_t DEFAULT_WAVE_SIZE = 45;

struct BotOptions {
    // Without a value, filter_types keeps every type.
    std::optional<std::string> types;                 // TRWK_BOTS
    launch::Count wave_size{DEFAULT_WAVE_SIZE};       // TRWK_WAVE_SIZE
    bool hunt = false;                                // TRWK_HUNT
    std::optional<std::string> autoaim;               // TRWK_AUTOAIM

    bool operator==(const BotOptions&) const = default;
};

std::span<const launch::Option<BotOptions>> launch_option_rows();

}  // namespace bots
