/*
 * Checks how a match's score is merged into the best scores per map and how these survive in their
 * JSON file. Merging is tested on a map in memory first, then through record_best_score, which
 * loads the file, merges and saves. A UserFolder stands in for the player's folder and has to
 * exist before anything is loaded or saved.
 */
#include "hud/best_scores.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/user_folder.hpp"

namespace results {
namespace {

// score is what the match gave on "arena", best what the merge returns, and after the whole map
// once merged.
struct MergeCase {
    std::string_view name;
    BestScores stored;
    std::int32_t score;
    std::int32_t best;
    BestScores after;
};

// A missing entry counts as 0, so a score of -5 returns 0 and stores it. A stored negative is
// compared as it is: -1 replaces the smallest int32.
const MergeCase merge_cases[] = {
    {"higher_stored_kept", {{"arena", 900}}, 300, 900, {{"arena", 900}}},
    {"equal_score", {{"arena", 300}}, 300, 300, {{"arena", 300}}},
    {"higher_score_stored", {{"arena", 100}, {"lobby", 7}}, 300, 300, {{"arena", 300}, {"lobby", 7}}},
    {"new_map_added", {{"lobby", 7}}, 40, 40, {{"arena", 40}, {"lobby", 7}}},
    {"missing_entry_counts_as_zero", {}, -5, 0, {{"arena", 0}}},
    {"negative_stored_below_score", {{"arena", std::numeric_limits<std::int32_t>::min()}}, -1, -1, {{"arena", -1}}},
};

class MergeBestScore : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeBestScore, KeepsTheLarger) {
    const MergeCase& c = GetParam();
    // The merge edits its argument, and the shared case must stay unchanged.
    BestScores scores = c.stored;
    EXPECT_EQ(merge_best_score(scores, "arena", c.score), c.best);
    EXPECT_EQ(scores, c.after);
}

INSTANTIATE_TEST_SUITE_P(Scores, MergeBestScore, testing::ValuesIn(merge_cases),
                         support::CaseName{});

struct FileCase {
    std::string_view name;
    std::optional<std::string_view> text;  // none: no file yet
    std::string_view written;              // after a score of 50 on "arena"
    bool kept_as_bad;
};

// One bad value condemns the whole file: with "arena" at 1.5, the valid "lobby" entry is dropped
// too and saving starts from an empty map. 2147483647 still fits, 2147483648 does not.
const FileCase file_cases[] = {
    {"missing_starts_empty", std::nullopt, "{\n  \"arena\": 50\n}", false},
    {"other_maps_stay", R"({"lobby": 7, "arena": 20, "arena": 10})", "{\n  \"arena\": 50,\n  \"lobby\": 7\n}", false},
    {"higher_stored_kept", R"({"arena": 2147483647})", "{\n  \"arena\": 2147483647\n}", false},
    {"fraction_is_corrupt", R"({"lobby": 7, "arena": 1.5})", "{\n  \"arena\": 50\n}", true},
    {"beyond_32_bits_is_corrupt", R"({"lobby": 2147483648})", "{\n  \"arena\": 50\n}", true},
    {"array_is_corrupt", "[1, 2]", "{\n  \"arena\": 50\n}", true},
    {"broken_json_is_corrupt", R"({"lobby": 7)", "{\n  \"arena\": 50\n}", true},
};

class RecordBestScore : public testing::TestWithParam<FileCase> {};

TEST_P(RecordBestScore, MergesIntoTheFile) {
    const FileCase& c = GetParam();
    support::UserFolder home;
    if (c.text) home.write(BEST_SCORES_FILE, *c.text);
    record_best_score("arena", 50);
    EXPECT_EQ(home.read(BEST_SCORES_FILE), c.written);
    // The corrupt text must be kept unchanged beside the new file; for readable or absent files no
    // such copy may appear.
    EXPECT_EQ(home.read("best_scores.json.bad"), c.kept_as_bad ? std::optional<std::string>(*c.text) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Files, RecordBestScore, testing::ValuesIn(file_cases),
                         support::CaseName{});

TEST(BestScores, EmptyMapIsWrittenAsBraces) {
    support::UserFolder home;
    save_best_scores({});
    EXPECT_EQ(home.read(BEST_SCORES_FILE), "{}");
}

// Quotes and non-ASCII letters in a map name have to survive escaping and parsing, as does a
// negative score.
TEST(BestScores, SaveThenLoadGivesTheSameScores) {
    support::UserFolder home;
    const BestScores scores{{"arena \"2\"", -3}, {"\u00e9t\u00e9", 1234567}};
    save_best_scores(scores);
    EXPECT_EQ(load_best_scores(), scores);
}

// The player still gets the best score when the disk refuses it. The message is checked in two
// pieces because the folder between them differs from run to run.
TEST(BestScores, FailedSaveLogsAWarningAndStillGivesTheBest) {
    support::UserFolder home;
    home.block_saves();
    support::LogCapture log;
    EXPECT_EQ(record_best_score("arena", 50), 50);
    EXPECT_NE(log.text().find("warning could not save best scores to "), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("best_scores.json: "), std::string::npos) << log.text();
}

}  // namespace
}  // namespace results
