// maps/postprocess.json and the choice of a map's profile.
#include "engine/core/text.hpp"
#include "shell/engine.hpp"
#include "shell/json_table.hpp"
#include "world/graphics.hpp"

namespace graphics {

const Profiles& postprocess_profiles(const std::filesystem::path& data_dir) {
    static json_table::JsonTable<Profile> table(POSTPROCESS_FILE);
    return table.get([&data_dir] { return data_dir; });
}

bool effect_on(const std::optional<Effect>& effect) {
    return effect && effect->enabled.value_or(true) && effect->active.value_or(true);
}

const Profile* choose_profile(const Profiles& profiles, std::string_view map_name) {
    // Every lobby variant shares the menu's look; the test is on the bytes as they stand.
    const std::string_view key = map_name.starts_with("lobby") ? MENU_PROFILE : map_name;
    for (const auto& [name, profile] : profiles)
        if (core::equals_ignore_ascii_case(name, key)) return &profile;
    const auto fallback = profiles.find(std::string(DEFAULT_PROFILE));
    return fallback == profiles.end() ? nullptr : &fallback->second;
}

}  // namespace graphics
