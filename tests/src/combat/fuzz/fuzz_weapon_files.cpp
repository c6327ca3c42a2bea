// Arbitrary bytes as each weapon file and as a node's explosive extras: no reader may crash, and
// the loadout's arithmetic on whatever a sheet holds must stay defined (the sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "combat/explosives.hpp"
#include "combat/weapons_systems.hpp"
#include "combat/weapons_shots.hpp"
#include "shell/engine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)json::read_text<weapons::WeaponInfo>(input);
    (void)json::read_text<weapons::RocketTable>(input);
    (void)json::read_text<weapons::HeadCoefs>(input);
    (void)json::read_text<explosives::Extras>(input);
    const auto sheet = json::read_text<weapons::WeaponSheet>(input);
    if (!sheet) return 0;
    for (const auto& [id, def] : *sheet) {
        const weapons::Ammo ammo = weapons::full_ammo(def);
        (void)weapons::clamped_sum(ammo.clip, std::int64_t{def.ammoInClip} - ammo.reserve);
        (void)weapons::pellet_count(def);
        (void)weapons::shot_range(def);
        (void)weapons::pellet_damage(def, 7, 1.5f);
        (void)balance::weapon_number(id);
    }
    return 0;
}
