#pragma once
// The armory's catalogue files under weapons/: its view of the weapon sheet, the special-effect
// descriptions and the set of weapons that have skins. Each file falls back to empty on its own,
// silently, when it is missing, unreadable or rejected.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.hpp"
#include "shell/balance.hpp"
#include "shell/engine.hpp"

namespace catalogue {

inline constexpr std::string_view EFFECTS_FILE = "weapons/effects.json";
inline constexpr std::string_view SKINS_FILE = "weapons/skins.json";

// The armory's record of one weapon. The first fields come from weapons/weapons.json (flags are
// integers there, not true or false, read as booleans); the last four are filled from
// balance.json, never read.
struct Item {
    std::int32_t categoryNabor = 0;
    std::string localizeWeaponKey{};
    std::int32_t rarity = 0;
    std::int32_t fireRateShop = 0;
    std::int32_t ammoInClip = 0;
    bool isMelee = false;
    float speedModifier = 0;
    std::vector<float> dpses{};
    bool isShotGun = false;
    std::int32_t countShots = 0;
    std::vector<std::int32_t> InShopEffects{};  // keys of the effects map

    std::optional<balance::ShopStats> shop{};
    std::int64_t price = 0;
    std::int32_t price_level = 0;
    bool in_gems = false;
    bool operator==(const Item&) const = default;
};

struct EffectDef {
    std::string title;                // localisation key of the title
    std::optional<std::string> desc;  // localisation key of the description; absent shows none
    std::string icon;                 // sprite name
    bool operator==(const EffectDef&) const = default;
};

// weapons/weapons.json as weapon id to Item.
std::map<std::string, Item> load_items(const std::filesystem::path& data_dir);
// weapons/effects.json keyed by effect number (index_effects_by_id).
std::map<std::int32_t, EffectDef> load_effects(const std::filesystem::path& data_dir);
// The weapon ids that weapons/skins.json lists (skin_weapon_ids).
std::set<std::string> load_skin_ids(const std::filesystem::path& data_dir);

// Keeps the entries whose key is a signed 32-bit decimal (optional "+" or "-", digits only); when
// two keys give one number the later key in text order wins.
std::map<std::int32_t, EffectDef> index_effects_by_id(const std::map<std::string, EffectDef>& by_text);
std::set<std::string> skin_weapon_ids(const std::map<std::string, std::vector<std::string>>& skins);

// Fills the item's price fields and shop stats from the armory's balance view.
void apply_balance(const balance::Balance& balance, std::string_view weapon_id, Item& item);

}  // namespace catalogue

template <>
struct json::Codec<catalogue::Item> : json::RecordCodec<catalogue::Item> {
    using R = catalogue::Item;
    static constexpr std::string_view name = "Item";
    static constexpr auto fields = std::make_tuple(
        field("categoryNabor", &R::categoryNabor), field("localizeWeaponKey", &R::localizeWeaponKey),
        field("rarity", &R::rarity), field("fireRateShop", &R::fireRateShop), field("ammoInClip", &R::ammoInClip),
        integer_flag("isMelee", &R::isMelee), field("speedModifier", &R::speedModifier), field("dpses", &R::dpses),
        integer_flag("isShotGun", &R::isShotGun), field("countShots", &R::countShots),
        field("InShopEffects", &R::InShopEffects));
};

template <>
struct json::Codec<catalogue::EffectDef> : json::RecordCodec<catalogue::EffectDef> {
    using R = catalogue::EffectDef;
    static constexpr std::string_view name = "EffectDef";
    static constexpr auto fields =
        std::make_tuple(field("title", &R::title), nullable("desc", &R::desc), field("icon", &R::icon));
};
