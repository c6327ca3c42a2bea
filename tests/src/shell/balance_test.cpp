/*
 * Checks how the balance file is read and how prices and rewards follow from it. The reading tests
 * write JSON into a temporary folder and load a view from there; the price rule tests fill a
 * Balance in memory and skip the file. Missing or unusable data leads to default values, and many
 * rows pin down exactly which ones.
 */
#include "shell/balance.hpp"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/temp_folder.hpp"

namespace balance {
namespace {

// The prefix is stripped repeatedly, but only from the front and only in this exact case:
// "WeaponWeapon7" gives "7", while "Weapon3Weapon" keeps its end and gives "3Weapon".
TEST(WeaponNumber, RemovesEveryLeadingWeapon) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Weapon61", "61"},     {"WeaponWeapon7", "7"},       {"Knife", "Knife"}, {"Weapon", ""},
        {"weapon3", "weapon3"}, {"Weapon3Weapon", "3Weapon"}, {"", ""},
    };
    for (const auto& [id, number] : cases) EXPECT_EQ(weapon_number(id), number) << id;
}

// Codes 3, 4 and 5 become grades E, L and M, and any other code here, null or a missing key
// becomes R. Only currency code 1 means gems; the rest fall back to coins. An unknown code does
// not drop the entry.
TEST(BalanceViews, GradeAndCurrencyCodesAreReadAsNames) {
    struct Case {
        std::string_view economy;
        PriceGrade grade;
        Currency currency;
    };
    const Case cases[] = {
        {R"({"G": 3, "BC": 1})", PriceGrade::E, Currency::Gems},
        {R"({"G": 4, "BC": 0})", PriceGrade::L, Currency::Coins},
        {R"({"G": 5, "BC": 2})", PriceGrade::M, Currency::Coins},
        {R"({"G": 2, "BC": -1})", PriceGrade::R, Currency::Coins},
        {R"({"G": 6, "BC": null})", PriceGrade::R, Currency::Coins},
        {R"({"G": null})", PriceGrade::R, Currency::Coins},
        {R"({})", PriceGrade::R, Currency::Coins},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that no case can read the file of the one before.
        support::TempFolder data;
        data.write(BALANCE_FILE, R"({"economy": {"61": )" + std::string(c.economy) + "}}");
        const Balance armory = load_view<Balance>(data.path());
        // Stops here if the entry is missing, because at() below would throw.
        ASSERT_TRUE(armory.economy.contains("61")) << c.economy;
        EXPECT_EQ(armory.economy.at("61").G, c.grade) << c.economy;
        EXPECT_EQ(armory.economy.at("61").BC, c.currency) << c.economy;
    }
}

struct LevelsCase {
    std::string_view name;
    std::string_view text;
    std::vector<Level> expected;  // empty: the view fails (or the table is empty)
};

// One bad entry empties the whole table: [[2, 100], [3]] does not keep its first level. Entries
// may be pairs or objects, and further keys in an object are ignored. Order and repeated levels
// stay as in the file. Levels must fit 32 bits, so 2147483648 fails by one, while the experience
// value may use all 64.
const LevelsCase levels_cases[] = {
    {"object_and_array_alike", R"({"levels": [[2, 100], {"XP": 150, "L": 3, "note": "x"}]})", {{2, 100}, {3, 150}}},
    {"kept_in_file_order", R"({"levels": [[5, 1], [2, 7], [5, 9]]})", {{5, 1}, {2, 7}, {5, 9}}},
    {"xp_beyond_32_bits", R"({"levels": [[2, 9223372036854775807]]})", {{2, std::numeric_limits<std::int64_t>::max()}}},
    {"missing_key_is_empty", R"({"prices": {}})", {}},
    {"one_number", R"({"levels": [[2, 100], [3]]})", {}},
    {"three_numbers", R"({"levels": [[2, 100, 1]]})", {}},
    {"object_without_xp", R"({"levels": [{"L": 2}]})", {}},
    {"neither_object_nor_array", R"({"levels": [[2, 100], 3]})", {}},
    {"levels_null", R"({"levels": null})", {}},
    {"levels_object", R"({"levels": {"L": 2, "XP": 1}})", {}},
    {"level_beyond_32_bits", R"({"levels": [[2147483648, 1]]})", {}},
};

class LevelTable : public testing::TestWithParam<LevelsCase> {};

TEST_P(LevelTable, ReadsEntriesOrFailsWhole) {
    const LevelsCase& c = GetParam();
    support::TempFolder data;
    data.write(BALANCE_FILE, c.text);
    EXPECT_EQ(load_view<ProgressionBalance>(data.path()).levels, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTable, testing::ValuesIn(levels_cases),
                         support::CaseName{});

constexpr std::int64_t max_price = std::numeric_limits<std::int64_t>::max();

struct PriceCase {
    std::string_view name;
    std::string_view weapon_id;
    Economy economy;  // stored under "61"
    std::map<std::string, std::vector<float>> prices;
    ItemPrice expected;
};

// The list key joins the grade and the first letter of the currency, as in "LG". The level is
// limited to 1 to 65 and then to the length of the list: level 70 with two prices costs the second
// one, 20, but is still reported as 65. The factor comes before rounding to steps of five, so 123
// * 1.3 = 159.9 becomes 160, and 12.5 goes up to 15. The result is at least 5, also for infinity
// times zero, and too large values stop at the 64-bit maximum. Without an entry or a price the
// answer is 500.
const PriceCase price_cases[] = {
    {"level_clamped_to_last_price", "Weapon61", {70, PriceGrade::L, std::nullopt, Currency::Gems}, {{"LG", {10, 20}}}, {20, 65, true}},
    {"factor_then_rounded_to_five",
     "Weapon61",
     {2, PriceGrade::R, 1.3f, Currency::Coins},
     {{"RC", {100, 123}}},
     {160, 2, false}},
    {"at_least_five", "Weapon61", {}, {{"RC", {1}}}, {5, 1, false}},
    {"halves_round_away_from_zero", "Weapon61", {}, {{"RC", {12.5f}}}, {15, 1, false}},
    {"level_zero_is_one",
     "Weapon61",
     {0, PriceGrade::R, std::nullopt, Currency::Coins},
     {{"RC", {40, 50}}},
     {40, 1, false}},
    {"lowest_level_is_one",
     "Weapon61",
     {std::numeric_limits<std::int32_t>::min(), PriceGrade::M, std::nullopt, Currency::Coins},
     {{"MC", {40, 50}}},
     {40, 1, false}},
    {"highest_level_is_65",
     "Weapon61",
     {std::numeric_limits<std::int32_t>::max(), PriceGrade::E, std::nullopt, Currency::Coins},
     {{"EC", {40, 50}}},
     {50, 65, false}},
    {"other_grades_use_r", "Weapon61", {1, PriceGrade::R, std::nullopt, Currency::Coins}, {{"RC", {25}}, {"EC", {1000}}}, {25, 1, false}},
    {"gems_list_missing", "Weapon61", {1, PriceGrade::R, std::nullopt, Currency::Gems}, {{"RC", {25}}}, {500, 1, false}},
    {"empty_list", "Weapon61", {}, {{"RC", {}}}, {500, 1, false}},
    {"no_economy_entry", "Weapon7", {}, {{"RC", {25}}}, {500, 1, false}},
    {"economy_keyed_by_number_only", "61", {}, {{"RC", {25}}}, {25, 1, false}},
    {"negative_price_is_five", "Weapon61", {}, {{"RC", {-1000}}}, {5, 1, false}},
    {"huge_price_saturates", "Weapon61", {}, {{"RC", {1e30f}}}, {max_price, 1, false}},
    {"infinite_price_saturates",
     "Weapon61",
     {1, PriceGrade::R, 10.0f, Currency::Coins},
     {{"RC", {3e38f}}},
     {max_price, 1, false}},
    {"infinity_times_zero_is_five",
     "Weapon61",
     {1, PriceGrade::R, 0.0f, Currency::Coins},
     {{"RC", {std::numeric_limits<float>::infinity()}}},
     {5, 1, false}},
};

class ItemPriceRule : public testing::TestWithParam<PriceCase> {};

// The entry is always stored under "61", so "Weapon61" finds it only because the prefix is removed
// before the lookup.
TEST_P(ItemPriceRule, PricesOneWeapon) {
    const PriceCase& c = GetParam();
    Balance balance;
    balance.prices = c.prices;
    balance.economy["61"] = c.economy;
    EXPECT_EQ(item_price(balance, c.weapon_id), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Prices, ItemPriceRule, testing::ValuesIn(price_cases),
                         support::CaseName{});

// The lookup uses the stripped number, so an entry under the full id does not match. The default
// price comes back even though a fitting price list exists.
TEST(ItemPrice, EconomyKeyedByFullIdIsNeverFound) {
    Balance balance;
    balance.prices["RC"] = {25};
    balance.economy["Weapon61"] = Economy{};
    EXPECT_EQ(item_price(balance, "Weapon61"), ItemPrice{});
}

// Takes the first value of each list and ignores the rest. The defaults, 20 and 4, are applied
// separately: a missing first list still lets the 7 of the second through. A negative value is
// returned as it is, and the lists of other modes are not used.
TEST(TeamFightReward, FirstValuesWithEachDefaultOnItsOwn) {
    const std::pair<Rewards, Reward> cases[] = {
        {Rewards{}, Reward{20, 4}},
        {Rewards{{{"TeamFight", ModeReward{{50, 60}, {7, 8}}}}}, Reward{50, 7}},
        {Rewards{{{"TeamFight", ModeReward{{}, {7}}}}}, Reward{20, 7}},
        {Rewards{{{"TeamFight", ModeReward{{-3}, {}}}}}, Reward{-3, 4}},
        {Rewards{{{"Arena", ModeReward{{50}, {7}}}}}, Reward{20, 4}},
    };
    for (const auto& [rewards, expected] : cases) EXPECT_EQ(team_fight_reward(rewards), expected);
}

// 5000000000 does not fit in 32 bits, so a narrower type anywhere on the way would change it. The
// file gives no second list, which leaves the default of 4.
TEST(RewardsView, ReadsSixtyFourBitLists) {
    support::TempFolder data;
    data.write(BALANCE_FILE, R"({"rewards": {"TeamFight": {"XP": [5000000000, 2]}, "Arena": {}}})");
    const Rewards rewards = load_view<Rewards>(data.path());
    EXPECT_EQ(team_fight_reward(rewards), (Reward{5000000000, 4}));
}

}  // namespace
}  // namespace balance
