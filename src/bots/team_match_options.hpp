#pragma once
// The Team Fight's launch options.
#include <optional>
#include <span>
#include <string>

#include "shell/launch_rows.hpp"

namespace team_match {

struct TeamMatchOptions {
    float match_time = 300.0f;                        // TRWK_MATCH_TIME
    std::optional<std::string> team_score;            // TRWK_TEAM_SCORE
    bool table = false;                               // TRWK_TABLE

    bool operator==(const TeamMatchOptions&) const = default;
};

std::span<const launch::Option<TeamMatchOptions>> launch_option_rows();

}  // namespace team_match
