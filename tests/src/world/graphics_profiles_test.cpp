// maps/postprocess.json as the profile table, and which profile a map gets.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "shell/engine.hpp"
#include "shell/json_table.hpp"
#include "support/case_name.hpp"
#include "support/demo_text.hpp"
#include "support/temp_folder.hpp"
#include "world/graphics.hpp"
#include "world/map.hpp"

namespace graphics {
namespace {

// The profiles are empty because the choice looks at the names alone. A name given twice would end
// as one entry.
Profiles named(const std::vector<std::string_view>& names) {
    Profiles profiles;
    for (const std::string_view name : names) profiles[std::string(name)] = Profile{};
    return profiles;
}

struct ChoiceCase {
    std::string_view name;
    std::vector<std::string_view> profiles;
    std::string_view map;
    std::string_view chosen;  // empty: none
};

class ProfileChoice : public testing::TestWithParam<ChoiceCase> {};

// The addresses are compared, not the contents: the result must point into the table passed in.
// The table therefore has to outlive the pointer, and a missing profile is null.
TEST_P(ProfileChoice, PicksByMapName) {
    const Profiles profiles = named(GetParam().profiles);
    const Profile* chosen = choose_profile(profiles, GetParam().map);
    if (GetParam().chosen.empty()) {
        EXPECT_EQ(chosen, nullptr);
        return;
    }
    EXPECT_EQ(chosen, &profiles.at(std::string(GetParam().chosen)));
}

// A map name that starts with exactly "lobby" takes Menu_Custom, even ahead of a profile called
// "lobby". Otherwise the name is matched ignoring the case of ASCII letters, then DefaultGraphics
// is tried with its exact spelling, and then there is none. "Lobby" fails the prefix test because
// of its capital but still matches "LOBBY". In the non-ASCII row the two letters differ in their
// second UTF-8 byte, which is not folded.
INSTANTIATE_TEST_SUITE_P(
    Graphics, ProfileChoice,
    testing::Values(
        ChoiceCase{"LobbyUsesTheMenuProfile", {"Menu_Custom", "lobby", "DefaultGraphics"}, "lobby", "Menu_Custom"},
        ChoiceCase{"LobbyVariantsUseTheMenuProfile", {"Menu_Custom", "DefaultGraphics"}, "lobby_night", "Menu_Custom"},
        ChoiceCase{"CapitalLobbyIsMatchedIgnoringCase", {"Menu_Custom", "LOBBY", "DefaultGraphics"}, "Lobby", "LOBBY"},
        ChoiceCase{"CapitalLobbyIsNoMenu", {"Menu_Custom", "DefaultGraphics"}, "Lobby", "DefaultGraphics"},
        ChoiceCase{"ShortPrefixIsNoMenu", {"Menu_Custom", "DefaultGraphics"}, "lobb", "DefaultGraphics"},
        ChoiceCase{"MenuWithoutItsProfileFallsBack", {"DefaultGraphics"}, "lobby", "DefaultGraphics"},
        ChoiceCase{"ArenaMatchesUpperCaseName", {"ARENA", "DefaultGraphics"}, "arena", "ARENA"},
        ChoiceCase{"OnlyAsciiLettersFoldCase", {"\xc3\x84rena", "DefaultGraphics"}, "\xc3\xa4rena", "DefaultGraphics"},
        ChoiceCase{"UnknownMapFallsBack", {"ARENA", "DefaultGraphics"}, "desert", "DefaultGraphics"},
        ChoiceCase{"FallbackNameIsExact", {"ARENA", "defaultgraphics"}, "desert", ""},
        ChoiceCase{"NoMatchAndNoFallbackIsNone", {"ARENA"}, "desert", ""}),
    support::CaseName{});

// The key being present is what turns an effect on. A flag that is left out counts as true, and a
// single false flag turns the effect off whatever the other says.
TEST(EffectOn, NeedsTheKeyAndNoFalseFlag) {
    EXPECT_FALSE(effect_on(std::nullopt));
    EXPECT_TRUE(effect_on(Effect{}));
    EXPECT_TRUE(effect_on(Effect{.enabled = true, .active = true}));
    EXPECT_FALSE(effect_on(Effect{.enabled = true, .active = false}));
    EXPECT_FALSE(effect_on(Effect{.enabled = false}));
}

// Tolerated input: null reads as unset, for a field as for a whole effect, and unknown keys are
// skipped in effects and in profiles. Contrast this with the repeated keys inside a profile or an
// effect, which reject the file.
TEST(ProfileRecords, ReadAsTheExporterWritesThem) {
    const auto profiles = json::read_text<Profiles>(R"({
        "A": {"Bloom": {"enabled": true, "intensity": 2, "threshold": null, "unknown": [1]},
              "MotionBlur": {"shutterAngle": 180.5, "sampleCount": 6}, "LensDistortion": null, "Extra": 1},
        "B": {"ColorGrading": {"hueShift": 30}},
        "B": {"ColorGrading": [null, false, null, null, null, 12]}
    })");
    ASSERT_TRUE(profiles) << profiles.error();
    const Profile& a = profiles->at("A");
    ASSERT_TRUE(a.bloom);
    EXPECT_EQ(a.bloom->enabled, true);
    EXPECT_EQ(a.bloom->active, std::nullopt);
    EXPECT_EQ(a.bloom->intensity, 2.0f);
    EXPECT_EQ(a.bloom->threshold, std::nullopt);
    ASSERT_TRUE(a.motion_blur);
    EXPECT_EQ(a.motion_blur->shutter_angle, 180.5f);
    EXPECT_EQ(a.motion_blur->sample_count, 6u);
    EXPECT_FALSE(a.lens_distortion);
    EXPECT_FALSE(a.ambient_occlusion);
    // The later profile of a name replaces the earlier; the array form gives fields in order.
    const Profile& b = profiles->at("B");
    ASSERT_TRUE(b.color_grading);
    // The first "B" had a hue shift of 30. Finding it unset shows that the later profile replaces
    // the earlier one as a whole and is not merged into it.
    EXPECT_EQ(b.color_grading->hue_shift, std::nullopt);
    // In the array form the position decides the field: false stands second and is active, 12
    // stands sixth and is temperature, and the nulls leave their fields unset.
    EXPECT_EQ(b.color_grading->active, false);
    EXPECT_EQ(b.color_grading->temperature, 12.0f);
}

struct BadCase {
    std::string_view name;
    std::string_view text;
};

class BadProfiles : public testing::TestWithParam<BadCase> {};

// One fault anywhere gives an error instead of a table holding the parts that could be read.
TEST_P(BadProfiles, RejectTheWholeFile) { EXPECT_FALSE(json::read_text<Profiles>(GetParam().text)); }

// Types are not converted: a flag must be a boolean, a number must not be text, and a sample count
// must be a whole number that is not negative. Repeated keys fail at both the effect and the field
// level.
INSTANTIATE_TEST_SUITE_P(
    Graphics, BadProfiles,
    testing::Values(BadCase{"KeyTwiceInAnEffect", R"({"A": {"Bloom": {"intensity": 1, "intensity": 2}}})"},
                    BadCase{"EffectTwiceInAProfile", R"({"A": {"Bloom": {}, "Bloom": {}}})"},
                    BadCase{"FractionalSampleCount", R"({"A": {"MotionBlur": {"sampleCount": 1.5}}})"},
                    BadCase{"NegativeSampleCount", R"({"A": {"MotionBlur": {"sampleCount": -1}}})"},
                    BadCase{"FlagAsNumber", R"({"A": {"Bloom": {"enabled": 1}}})"},
                    BadCase{"NumberAsText", R"({"A": {"Bloom": {"intensity": "2"}}})"},
                    BadCase{"NotAnObject", R"([{"Bloom": {}}])"}),
    support::CaseName{});

class ProfileTable : public testing::Test {
protected:
    // Every read below is the first since an export change, so it reads this test's folder.
    const Profiles& read() {
        json_table::export_changed();
        return postprocess_profiles(data_.path());
    }
    support::TempFolder data_;
};

TEST_F(ProfileTable, ReadsTheDataDirectorysFile) {
    data_.write("maps/postprocess.json", R"({"DefaultGraphics": {"Bloom": {"intensity": 1}}})");
    const Profiles& profiles = read();
    // The size is asserted first, so the lookup below runs on a table known to have one entry.
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_TRUE(profiles.at("DefaultGraphics").bloom);
}

// A missing file is an ordinary case and gives an empty table.
TEST_F(ProfileTable, IsEmptyWithoutTheFile) { EXPECT_TRUE(read().empty()); }

// Three braces are opened and one is closed. The bloom object is complete by itself, but nothing
// of the broken file is kept.
TEST_F(ProfileTable, IsEmptyForABrokenFile) {
    data_.write("maps/postprocess.json", R"({"DefaultGraphics": {"Bloom": {"intensity": 1})");
    EXPECT_TRUE(read().empty());
}

TEST_F(ProfileTable, IsReadOnceUntilTheExportChanges) {
    data_.write("maps/postprocess.json", R"({"A": {}})");
    EXPECT_EQ(read().size(), 1u);
    data_.write("maps/postprocess.json", R"({"A": {}, "B": {}})");
    // This calls the table directly, since read() would first announce an export change. The old
    // single entry must still be returned although the file now holds two.
    EXPECT_EQ(postprocess_profiles(data_.path()).size(), 1u);
    EXPECT_EQ(read().size(), 2u);
}

// Neutral means equal to the grading of an effect with nothing set. Exact comparison works because
// both sides come from the same conversion. Of the three tonal sections only the midtones are
// compared.
bool neutral(const render::ColorGrading& grading) {
    const auto plain = color_grading_from({});
    return grading.exposure == plain.exposure && grading.temperature == plain.temperature && grading.hue == plain.hue &&
           grading.midtones.saturation == plain.midtones.saturation && grading.midtones.contrast == plain.midtones.contrast;
}

// What is checked is the demo profile together with the default settings, so either of them may be
// what keeps an effect off.
TEST(DemoProfiles, LeaveTheArenasColoursAsTheyAreWithDefaultSettings) {
    const auto profiles = json::read_text<Profiles>(support::demo_text("maps/postprocess.json"));
    ASSERT_TRUE(profiles) << profiles.error();
    const Profile* arena = choose_profile(*profiles, "arena");
    ASSERT_EQ(arena, &profiles->at("Arena"));
    // Both flags are true, as for a lone camera, so no effect is absent merely because of the
    // camera's rank.
    const CameraEffects effects = camera_effects(*arena, settings::Settings{}, {true, true});
    EXPECT_FALSE(effects.ambient_occlusion || effects.motion_blur || effects.bloom || effects.chromatic_aberration ||
                 effects.lens_distortion);
    EXPECT_TRUE(neutral(effects.color_grading));
    EXPECT_EQ(choose_profile(*profiles, "lobby"), &profiles->at("Menu_Custom"));
    EXPECT_EQ(choose_profile(*profiles, "nowhere"), &profiles->at("DefaultGraphics"));
}

TEST(DemoProfiles, GiveTheGalleryGradingDistortionAndMotionBlur) {
    const auto profiles = json::read_text<Profiles>(support::demo_text("maps/postprocess.json"));
    ASSERT_TRUE(profiles) << profiles.error();
    const Profile* gallery = choose_profile(*profiles, "gallery");
    ASSERT_EQ(gallery, &profiles->at("gallery"));
    // Motion blur is switched on explicitly and does not rest on its default. The lens distortion
    // has no switch, so this test also needs the default settings to leave bloom or chromatic
    // aberration on.
    settings::Settings s;
    s.motion_blur = true;
    const CameraEffects effects = camera_effects(*gallery, s, {true, true});
    EXPECT_TRUE(effects.lens_distortion && effects.motion_blur);
    EXPECT_FALSE(neutral(effects.color_grading));
    const auto info = map::parse_map_info(support::demo_text("maps/gallery/info.json"));
    ASSERT_TRUE(info) << info.error();
    // The spawn point must be the first marker in the gallery's info file, so reordering the
    // markers there breaks this test.
    EXPECT_EQ(info->markers.at(0).name, "PlayerSpawnPoint");
}

}  // namespace
}  // namespace graphics
