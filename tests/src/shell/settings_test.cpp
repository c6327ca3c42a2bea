/*
 * Pins down how settings.json is read and written: a file is taken whole or replaced by the
 * defaults, TRWK_GFX is laid over the result, and a save has one exact text. The load and save
 * calls take no path, so each test creates its UserFolder first and both sides then work on the
 * same folder. Expected values are whole Settings objects, so a field that changes by accident
 * fails a test as well. The last tests cover a corrupt file and a save that cannot be written.
 */
#include "shell/engine.hpp"
#include "shell/settings.hpp"

#include <gtest/gtest.h>

#include "shell/launch_options.hpp"

#include "support/case_name.hpp"
#include "support/env_guard.hpp"
#include "support/log_capture.hpp"
#include "support/user_folder.hpp"

namespace {

using settings::AntiAliasing;
using settings::Settings;
using support::EnvGuard;
using support::UserFolder;

// Starts from the defaults, so a case names only the fields that differ. The parameter is a plain
// function pointer, so the lambdas passed in cannot capture anything.
Settings with(void (*change)(Settings&)) {
    Settings s;
    change(s);
    return s;
}

struct ReadCase {
    const char* name;
    std::string_view file;
    Settings expected;
};

class SettingsRead : public testing::TestWithParam<ReadCase> {};

// Passing nullopt means no graphics override, so the result comes from the file alone.
TEST_P(SettingsRead, GivesTheFileOrAllDefaults) {
    UserFolder user;
    user.write("settings.json", GetParam().file);
    EXPECT_EQ(settings::load_settings(std::nullopt), GetParam().expected);
}

// Many of the bad files also hold a valid music of 0.1, which differs from the default of 0.8. A
// reader that kept the good keys and dropped only the bad one would therefore not equal
// Settings{}. The limit 4294967295 is the largest 32-bit value and is read, while one more spoils
// the whole file. Unknown keys are the exception and are skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRead,
    testing::Values(
        ReadCase{"empty_file", "", Settings{}},
        ReadCase{"empty_object", "{}", Settings{}},
        ReadCase{"fov_only", R"({"fov": 90})", with([](Settings& s) { s.fov = 90.0f; })},
        ReadCase{"fov_as_text", R"({"music": 0.1, "fov": "90"})", Settings{}},
        ReadCase{"fxaa_as_unit_object", R"({"anti_aliasing": {"Fxaa": null}})",
                 with([](Settings& s) { s.anti_aliasing = AntiAliasing::Fxaa; })},
        ReadCase{"lower_case_variant", R"({"music": 0.1, "anti_aliasing": "smaa"})", Settings{}},
        ReadCase{"fps_limit_negative", R"({"music": 0.1, "fps_limit": -1})", Settings{}},
        ReadCase{"fps_limit_fraction", R"({"music": 0.1, "fps_limit": 60.5})", Settings{}},
        ReadCase{"fps_limit_max", R"({"fps_limit": 4294967295})", with([](Settings& s) { s.fps_limit = 4294967295u; })},
        ReadCase{"fps_limit_too_big", R"({"music": 0.1, "fps_limit": 4294967296})", Settings{}},
        ReadCase{"bool_as_number", R"({"music": 0.1, "vsync": 1})", Settings{}},
        ReadCase{"key_twice", R"({"music": 0.1, "music": 0.2})", Settings{}},
        ReadCase{"not_an_object", R"([0.1, 0.2])", Settings{}},
        ReadCase{"unknown_key_ignored", R"({"brightness": 3, "vsync": false})",
                 with([](Settings& s) { s.vsync = false; })},
        ReadCase{"integer_float", R"({"sfx": 1, "sensitivity": -2.5e-1})", with([](Settings& s) {
                     // A whole number is fine for a float field, although the number 1 is refused
                     // for a bool above.
                     s.sfx = 1.0f;
                     // The negative value comes through as written, so reading does not clamp it
                     // to a range.
                     s.sensitivity = -0.25f;
                 })}),
    support::CaseName{});

// Nothing is written to the folder, which sets this apart from the case of a file that exists but
// is empty.
TEST(Settings, MissingFileGivesDefaults) {
    UserFolder user;
    EXPECT_EQ(settings::load_settings(std::nullopt), Settings{});
}

struct GfxCase {
    const char* name;
    std::string_view gfx;
    Settings expected;
};

class GfxOverride : public testing::TestWithParam<GfxCase> {};

// The file turns motion blur on and the other effects off, so both directions show.
TEST_P(GfxOverride, ForcesTheGraphicsSwitches) {
    UserFolder user;
    // The two literals join into one JSON object. from_file() repeats these values by hand, so a
    // change here has to be made there too.
    user.write("settings.json",
               R"({"bloom": false, "motion_blur": true, "chromatic_aberration": false, "ambient_occlusion": false,)"
               R"( "anti_aliasing": "Taa"})");
    // The variable reaches load_settings only through read_launch_options, so it must be set
    // before that call.
    EnvGuard gfx("TRWK_GFX", GetParam().gfx);
    EXPECT_EQ(settings::load_settings(launch::read_launch_options().gfx), GetParam().expected);
}

// What the file in ForcesTheGraphicsSwitches gives without an override; the fields it does not
// mention stay at their defaults.
Settings from_file() {
    Settings s;
    s.bloom = false;
    s.motion_blur = true;
    s.chromatic_aberration = false;
    s.ambient_occlusion = false;
    s.anti_aliasing = AntiAliasing::Taa;
    return s;
}

// The lambdas are called on the spot, so each case stores a finished Settings. Only the exact
// lower-case words count: "ON" and a byte that is not valid UTF-8 both leave the file's values as
// they are.
INSTANTIATE_TEST_SUITE_P(Cases, GfxOverride,
                         testing::Values(GfxCase{"on", "on",
                                                 [] {
                                                     Settings s = from_file();
                                                     // Motion blur is missing from this line because the
                                                     // file has already turned it on.
                                                     s.bloom = s.chromatic_aberration = s.ambient_occlusion = true;
                                                     s.anti_aliasing = AntiAliasing::Smaa;
                                                     return s;
                                                 }()},
                                         GfxCase{"off", "off",
                                                 [] {
                                                     Settings s = from_file();
                                                     // The other three effects are already off in the
                                                     // file, so motion blur is the only switch that has
                                                     // to change.
                                                     s.motion_blur = false;
                                                     // The word off still selects Msaa, not
                                                     // AntiAliasing::Off.
                                                     s.anti_aliasing = AntiAliasing::Msaa;
                                                     return s;
                                                 }()},
                                         GfxCase{"other_text", "ON", from_file()},
                                         GfxCase{"invalid_text", "\xff", from_file()}),
                         support::CaseName{});

// Fixes the key order, the two-space indent and the lack of a final line break. Eleven of the
// values are defaults, so changing a default breaks this test too. The 0.8 shows that floats are
// written in short form, not with the extra digits of the nearest binary value.
TEST(Settings, WrittenFormIsExact) {
    UserFolder user;
    Settings s;
    s.fov = 92.5f;
    s.anti_aliasing = AntiAliasing::Fxaa;
    s.fps_limit = 144;
    settings::save_settings(s);
    EXPECT_EQ(user.read("settings.json"), "{\n"
                                          "  \"music\": 0.8,\n"
                                          "  \"sfx\": 0.8,\n"
                                          "  \"sensitivity\": 0.5,\n"
                                          "  \"fov\": 92.5,\n"
                                          "  \"invert_y\": false,\n"
                                          "  \"music_on\": true,\n"
                                          "  \"sfx_on\": true,\n"
                                          "  \"bloom\": true,\n"
                                          "  \"motion_blur\": false,\n"
                                          "  \"chromatic_aberration\": true,\n"
                                          "  \"ambient_occlusion\": true,\n"
                                          "  \"anti_aliasing\": \"Fxaa\",\n"
                                          "  \"vsync\": true,\n"
                                          "  \"fps_limit\": 144\n"
                                          "}");
}

// 0.1, 0.3 and 1.7 have no exact binary form, so this holds only if the written digits are enough
// to read back the very same float. The frame limit does the same for the top of the 32-bit range.
TEST(Settings, SaveThenLoadRoundTrips) {
    UserFolder user;
    Settings s;
    s.music = 0.1f;
    s.sfx = 0.3f;
    s.sensitivity = 1.7f;
    s.invert_y = true;
    s.music_on = false;
    s.vsync = false;
    s.anti_aliasing = AntiAliasing::Off;
    s.fps_limit = 4294967295u;
    settings::save_settings(s);
    EXPECT_EQ(settings::load_settings(std::nullopt), s);
}

// The load itself puts the unreadable text into settings.json.bad, before any save. The save then
// writes a fresh settings.json, and the .bad file still holds the old text afterwards.
TEST(Settings, CorruptFileIsKeptAsBadUntilTheFirstSave) {
    UserFolder user;
    user.write("settings.json", R"({"fov": "wide"})");
    EXPECT_EQ(settings::load_settings(std::nullopt), Settings{});
    EXPECT_EQ(user.read("settings.json.bad"), R"({"fov": "wide"})");
    settings::save_settings(Settings{});
    // Compares with json::write instead of a literal, since WrittenFormIsExact already fixes the
    // layout.
    EXPECT_EQ(user.read("settings.json"), json::write(Settings{}));
    EXPECT_EQ(user.read("settings.json.bad"), R"({"fov": "wide"})");
}

TEST(Settings, FailedSaveWarnsWithThePath) {
    UserFolder user;
    const auto blocked = user.block_saves();
    // Created after the folder is blocked and just before the save, so the single line counted
    // below belongs to the save.
    support::LogCapture warnings(spdlog::level::warn);
    settings::save_settings(Settings{});
    const auto lines = warnings.lines();
    // The checks below read lines[0], which would be out of range if nothing had been logged.
    ASSERT_EQ(lines.size(), 1u);
    const std::string prefix = "warning could not save settings to " + (blocked / "settings.json").string() + ": ";
    EXPECT_TRUE(lines[0].starts_with(prefix)) << lines[0];
    // Some reason must follow the colon. Its wording is left open because it can differ between
    // systems.
    EXPECT_GT(lines[0].size(), prefix.size());
}

}  // namespace
