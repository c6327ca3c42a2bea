// The four views of weapons/balance.json side by side: each reader names only its own keys, so a
// bad value costs only the view that names it. Here because combat is the lowest library that
// sees all four (its own weapons::HeadCoefs and the shell's armory, progression and rewards).
#include <gtest/gtest.h>

#include "combat/weapon_sheets.hpp"
#include "shell/balance.hpp"
#include "support/case_name.hpp"
#include "support/temp_folder.hpp"

namespace balance {
namespace {

using weapons::HeadCoefs;

// A file where every view has something to read; each case spoils one key of it.
constexpr std::string_view good_prices = R"("prices": {"RC": [100, 123]})";
// Grade and currency are left out here, so good_views expects R and Coins, the values an entry has
// when its keys are absent.
constexpr std::string_view good_economy = R"("economy": {"61": {"L": 2, "PC": 1.3}})";
// Levels may be written as an object or as a pair; the two forms here read as {2, 100} and {3,
// 150}.
constexpr std::string_view good_levels = R"("levels": [{"L": 2, "XP": 100}, [3, 150]])";
constexpr std::string_view good_rewards = R"("rewards": {"TeamFight": {"XP": [30], "C": [9]}})";
// One piece holding two top-level keys, so a case that replaces it removes head_default as well.
constexpr std::string_view good_head = R"("head": {"3": 2.0}, "head_default": 1.5)";

// Each argument is a bare "key": value piece without outer braces or a trailing comma; an empty
// one would leave two commas in a row and break the syntax. The "other" key, with its nested null,
// is there to be ignored by all four views.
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

Views read_views(const std::filesystem::path& data_dir) {
    // Each view loads the file on its own, which lets one fail while the rest succeed. The order
    // must follow the members of Views.
    return {load_view<Balance>(data_dir), load_view<ProgressionBalance>(data_dir), load_view<Rewards>(data_dir),
            load_view<HeadCoefs>(data_dir)};
}

// What the good pieces must read as. The empty braces that end Balance and HeadCoefs stand for
// parts the good file does not fill.
const Views good_views{
    Balance{{{"RC", {100.0f, 123.0f}}}, {{"61", Economy{2, PriceGrade::R, 1.3f, Currency::Coins}}}, {}},
    ProgressionBalance{{{2, 100}, {3, 150}}},
    Rewards{{{"TeamFight", ModeReward{{30}, {9}}}}},
    HeadCoefs{{{"3", 2.0f}}, 1.5f, {}},
};

TEST(BalanceViews, AGoodFileFeedsEveryView) {
    support::TempFolder data;
    data.write(BALANCE_FILE, file_with(good_prices, good_economy, good_levels, good_rewards, good_head));
    const Views views = read_views(data.path());
    EXPECT_EQ(views.armory, good_views.armory);
    EXPECT_EQ(views.progression, good_views.progression);
    EXPECT_EQ(views.rewards, good_views.rewards);
    EXPECT_EQ(views.coefs, good_views.coefs);
}

// Scoped, so that Spoiled::Rewards does not clash with the Rewards type used beside it.
enum class Spoiled { Armory, Progression, Rewards, Coefs };

// text owns its string because file_with returns a temporary, which a view would outlive.
struct SpoilCase {
    std::string_view name;
    Spoiled view;
    std::string text;
};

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

// Codes are strict about how they are written: 3.0 is refused for a grade although its value is
// whole, and "1" in quotes is refused for a currency.
const SpoilCase code_spoil_cases[] = {
    {"fraction_in_grade", Spoiled::Armory,
     file_with(good_prices, R"("economy": {"61": {"G": 3.0}})", good_levels, good_rewards, good_head)},
    {"text_in_currency", Spoiled::Armory,
     file_with(good_prices, R"("economy": {"61": {"BC": "1"}})", good_levels, good_rewards, good_head)},
};

class BalanceSpoiledView : public testing::TestWithParam<SpoilCase> {};

// The fallback covers the whole view, not just the bad key: a level of 2.5 in the economy also
// costs the armory its good RC prices, while the other three views still equal good_views.
TEST_P(BalanceSpoiledView, OnlyTheViewNamingTheKeyFallsBack) {
    const SpoilCase& c = GetParam();
    support::TempFolder data;
    data.write(BALANCE_FILE, c.text);
    const Views views = read_views(data.path());
    EXPECT_EQ(views.armory, c.view == Spoiled::Armory ? Balance{} : good_views.armory);
    EXPECT_EQ(views.progression, c.view == Spoiled::Progression ? ProgressionBalance{} : good_views.progression);
    EXPECT_EQ(views.rewards, c.view == Spoiled::Rewards ? Rewards{} : good_views.rewards);
    EXPECT_EQ(views.coefs, c.view == Spoiled::Coefs ? HeadCoefs{} : good_views.coefs);
}

INSTANTIATE_TEST_SUITE_P(Views, BalanceSpoiledView, testing::ValuesIn(spoil_cases),
                         support::CaseName{});
// A second table run through the same test; its prefix must differ from Views, since GoogleTest
// needs unique instantiation names within a suite.
INSTANTIATE_TEST_SUITE_P(Codes, BalanceSpoiledView, testing::ValuesIn(code_spoil_cases),
                         support::CaseName{});

// The first round adds a comma after the closing brace, which makes the whole document invalid, so
// the intact pieces inside it count for nothing. The second round writes no file at all, and both
// must end in the same defaults.
TEST(BalanceViews, SyntaxErrorOrMissingFileGivesEveryDefault) {
    for (const bool write_broken : {true, false}) {
        // Created inside the loop, so the round without a file does not use the folder that held
        // the broken one.
        support::TempFolder data;
        if (write_broken)
            data.write(BALANCE_FILE,
                       file_with(good_prices, good_economy, good_levels, good_rewards, good_head) + ",");
        const Views views = read_views(data.path());
        EXPECT_EQ(views.armory, Balance{});
        EXPECT_EQ(views.progression, ProgressionBalance{});
        EXPECT_EQ(views.rewards, Rewards{});
        EXPECT_EQ(views.coefs, HeadCoefs{});
    }
}

}  // namespace
}  // namespace balance
