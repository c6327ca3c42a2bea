/*
 * Feeds one launch variable at a time through the player's option rows and compares the whole
 * PlayerOptions that comes back with an expected one. Comparing the whole struct also catches a
 * value that lands in the wrong field. A case pairs a variable and its text with the expected
 * options, and one parameterised test runs both the angle and the number lists. Bad angle text
 * gives the defaults, while a bad spawn or camera list can still be remembered as given.
 */
#include "player/player_options.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

#include "support/case_name.hpp"
#include "support/launch_rows.hpp"

namespace player {
namespace {

TEST(PlayerOptionRows, AreWellFormedAndDefaultsReadAsDefaults) {
    support::expect_rows_well_formed(launch_option_rows());
    support::expect_shown_defaults_read_as_defaults(launch_option_rows());
}

using ValueCase = support::ValueCase<PlayerOptions>;
// Gives a default PlayerOptions after the lambda has edited it, so a case states just the fields
// its text should change.
constexpr auto with = &support::with<PlayerOptions>;
const PlayerOptions defaults{};

class PlayerOption : public testing::TestWithParam<ValueCase> {};

TEST_P(PlayerOption, ReadsOrFallsBack) {
    EXPECT_EQ(support::read_only(launch_option_rows(), GetParam().variable, GetParam().value), GetParam().expected);
}

// Refused text must leave the options as if the variable were unset. A plus sign and an exponent
// are accepted, so +1.5e1 reads as 15. 1e39 is beyond the largest float, about 3.4e38, so it falls
// back like nan and inf. A leading space is refused here, although the spawn list trims its
// pieces.
INSTANTIATE_TEST_SUITE_P(
    Angle, PlayerOption,
    testing::Values(ValueCase{"degrees", "TRWK_YAW", "90", with([](PlayerOptions& o) { o.yaw_degrees = 90; })},
                    ValueCase{"signs", "TRWK_PITCH", "-30", with([](PlayerOptions& o) { o.pitch_degrees = -30; })},
                    ValueCase{"plus_and_exponent", "TRWK_YAW", "+1.5e1", with([](PlayerOptions& o) { o.yaw_degrees = 15; })},
                    ValueCase{"trailing_point", "TRWK_YAW", "5.", with([](PlayerOptions& o) { o.yaw_degrees = 5; })},
                    ValueCase{"nan", "TRWK_YAW", "nan", defaults},
                    ValueCase{"inf", "TRWK_YAW", "inf", defaults},
                    ValueCase{"minus_infinity", "TRWK_PITCH", "-Infinity", defaults},
                    ValueCase{"too_large", "TRWK_PITCH", "1e39", defaults},
                    ValueCase{"text", "TRWK_YAW", "east", defaults},
                    ValueCase{"empty", "TRWK_YAW", "", defaults},
                    ValueCase{"not_trimmed", "TRWK_YAW", " 90", defaults},
                    ValueCase{"double_sign", "TRWK_YAW", "--90", defaults}),
    support::CaseName{});

// A malformed list still counts as given: set turns true and the numbers keep their default.
PlayerOptions spawn_given_only() {
    return with([](PlayerOptions& o) { o.spawn.set = true; });
}

// A list is taken whole or not at all: 1,2 and 1,2,3,4 both miss the three numbers of a spawn, and
// one nan among six spoils a camera. Bytes that are not valid text are treated more strictly:
// camera_invalid_text expects untouched defaults, with not even set turned on.
INSTANTIATE_TEST_SUITE_P(
    Numbers, PlayerOption,
    testing::Values(ValueCase{"spawn_trimmed", "TRWK_SPAWN", " 1 , 2 ,3 ", with([](PlayerOptions& o) {
                                  o.spawn = {true, std::array{1.0f, 2.0f, 3.0f}};
                              })},
                    ValueCase{"spawn_two", "TRWK_SPAWN", "1,2", spawn_given_only()},
                    ValueCase{"spawn_four", "TRWK_SPAWN", "1,2,3,4", spawn_given_only()},
                    ValueCase{"spawn_empty_piece", "TRWK_SPAWN", "1,,3", spawn_given_only()},
                    ValueCase{"spawn_text", "TRWK_SPAWN", "a,b,c", spawn_given_only()},
                    ValueCase{"spawn_empty", "TRWK_SPAWN", "", spawn_given_only()},
                    ValueCase{"spawn_nan", "TRWK_SPAWN", "nan,0,0", spawn_given_only()},
                    ValueCase{"spawn_inf", "TRWK_SPAWN", "0,inf,0", spawn_given_only()},
                    ValueCase{"spawn_too_large", "TRWK_SPAWN", "0,0,-1e39", spawn_given_only()},
                    ValueCase{"camera", "TRWK_CAM", "0, 10, 0, 0, 0, -10", with([](PlayerOptions& o) {
                                  o.camera = {true, std::array{0.0f, 10.0f, 0.0f, 0.0f, 0.0f, -10.0f}};
                              })},
                    ValueCase{"camera_five", "TRWK_CAM", "1,2,3,4,5", with([](PlayerOptions& o) { o.camera.set = true; })},
                    ValueCase{"camera_seven", "TRWK_CAM", "1,2,3,4,5,6,7", with([](PlayerOptions& o) { o.camera.set = true; })},
                    ValueCase{"camera_nan", "TRWK_CAM", "0,0,0,nan,0,0", with([](PlayerOptions& o) { o.camera.set = true; })},
                    ValueCase{"camera_invalid_text", "TRWK_CAM", "0,0,0,0,0,\xff", defaults}),
    support::CaseName{});

}  // namespace
}  // namespace player
