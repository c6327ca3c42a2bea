/*
 * Checks how player progress is read from and written to progress.json, and how gained XP is
 * turned into levels with the table in balance.json. The two files live in separate temporary
 * places: UserFolder for the progress, TempFolder for the game data. add_xp loads the progress,
 * adds the gain, pays for as many levels as the table allows and saves, so the tests read the
 * result back with load_progress. Tables of cases cover malformed files and the limits of the
 * integer types.
 */
#include "shell/engine.hpp"
#include "shell/progress.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "shell/balance.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"
#include "support/user_folder.hpp"

namespace progress {
namespace {

constexpr std::int64_t xp_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t xp_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int32_t level_max = std::numeric_limits<std::int32_t>::max();

// XP is the cost of reaching level L from the one before, not a running total: going from 1 to 3
// costs 100 + 150 = 250.
constexpr std::string_view two_levels = R"({"levels": [{"L": 2, "XP": 100}, {"L": 3, "XP": 150}]})";

std::string progress_text(const Progress& p) { return json::write(p); }

// kept_as_bad tells whether the unreadable text must be found again in progress.json.bad.
struct LoadCase {
    std::string_view name;
    std::string_view text;
    Progress expected;
    bool kept_as_bad;
};

// A missing key takes its default, level 1 or xp 0, and odd but representable values such as level
// 0 are kept. A value of the wrong type, one out of range or a repeated key rejects the whole
// file: in xp_as_fraction the valid level 4 is lost too.
const LoadCase load_cases[] = {
    {"both_keys", R"({"level": 4, "xp": 5000000000})", {4, 5000000000}, false},
    {"only_xp", R"({"xp": 70})", {1, 70}, false},
    {"only_level", R"({"level": 3})", {3, 0}, false},
    {"level_zero_kept", R"({"level": 0, "xp": -5})", {0, -5}, false},
    {"as_array", "[6, 12]", {6, 12}, false},
    {"xp_as_fraction", R"({"level": 4, "xp": 1.5})", {1, 0}, true},
    {"level_beyond_32_bits", R"({"level": 2147483648})", {1, 0}, true},
    {"level_twice", R"({"level": 2, "level": 3})", {1, 0}, true},
    {"not_an_object", R"("level 3")", {1, 0}, true},
};

class LoadProgress : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadProgress, ReadsOrFallsBack) {
    const LoadCase& c = GetParam();
    support::UserFolder home;
    home.write(PROGRESS_FILE, c.text);
    EXPECT_EQ(load_progress(), c.expected);
    // For accepted files the expected value is nullopt, so no .bad file may appear.
    EXPECT_EQ(home.read("progress.json.bad"), c.kept_as_bad ? std::optional<std::string>(c.text) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadProgress, testing::ValuesIn(load_cases),
                         support::CaseName{});

TEST(Progress, MissingFileIsLevelOne) {
    support::UserFolder home;
    EXPECT_EQ(load_progress(), (Progress{1, 0}));
}

// The level is the current one, while need is the cost of the level after it.
struct NextCase {
    std::string_view name;
    std::optional<std::string_view> balance;  // none: no balance.json
    std::int32_t level;
    std::optional<std::int64_t> need;
};

// Level 2 looks up entry 3 and gets 150; with two entries for 3 the earlier one, 7, is taken. One
// incomplete entry makes the whole table unusable, even for level 2. At the highest level, adding
// one would wrap to -2147483648, which this table contains; the lookup must give nothing instead.
const NextCase next_cases[] = {
    {"found", two_levels, 2, 150},
    {"first_entry_counts", R"({"levels": [[3, 7], [2, 100], [3, 9]]})", 2, 7},
    {"past_the_table", two_levels, 3, std::nullopt},
    {"below_the_table", two_levels, -1, std::nullopt},
    {"no_file", std::nullopt, 1, std::nullopt},
    {"unreadable_table", R"({"levels": [[2, 100], [3]]})", 1, std::nullopt},
    {"highest_level_has_no_next", R"({"levels": [[-2147483648, 5]]})", level_max, std::nullopt},
};

class NextLevel : public testing::TestWithParam<NextCase> {};

TEST_P(NextLevel, LooksUpTheNeedOfLevelPlusOne) {
    const NextCase& c = GetParam();
    support::TempFolder data;
    if (c.balance) data.write(balance::BALANCE_FILE, *c.balance);
    EXPECT_EQ(xp_to_next_level(data.path(), c.level), c.need);
}

INSTANTIATE_TEST_SUITE_P(Table, NextLevel, testing::ValuesIn(next_cases),
                         support::CaseName{});

struct GainCase {
    std::string_view name;
    std::string_view balance;
    std::optional<Progress> before;  // none: no progress.json yet
    std::int64_t gained;
    Progress after;
    bool levelled_up;
};

// The first row: 40 + 250 = 290, minus 100 for level 2 and 150 for level 3, leaves 40. Reaching
// the need exactly is enough, so a need of 0 is passed even with no gain. Without a next entry the
// XP just accumulates. Sums stop at the 64-bit limits, also when subtracting a negative need would
// exceed them.
const GainCase gain_cases[] = {
    {"several_levels", two_levels, Progress{1, 40}, 250, {3, 40}, true},
    {"below_the_need", two_levels, Progress{1, 40}, 50, {1, 90}, false},
    {"exactly_the_need", two_levels, Progress{1, 40}, 60, {2, 0}, true},
    {"at_the_highest_level", two_levels, Progress{3, 10}, 1000, {3, 1010}, false},
    {"zero_need_passed_at_once", R"({"levels": [[2, 0], [3, 0], [4, 10]]})", Progress{1, 0}, 0, {3, 0}, true},
    {"no_file_starts_at_one", two_levels, std::nullopt, 120, {2, 20}, true},
    {"negative_gain_keeps_the_level", two_levels, Progress{2, 10}, -50, {2, -40}, false},
    {"unreadable_table_no_level_up", R"({"levels": [[2, 100.5]]})", Progress{1, 40}, 250, {1, 290}, false},
    {"saturates_at_the_top", "{}", Progress{1, xp_max - 5}, 100, {1, xp_max}, false},
    {"saturates_at_the_bottom", "{}", Progress{1, xp_min + 5}, -100, {1, xp_min}, false},
    {"negative_need_saturates", R"({"levels": [[2, -9223372036854775808]]})", Progress{1, 5}, 0, {2, xp_max}, true},
    {"stops_at_the_highest_level_number",
     R"({"levels": [[2147483647, 0], [-2147483648, 0]]})",
     Progress{level_max - 1, 0},
     1,
     {level_max, 1},
     true},
};

class AddXp : public testing::TestWithParam<GainCase> {};

TEST_P(AddXp, RaisesLevelsAndSaves) {
    const GainCase& c = GetParam();
    support::UserFolder home;
    support::TempFolder data;
    data.write(balance::BALANCE_FILE, c.balance);
    if (c.before) home.write(PROGRESS_FILE, progress_text(*c.before));
    EXPECT_EQ(add_xp(data.path(), c.gained), c.levelled_up);
    // Reading back from disk checks the saved file, not just the return value.
    EXPECT_EQ(load_progress(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Gains, AddXp, testing::ValuesIn(gain_cases),
                         support::CaseName{});

// The input has no level, so it counts as 1, but the saved file names both keys. The text is
// indented by two spaces and has no newline at the end.
TEST(AddXp, WritesTheFileExactly) {
    support::UserFolder home;
    support::TempFolder data;
    data.write(balance::BALANCE_FILE, two_levels);
    home.write(PROGRESS_FILE, R"({"xp": 40})");
    ASSERT_TRUE(add_xp(data.path(), 250));
    EXPECT_EQ(home.read(PROGRESS_FILE), "{\n  \"level\": 3,\n  \"xp\": 40\n}");
}

// No balance.json is written, so 30 XP cannot raise the level. The unreadable file counts as level
// 1 with 0 XP, and the gain is added to that.
TEST(AddXp, BadFileIsKeptAsideAndReplaced) {
    support::UserFolder home;
    support::TempFolder data;
    home.write(PROGRESS_FILE, R"({"level": "three"})");
    EXPECT_FALSE(add_xp(data.path(), 30));
    EXPECT_EQ(home.read("progress.json.bad"), R"({"level": "three"})");
    EXPECT_EQ(load_progress(), (Progress{1, 30}));
}

TEST(AddXp, FailedSaveLogsAWarningAndStillReportsTheLevelUp) {
    support::UserFolder home;
    support::TempFolder data;
    data.write(balance::BALANCE_FILE, two_levels);
    // Blocked before add_xp, so the level is computed in memory (0 + 100 reaches level 2) and only
    // the save fails.
    home.block_saves();
    support::LogCapture log;
    EXPECT_TRUE(add_xp(data.path(), 100));
    // The path between the two fragments depends on the machine, so the message is checked in two
    // parts.
    EXPECT_NE(log.text().find("warning could not save progress to "), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("progress.json: "), std::string::npos) << log.text();
}

}  // namespace
}  // namespace progress
