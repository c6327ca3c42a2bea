/*
 * Works out weapon prices and the Team Fight reward from balance data that is already loaded. A
 * price goes from weapon id to economy entry, to the list its grade and currency name, to a
 * rounded amount; a gap on the way gives the default price.
 */
#include "shell/balance.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/numbers.hpp"
#include "shell/engine.hpp"

namespace balance {
namespace {

// Rounded to a multiple of 5, at least 5; NaN and values below 5 give 5.
std::int64_t rounded_price(float base) {
    const float rounded = std::round(base / 5.0f) * 5.0f;
    // Written as a negation because NaN fails every comparison and so lands here too. A base of
    // 12.5 becomes 2.5, rounds to 3 and gives 15.
    if (!(rounded >= 5.0f)) return 5;
    return core::saturating_cast<std::int64_t>(rounded);
}

}  // namespace

std::string_view weapon_number(std::string_view weapon_id) {
    constexpr std::string_view prefix = "Weapon";
    while (weapon_id.starts_with(prefix)) weapon_id.remove_prefix(prefix.size());
    return weapon_id;
}

ItemPrice item_price(const Balance& balance, std::string_view weapon_id) {
    const auto entry = balance.economy.find(std::string(weapon_number(weapon_id)));
    if (entry == balance.economy.end()) return ItemPrice{};
    const Economy& economy = entry->second;

    const std::int32_t level = economy.L ? std::clamp(*economy.L, 1, MAX_PRICE_LEVEL) : 1;
    const bool in_gems = economy.BC == Currency::Gems;
    // The enums' values are letters: grade E paid in Coins gives "EC".
    const std::string list_name{static_cast<char>(economy.G), static_cast<char>(economy.BC)};
    const auto list = balance.prices.find(list_name);
    if (list == balance.prices.end() || list->second.empty()) return ItemPrice{};

    const std::vector<float>& prices = list->second;
    const auto position = static_cast<std::size_t>(level);
    // A level past the end takes the last price: level 8 in a list of 5 uses the fifth, while the
    // result still reports level 8.
    float base = position <= prices.size() ? prices[position - 1] : prices.back();
    if (economy.PC) base *= *economy.PC;
    return ItemPrice{rounded_price(base), level, in_gems};
}

Reward team_fight_reward(const Rewards& rewards) {
    Reward reward;
    const auto entry = rewards.rewards.find("TeamFight");
    if (entry == rewards.rewards.end()) return reward;
    if (!entry->second.XP.empty()) reward.xp = entry->second.XP.front();
    if (!entry->second.C.empty()) reward.coins = entry->second.C.front();
    return reward;
}

}  // namespace balance
