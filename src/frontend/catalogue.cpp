/*
 * Reads the armory's JSON tables through one shared reader and reshapes two of them for lookup:
 * effects by number, skins as a set of weapon ids. Balance figures are not part of the loading:
 * apply_balance sets them on an item separately. An item straight from load_items therefore has
 * price 0 and no shop stats.
 */
#include "frontend/catalogue.hpp"

#include "combat/weapon_sheets.hpp"
#include "engine/core/numbers.hpp"
#include "shell/engine.hpp"
#include "shell/export_files.hpp"

namespace catalogue {

using export_files::read_or_default;

std::map<std::string, Item> load_items(const std::filesystem::path& data_dir) {
    return read_or_default<std::map<std::string, Item>>(data_dir, data_dir / weapons::SHEET_FILE);
}

std::map<std::int32_t, EffectDef> load_effects(const std::filesystem::path& data_dir) {
    return index_effects_by_id(read_or_default<std::map<std::string, EffectDef>>(data_dir, data_dir / EFFECTS_FILE));
}

std::set<std::string> load_skin_ids(const std::filesystem::path& data_dir) {
    return skin_weapon_ids(read_or_default<std::map<std::string, std::vector<std::string>>>(data_dir, data_dir / SKINS_FILE));
}

std::map<std::int32_t, EffectDef> index_effects_by_id(const std::map<std::string, EffectDef>& by_text) {
    std::map<std::int32_t, EffectDef> by_number;
    // The map runs in text order, so with keys "07" and "7" the entry of "7" is assigned last and
    // stays.
    for (const auto& [key, effect] : by_text)
        if (const auto number = core::parse_i32(key)) by_number.insert_or_assign(*number, effect);
    return by_number;
}

std::set<std::string> skin_weapon_ids(const std::map<std::string, std::vector<std::string>>& skins) {
    std::set<std::string> ids;
    for (const auto& entry : skins) ids.insert(entry.first);
    return ids;
}

void apply_balance(const balance::Balance& balance, std::string_view weapon_id, Item& item) {
    const balance::ItemPrice price = balance::item_price(balance, weapon_id);
    item.price = price.price;
    item.price_level = price.level;
    item.in_gems = price.in_gems;
    // A weapon without a shop row gets nullopt, which also clears stats set by an earlier call.
    const auto shop = balance.shop.find(std::string(balance::weapon_number(weapon_id)));
    item.shop = shop == balance.shop.end() ? std::nullopt : std::optional(shop->second);
}

}  // namespace catalogue
