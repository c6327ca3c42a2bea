/*
 * Checks how one balance file is read as four independent views, and how prices and rewards are
 * worked out from them. Each load_view call takes only its own keys from the file, so a bad value
 * resets the view that uses it and leaves the others intact, while a syntax error or a missing
 * file resets all four. The view tests write the file to a temporary folder first; the price rules
 * and the reward defaults are tested on views built in memory. Most rules are tables of cases run
 * by one test body.
 */
#include "frontend/balance.hpp"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/temp_folder.hpp"

namespace balance {
namespace {

using weapons::HeadCoefs;

// A file where every view has something to read; each case spoils one key of it.
constexpr std::string_view good_prices = R"("prices": {"RC": [100, 123]})";
// Leaves out the grade and the currency, so the good file also relies on their defaults, R and
// coins.
constexpr std::string_view good_economy = R"("economy": {"61": {"L": 2, "PC": 1.3}})";
// One entry as an object and one as a pair, because both forms are accepted in the same list.
constexpr std::string_view good_levels = R"("levels": [{"L": 2, "XP": 100}, [3, 150]])";
constexpr std::string_view good_rewards = R"("rewards": {"TeamFight": {"XP": [30], "C": [9]}})";
constexpr std::string_view good_head = R"("head": {"3": 2.0}, "head_default": 1.5)";

// Builds one JSON object from the five fragments, so a case can swap a single section. The extra
// "other" key belongs to no view and shows that unknown content is ignored.
std::string file_with(std::string_view prices, std::string_view economy, std::string_view levels,
                      std::string_view rewards, std::string_view head) {
    return "{" + std::string(prices) + ", " + std::string(economy) + ", " + std::string(levels) + ", " +
           std::string(rewards) + ", " + std::string(head) + ", \"other\": [1, {\"x\": null}]}";
}

struct Views {
    Balance armory;
    ProgressionBalance progression;
    Rewards rewards;
    HeadCoefs coefs;
};

// Reads the file once for each view, which is what lets one fail without the others.
Views read_views(const std::filesystem::path& data_dir) {
    return {load_view<Balance>(data_dir), load_view<ProgressionBalance>(data_dir), load_view<Rewards>(data_dir),
            load_view<HeadCoefs>(data_dir)};
}

// What the good fragments have to produce, also used as the expected value for the views a spoiled
// file leaves alone.
const Views good_views{
    Balance{{{"RC", {100.0f, 123.0f}}}, {{"61", Economy{2, PriceGrade::R, 1.3f, Currency::Coins}}}, {}},
    ProgressionBalance{{{2, 100}, {3, 150}}},
    Rewards{{{"TeamFight", ModeReward{{30}, {9}}}}},
    HeadCoefs{{{"3", 2.0f}}, 1.5f, {}},
};

TEST(BalanceViews, AGoodFileFeedsEveryView) {
    support::TempFolder data;
    data.write(weapons::BALANCE_FILE, file_with(good_prices, good_economy, good_levels, good_rewards, good_head));
    const Views views = read_views(data.path());
    EXPECT_EQ(views.armory, good_views.armory);
    EXPECT_EQ(views.progression, good_views.progression);
    EXPECT_EQ(views.rewards, good_views.rewards);
    EXPECT_EQ(views.coefs, good_views.coefs);
}

// Names the one view that a spoiled file is expected to reset.
enum class Spoiled { Armory, Progression, Rewards, Coefs };

struct SpoilCase {
    std::string_view name;
    Spoiled view;
    std::string text;
};

// Every text differs from the good file in one section. Numbers are not converted to fit: a level
// of 2.5 is not cut to 2, and "100" in quotes is not a price.
const SpoilCase spoil_cases[] = {
    {"fraction_in_level_of_economy", Spoiled::Armory,
     file_with(good_prices, R"("economy": {"61": {"L": 2.5}})", good_levels, good_rewards, good_head)},
    {"text_in_prices", Spoiled::Armory,
     file_with(R"("prices": {"RC": ["100"]})", good_economy, good_levels, good_rewards, good_head)},
    {"levels_as_text", Spoiled::Progression,
     file_with(good_prices, good_economy, R"("levels": "x")", good_rewards, good_head)},
    {"fraction_in_xp", Spoiled::Progression,
     file_with(good_prices, good_economy, R"("levels": [{"L": 2, "XP": 100.5}])", good_rewards, good_head)},
    {"rewards_list_of_fractions", Spoiled::Rewards,
     file_with(good_prices, good_economy, good_levels, R"("rewards": {"TeamFight": {"XP": [1.5]}})", good_head)},
    {"text_in_head", Spoiled::Coefs,
     file_with(good_prices, good_economy, good_levels, good_rewards, R"("head": {"3": "x"})")},
};

// Codes have to be JSON integers: 3.0 fails although its value is whole, and so does "1" as text.
// An integer that is merely unknown does not fail the view, as the test of the codes below shows.
const SpoilCase code_spoil_cases[] = {
    {"fraction_in_grade", Spoiled::Armory,
     file_with(good_prices, R"("economy": {"61": {"G": 3.0}})", good_levels, good_rewards, good_head)},
    {"text_in_currency", Spoiled::Armory,
     file_with(good_prices, R"("economy": {"61": {"BC": "1"}})", good_levels, good_rewards, good_head)},
};

class BalanceSpoiledView : public testing::TestWithParam<SpoilCase> {};

// Compares all four views each time, so a case fails both when the spoiled view keeps some of its
// data and when the fault spreads to another view.
TEST_P(BalanceSpoiledView, OnlyTheViewNamingTheKeyFallsBack) {
    const SpoilCase& c = GetParam();
    support::TempFolder data;
    data.write(weapons::BALANCE_FILE, c.text);
    const Views views = read_views(data.path());
    EXPECT_EQ(views.armory, c.view == Spoiled::Armory ? Balance{} : good_views.armory);
    EXPECT_EQ(views.progression, c.view == Spoiled::Progression ? ProgressionBalance{} : good_views.progression);
    EXPECT_EQ(views.rewards, c.view == Spoiled::Rewards ? Rewards{} : good_views.rewards);
    EXPECT_EQ(views.coefs, c.view == Spoiled::Coefs ? HeadCoefs{} : good_views.coefs);
}

INSTANTIATE_TEST_SUITE_P(Views, BalanceSpoiledView, testing::ValuesIn(spoil_cases),
                         support::CaseName{});
INSTANTIATE_TEST_SUITE_P(Codes, BalanceSpoiledView, testing::ValuesIn(code_spoil_cases),
                         support::CaseName{});

TEST(BalanceViews, GradeAndCurrencyCodesAreReadAsNames) {
    struct Case {
        std::string_view economy;
        PriceGrade grade;
        Currency currency;
    };
    // 3, 4 and 5 select E, L and M; 2, 6, null and a missing key all end as R. For the currency
    // only 1 means gems.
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
        support::TempFolder data;
        data.write(weapons::BALANCE_FILE, R"({"economy": {"61": )" + std::string(c.economy) + "}}");
        const Balance armory = load_view<Balance>(data.path());
        // A view that failed would have an empty economy, so this tells a defaulted code apart
        // from a lost view, and at() below needs the entry.
        ASSERT_TRUE(armory.economy.contains("61")) << c.economy;
        EXPECT_EQ(armory.economy.at("61").G, c.grade) << c.economy;
        EXPECT_EQ(armory.economy.at("61").BC, c.currency) << c.economy;
    }
}

TEST(BalanceViews, SyntaxErrorOrMissingFileGivesEveryDefault) {
    // The first pass adds a comma after the closing brace of the good file, so the whole text
    // stops being valid JSON. The second writes nothing, so there is no file to open.
    for (const bool write_broken : {true, false}) {
        support::TempFolder data;
        if (write_broken)
            data.write(weapons::BALANCE_FILE,
                       file_with(good_prices, good_economy, good_levels, good_rewards, good_head) + ",");
        const Views views = read_views(data.path());
        EXPECT_EQ(views.armory, Balance{});
        EXPECT_EQ(views.progression, ProgressionBalance{});
        EXPECT_EQ(views.rewards, Rewards{});
        EXPECT_EQ(views.coefs, HeadCoefs{});
    }
}

struct LevelsCase {
    std::string_view name;
    std::string_view text;
    std::vector<Level> expected;  // empty: the view fails (or the table is empty)
};

// Entries keep the file's order, duplicates included: level 5 appears twice and nothing is sorted.
// One bad entry empties the whole table, so [[2, 100], [3]] does not keep level 2. XP may use all
// 64 bits, but a level of 2147483648 is one too many for 32.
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

// A failed view and a table that is really empty look the same here, since both give no levels.
TEST_P(LevelTable, ReadsEntriesOrFailsWhole) {
    const LevelsCase& c = GetParam();
    support::TempFolder data;
    data.write(weapons::BALANCE_FILE, c.text);
    EXPECT_EQ(load_view<ProgressionBalance>(data.path()).levels, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTable, testing::ValuesIn(levels_cases),
                         support::CaseName{});

// The largest price, to which results too big for the type are held.
constexpr std::int64_t max_price = std::numeric_limits<std::int64_t>::max();

// The expected price lists the amount, the level and whether it is in gems.
struct PriceCase {
    std::string_view name;
    std::string_view weapon_id;
    Economy economy;  // stored under "61"
    std::map<std::string, std::vector<float>> prices;
    ItemPrice expected;
};

// Grade and currency form the name of the list, so L with gems reads "LG". The level is held to 1
// to 65, then to the list's length: 70 becomes 65 and takes the last of two prices, 20. The factor
// comes before rounding to fives: 123 x 1.3 = 159.9 gives 160, and 12.5 gives 15. The least price
// is 5, also for infinity times zero, which is not a number. Without a list or an entry the result
// is 500 coins at level 1, even if the entry asked for gems.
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

TEST_P(ItemPriceRule, PricesOneWeapon) {
    const PriceCase& c = GetParam();
    Balance balance;
    balance.prices = c.prices;
    // The entry is stored under the bare number, so Weapon61 and 61 both find it and Weapon7 does
    // not.
    balance.economy["61"] = c.economy;
    EXPECT_EQ(item_price(balance, c.weapon_id), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Prices, ItemPriceRule, testing::ValuesIn(price_cases),
                         support::CaseName{});

// The lookup drops the prefix first, so an entry under the full id is passed over. Had it been
// found, the price would be 25 and not the default.
TEST(ItemPrice, EconomyKeyedByFullIdIsNeverFound) {
    Balance balance;
    balance.prices["RC"] = {25};
    balance.economy["Weapon61"] = Economy{};
    EXPECT_EQ(item_price(balance, "Weapon61"), ItemPrice{});
}

// Only the first value of each list counts. XP falls back to 20 and coins to 4 separately, so an
// empty XP list still keeps the 7 coins. A negative value is passed on as it is, and other modes
// have no influence.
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

// 5000000000 does not fit in 32 bits. The missing coin list gives the default of 4, and the empty
// Arena entry does not make the view fail.
TEST(RewardsView, ReadsSixtyFourBitLists) {
    support::TempFolder data;
    data.write(weapons::BALANCE_FILE, R"({"rewards": {"TeamFight": {"XP": [5000000000, 2]}, "Arena": {}}})");
    const Rewards rewards = load_view<Rewards>(data.path());
    EXPECT_EQ(team_fight_reward(rewards), (Reward{5000000000, 4}));
}

}  // namespace
}  // namespace balance
