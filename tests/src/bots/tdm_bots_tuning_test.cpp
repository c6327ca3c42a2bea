/*
 * Checks how the bots' tuning is read from a JSON file: each test writes a text into a temporary
 * folder, loads it and compares the resulting records with the defaults. Values left out are
 * filled in one by one, whereas a file that cannot be read as a whole falls back to the defaults
 * entirely.
 */
#include <string_view>

#include <gtest/gtest.h>

#include "bots/tdm_bots.hpp"
#include "support/case_name.hpp"
#include "support/temp_folder.hpp"

namespace tdm_bots {
namespace {

struct TuningFile : testing::Test {
    support::TempFolder data;
    Tuning load(std::string_view text) {
        data.write(TUNING_FILE, text);
        return load_bot_tuning(data.path());
    }
};

TEST_F(TuningFile, AnEmptyObjectGivesEveryDefault) {
    const Tuning t = load("{}");
    const auto& c = t.AIBotController;
    const auto& d = t.AIBotTargetDetector;
    const auto& m = t.PlayerBotMovement;
    // Values and defaults are paired by position, so both lists must keep the same order and
    // length; a failure names the index.
    const float values[] = {c.rotationSpeedMin,      c.rotationSpeedMax,   c.dodgingTime,
                            c.dodgingSpeed,          c.maxMoveDistance,    d.timeBetweenLOSChecks,
                            d.effectiveFov,          d.maxDistToNoticeTarget, d.aroundDistToTarget,
                            d.distanceToLoseAwarness, m.jumpNeededDeltaHeight, m.jumpWhenPossibleChance,
                            m.jumpSpeed};
    const float defaults[] = {3, 9, 0.7f, 5, 10, 0.5f, 70, 20, 4, 20, 0.5f, 30, 5};
    for (std::size_t i = 0; i < std::size(defaults); ++i) EXPECT_FLOAT_EQ(values[i], defaults[i]) << "value " << i;
}

TEST_F(TuningFile, AMissingFileGivesTheDefaults) {
    EXPECT_EQ(load_bot_tuning(data.path() / "nowhere"), DEFAULT_TUNING);
}

struct BadFile {
    std::string_view name;
    std::string_view text;
};

class BrokenTuning : public TuningFile, public testing::WithParamInterface<BadFile> {};

TEST_P(BrokenTuning, GivesAllDefaultsNotOnlyTheBadValue) {
    EXPECT_EQ(load(GetParam().text), DEFAULT_TUNING);
}

// The first text holds a valid rotationSpeedMin of 4 beside the bad jumpSpeed. Getting 3 back
// shows that good values from a broken file are not kept.
const BadFile bad_files[] = {
    {"jump_speed_as_text", R"({"AIBotController": {"rotationSpeedMin": 4}, "PlayerBotMovement": {"jumpSpeed": "fast"}})"},
    {"a_key_twice", R"({"AIBotTargetDetector": {"effectiveFov": 45, "effectiveFov": 50}})"},
    {"not_json", "{"},
    {"an_array_at_the_top_of_the_wrong_shape", "[1, 2]"},
};
INSTANTIATE_TEST_SUITE_P(Files, BrokenTuning, testing::ValuesIn(bad_files), support::CaseName{});

struct FovCase {
    std::string_view name;
    std::string_view written;
    float effective;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class EffectiveFov : public TuningFile, public testing::WithParamInterface<FovCase> {};

TEST_P(EffectiveFov, TakesPositiveValuesAsTheyStand) {
    const auto text = std::string(R"({"AIBotTargetDetector": {"effectiveFov": )") + std::string(GetParam().written) + "}}";
    EXPECT_FLOAT_EQ(load(text).AIBotTargetDetector.effectiveFov, GetParam().effective);
}

// Zero and negative angles are replaced by the default of 70. Positive ones have no lower limit,
// so 0.001 stays.
const FovCase fov_cases[] = {
    {"negative", "-10", 70}, {"zero", "0", 70}, {"whole", "45", 45}, {"tiny", "0.001", 0.001f},
};
INSTANTIATE_TEST_SUITE_P(Values, EffectiveFov, testing::ValuesIn(fov_cases), support::CaseName{});

TEST_F(TuningFile, OnlyTheMaximumTurningSpeedGivesTheRangeFromTheDefaultMinimum) {
    const Tuning t = load(R"({"AIBotController": {"rotationSpeedMax": 12}})");
    EXPECT_FLOAT_EQ(t.AIBotController.rotationSpeedMin, 3);
    EXPECT_FLOAT_EQ(t.AIBotController.rotationSpeedMax, 12);
}

// The array fills the fields in their order. Its 0 for the jump chance is replaced by the default
// of 30, while its neighbours 0.8 and 7 stand, so the replacement works per value.
TEST_F(TuningFile, ARecordMayBeAnArrayOfItsValuesInOrder) {
    const Tuning t = load(R"({"PlayerBotMovement": [0.8, 0, 7]})");
    EXPECT_FLOAT_EQ(t.PlayerBotMovement.jumpNeededDeltaHeight, 0.8f);
    EXPECT_FLOAT_EQ(t.PlayerBotMovement.jumpWhenPossibleChance, 30);
    EXPECT_FLOAT_EQ(t.PlayerBotMovement.jumpSpeed, 7);
}

}  // namespace
}  // namespace tdm_bots
