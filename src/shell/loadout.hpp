#pragma once
// loadout.json in the per-user folder: the weapon equipped per category, the weapons bought and the
// switch that makes every weapon count as owned.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.hpp"
#include "shell/engine.hpp"

namespace loadout {

inline constexpr std::string_view LOADOUT_FILE = "loadout.json";

// Field order is the key order of loadout.json.
struct SavedLoadout {
    // Category number (1 Primary .. 6 Heavy; a quoted decimal key in the file) to weapon id.
    std::map<std::int32_t, std::string> equipped{};
    std::vector<std::string> owned{};  // in the order bought
    bool unlock_all = false;
    bool operator==(const SavedLoadout&) const = default;
};

// loadout.json; the default loadout when it is missing or invalid (an invalid file is kept aside as
// loadout.json.bad). Never fails.
SavedLoadout load_loadout();

// Writes loadout.json whole; a failure logs "could not save the loadout to {}: {}" and gives false.
bool save_loadout(const SavedLoadout& saved);

}  // namespace loadout

template <>
struct json::Codec<loadout::SavedLoadout> : json::RecordCodec<loadout::SavedLoadout> {
    using R = loadout::SavedLoadout;
    static constexpr std::string_view name = "SavedLoadout";
    static constexpr auto fields = std::make_tuple(field("equipped", &R::equipped), field("owned", &R::owned),
                                                   field("unlock_all", &R::unlock_all));
};
