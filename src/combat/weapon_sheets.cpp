/*
 * Cuts each leading "Weapon" from an id: "Weapon3" and "WeaponWeapon3" both give "3".
 */
#include "combat/weapon_sheets.hpp"

namespace weapons {

std::string_view weapon_number(std::string_view weapon_id) {
    constexpr std::string_view prefix = "Weapon";
    while (weapon_id.starts_with(prefix)) weapon_id.remove_prefix(prefix.size());
    return weapon_id;
}

}  // namespace weapons
