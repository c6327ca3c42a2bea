// What each pickup kind is and what taking one does.
#include <algorithm>
#include <limits>

#include "combat/pickups.hpp"

namespace pickups {

// Holds the pickup rules as plain functions that need no world: what each kind shows and plays,
// which markers count, what taking does and when a prize is due. The take functions report whether
// they changed anything, and collect_pickups uses up the pickup only then.
KindInfo kind_info(PickupKind kind) {
    switch (kind) {
        case PickupKind::Health: return {"Health", "health", 1};
        case PickupKind::Ammo: return {"Ammo", "ammo", 0};
        case PickupKind::Coin: return {"Coin", "Coin", 17};
    }
    return {"Health", "health", 1};
}

std::vector<glm::vec3> bonus_zone_points(std::span<const map::Marker> markers) {
    std::vector<glm::vec3> points;
    for (const map::Marker& marker : markers)
        if (marker.name.starts_with(BONUS_MARKER)) points.push_back(marker.position);
    return points;
}

bool take_health(player::PlayerState& state) {
    if (state.health >= player::FULL_HEALTH) return false;
    state.health = std::min(state.health + HEALTH_GAIN, player::FULL_HEALTH);
    return true;
}

bool take_ammo(weapons::ActiveLoadout& loadout) {
    weapons::WeaponSlot* slot = loadout.current_slot();
    if (!slot || slot->def.isMelee || slot->reserve >= slot->def.maxAmmo) return false;
    // 64-bit, so a sheet's huge clip cannot wrap the sum.
    const std::int64_t filled = std::int64_t{slot->reserve} + slot->def.ammoInClip;
    // With 50 in reserve, a clip of 30 and a maxAmmo of 60, the sum of 80 is cut to 60.
    slot->reserve = static_cast<std::int32_t>(std::min<std::int64_t>(filled, slot->def.maxAmmo));
    return true;
}

void add_coin(wallet::Wallet& wallet) {
    if (wallet.coins < std::numeric_limits<std::uint64_t>::max()) ++wallet.coins;
}

bool prize_due(const bots::Wave* wave, std::uint32_t last_prize, bool prize_option) {
    if (last_prize == 0 && prize_option) return true;
    // A cleared wave 3 is due while its timer runs, until wave_prize has noted 3.
    return wave && wave->wave != 0 && wave->zombies == 0 && wave->timer > 0.0f && wave->wave != last_prize;
}

}  // namespace pickups
