#pragma once
// progress.json in the per-user folder and the rule that turns experience into levels, with the
// level table of weapons/balance.json.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/json/json.hpp"
#include "shell/engine.hpp"

namespace progress {

inline constexpr std::string_view PROGRESS_FILE = "progress.json";

// Field order is the key order of progress.json.
struct Progress {
    std::int32_t level = 1;
    std::int64_t xp = 0;  // gathered since the last level was reached
    bool operator==(const Progress&) const = default;
};

// progress.json as it stands (a level of 0 or below included); level 1 with 0 experience when it is
// missing or invalid (an invalid file is kept aside as progress.json.bad). Never fails.
Progress load_progress();

// The experience needed to go from `level` to level + 1: the XP of the first entry of the level
// table whose L is level + 1. None when there is no such entry or the table cannot be read.
// Reads the file anew on every call.
std::optional<std::int64_t> xp_to_next_level(const std::filesystem::path& data_dir, std::int32_t level);

// Adds the experience (a negative gain lowers it, never the level), takes every level whose need is
// reached, each need subtracted in turn, and saves progress.json (a failure logs "could not save
// progress to {}: {}"). The arithmetic saturates at the 64-bit limits. True when the level rose.
bool add_xp(const std::filesystem::path& data_dir, std::int64_t gained);

}  // namespace progress

template <>
struct json::Codec<progress::Progress> : json::RecordCodec<progress::Progress> {
    using R = progress::Progress;
    static constexpr std::string_view name = "Progress";
    static constexpr auto fields = std::make_tuple(field("level", &R::level), field("xp", &R::xp));
};
