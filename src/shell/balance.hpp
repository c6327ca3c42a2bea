#pragma once
// weapons/balance.json, the game's economy and progression numbers, read through one view per
// reader: the armory's prices (`Balance`), the level table (`ProgressionBalance`), the Team Fight
// reward (`Rewards`) and the match's coefficients (weapons::HeadCoefs). Each reader reads the file
// anew and names only its own keys, so a bad value costs only the view that names it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.hpp"
#include "shell/engine.hpp"
#include "shell/export_files.hpp"

namespace balance {

inline constexpr std::string_view BALANCE_FILE = "weapons/balance.json";

// The key of a weapon in the per-weapon maps of balance.json: the id with every leading "Weapon"
// removed ("Weapon61" gives "61", "WeaponWeapon7" gives "7"); an id without it is used whole.
std::string_view weapon_number(std::string_view weapon_id);

// A weapon's price grade, the first letter of its price lists; the file's G codes 3, 4 and 5 are
// E, L and M, any other code or none R.
enum class PriceGrade : char { R = 'R', E = 'E', L = 'L', M = 'M' };
// The currency a weapon is paid in, the last letter of its price lists; the file's BC code 1 is
// Gems, any other code or none Coins.
enum class Currency : char { Coins = 'C', Gems = 'G' };

// The price parameters of one weapon; every field may be absent.
struct Economy {
    std::optional<std::int32_t> L;  // the weapon's 1-based position in its price list
    PriceGrade G = PriceGrade::R;
    std::optional<float> PC;  // factor on the listed price
    Currency BC = Currency::Coins;
    bool operator==(const Economy&) const = default;
};

// The armory's property panel values; absent ones are derived from the weapon record.
struct ShopStats {
    std::optional<float> SR;  // fire rate
    std::optional<float> A;   // capacity
    std::optional<float> SM;  // mobility
    bool operator==(const ShopStats&) const = default;
};

// The armory's view. Maps keyed by weapon number.
struct Balance {
    std::map<std::string, std::vector<float>> prices;  // "EC", "LG", "RC", ...: prices of levels 1, 2, ...
    std::map<std::string, Economy> economy;
    std::map<std::string, ShopStats> shop;
    bool operator==(const Balance&) const = default;
};

// One step of the experience table: the experience needed to go from level L-1 to L.
struct Level {
    std::int32_t L = 0;
    std::int64_t XP = 0;
    bool operator==(const Level&) const = default;
};

// The progression's view: the levels in file order, unsorted.
struct ProgressionBalance {
    std::vector<Level> levels;
    bool operator==(const ProgressionBalance&) const = default;
};

struct ModeReward {
    std::vector<std::int64_t> XP;
    std::vector<std::int64_t> C;
    bool operator==(const ModeReward&) const = default;
};

// The Team Fight end's view: mode name to reward.
struct Rewards {
    std::map<std::string, ModeReward> rewards;
    bool operator==(const Rewards&) const = default;
};

// Reads one view of data_dir/weapons/balance.json; the view's defaults when the file is missing,
// unreadable or the view cannot be read. Never logs.
template <class View>
View load_view(const std::filesystem::path& data_dir) {
    return export_files::read_or_default<View>(data_dir, data_dir / BALANCE_FILE);
}

struct ItemPrice {
    std::int64_t price = 500;
    std::int32_t level = 1;  // 1..65
    bool in_gems = false;
    bool operator==(const ItemPrice&) const = default;
};

inline constexpr std::int32_t MAX_PRICE_LEVEL = 65;

// The armory's price of a weapon: the listed price of its level in the list its grade and currency
// name, times PC, rounded to a multiple of 5 (halves away from zero), at least 5, saturated to
// 64 bits. 500 coins at level 1 when the weapon has no economy entry or its list is missing or empty.
ItemPrice item_price(const Balance& balance, std::string_view weapon_id);

// The end-of-match reward of a Team Fight: the first XP and the first C of "TeamFight", each
// falling back on its own to 20 experience and 4 coins.
struct Reward {
    std::int64_t xp = 20;
    std::int64_t coins = 4;
    bool operator==(const Reward&) const = default;
};

Reward team_fight_reward(const Rewards& rewards);

}  // namespace balance

template <>
struct json::Codec<balance::PriceGrade> : json::CodeCodec<balance::PriceGrade, std::int32_t> {
    using enum balance::PriceGrade;
    static constexpr std::array codes{std::pair{E, 3}, std::pair{L, 4}, std::pair{M, 5}};
    static constexpr balance::PriceGrade other = R;
};

template <>
struct json::Codec<balance::Currency> : json::CodeCodec<balance::Currency, std::int32_t> {
    static constexpr std::array codes{std::pair{balance::Currency::Gems, 1}};
    static constexpr balance::Currency other = balance::Currency::Coins;
};

template <>
struct json::Codec<balance::Economy> : json::RecordCodec<balance::Economy> {
    using R = balance::Economy;
    static constexpr std::string_view name = "Economy";
    static constexpr auto fields =
        std::make_tuple(nullable("L", &R::L), nullable("G", &R::G), nullable("PC", &R::PC), nullable("BC", &R::BC));
};

template <>
struct json::Codec<balance::ShopStats> : json::RecordCodec<balance::ShopStats> {
    using R = balance::ShopStats;
    static constexpr std::string_view name = "ShopStats";
    static constexpr auto fields =
        std::make_tuple(nullable("SR", &R::SR), nullable("A", &R::A), nullable("SM", &R::SM));
};

template <>
struct json::Codec<balance::Balance> : json::RecordCodec<balance::Balance> {
    using R = balance::Balance;
    static constexpr std::string_view name = "Balance";
    static constexpr auto fields =
        std::make_tuple(field("prices", &R::prices), field("economy", &R::economy), field("shop", &R::shop));
};

template <>
struct json::Codec<balance::Level> : json::RecordCodec<balance::Level> {
    using R = balance::Level;
    static constexpr std::string_view name = "Level";
    static constexpr auto fields = std::make_tuple(required("L", &R::L), required("XP", &R::XP));
};

template <>
struct json::Codec<balance::ProgressionBalance> : json::RecordCodec<balance::ProgressionBalance> {
    using R = balance::ProgressionBalance;
    static constexpr std::string_view name = "Balance";
    static constexpr auto fields = std::make_tuple(field("levels", &R::levels));
};

template <>
struct json::Codec<balance::ModeReward> : json::RecordCodec<balance::ModeReward> {
    using R = balance::ModeReward;
    static constexpr std::string_view name = "ModeReward";
    static constexpr auto fields = std::make_tuple(field("XP", &R::XP), field("C", &R::C));
};

template <>
struct json::Codec<balance::Rewards> : json::RecordCodec<balance::Rewards> {
    using R = balance::Rewards;
    static constexpr std::string_view name = "Rewards";
    static constexpr auto fields = std::make_tuple(field("rewards", &R::rewards));
};
