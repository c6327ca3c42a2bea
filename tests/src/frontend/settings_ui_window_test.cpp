/*
 * Checks the settings window at two depths. Table tests call the pure helpers that step a choice,
 * turn a slider position into a value and label, or pick the first tab. The other tests build a
 * SettingsApp, click or slide its nodes by path, and follow the change to the Settings resource,
 * the shown text, the audio sink or camera that uses it, and settings.json. Results of click are
 * read straight after it, while slide takes effect in the frame() that follows. A slider works in
 * positions from 0 to 1, whatever unit its setting has.
 */
#include <gtest/gtest.h>

#include "frontend/settings_ui_options.hpp"
#include "shell/engine.hpp"
#include "src/frontend/settings_app.hpp"
#include "shell/sound_volume.hpp"

namespace settings_ui {
namespace {

using settings::AntiAliasing;
using testing::SettingsApp;

// One step through the frame rates; 0 stands for no limit and step is +1 or -1.
struct FpsStep {
    std::uint32_t from;
    int step;
    std::uint32_t to;
};

// The choices form a ring in which 0 sits between 360 and 30, so stepping up from 360 gives 0 and
// stepping down from 0 gives 360. A rate that is not one of the choices steps as if it were 0: 75
// goes to 30 or 360, not to its nearest neighbour.
TEST(SettingsChoosers, TheFrameRateCyclesAtBothEnds) {
    const FpsStep cases[] = {{0, 1, 30}, {0, -1, 360}, {360, 1, 0}, {360, -1, 240}, {75, 1, 30}, {75, -1, 360}, {144, 1, 165}};
    for (const auto& c : cases) EXPECT_EQ(step_fps_limit(c.from, c.step), c.to) << c.from << " " << c.step;
    EXPECT_EQ(fps_label(0), "Unlimited");
    EXPECT_EQ(fps_label(144), "FPS 144");
}

struct AaStep {
    AntiAliasing from;
    int step;
    AntiAliasing to;
};

// Off and Taa are the two ends of this ring. The inner steps pin the neighbours as well: Msaa
// follows Off and Smaa comes before Taa, so reordering the choices breaks the test.
TEST(SettingsChoosers, AntiAliasingCyclesAtBothEnds) {
    const AaStep cases[] = {{AntiAliasing::Off, -1, AntiAliasing::Taa},
                            {AntiAliasing::Off, 1, AntiAliasing::Msaa},
                            {AntiAliasing::Taa, 1, AntiAliasing::Off},
                            {AntiAliasing::Taa, -1, AntiAliasing::Smaa}};
    // The enum is cast so that a failure message has a number to print.
    for (const auto& c : cases)
        EXPECT_EQ(step_anti_aliasing(c.from, c.step), c.to) << static_cast<int>(c.from) << " " << c.step;
    EXPECT_EQ(anti_aliasing_label(AntiAliasing::Fxaa), "FXAA");
}

// Here v is the slider's position, not the setting's own value: position 1.0 of the field of view
// reads "90.0".
struct SliderCase {
    std::string_view path;
    float v;
    std::string label;
};

// Volumes and sensitivity show their position as a whole percentage, so 0.25 reads "25". The field
// of view maps 0 to 60 degrees and 1 to 90, shown with one decimal.
TEST(SettingsSliders, EachSliderSetsItsValueAndShowsItsLabel) {
    const SliderCase cases[] = {{"SettingsPanel/Window/Panels/TabSetting/MusicCont/Slider", 0.5f, "50"},
                                {"SettingsPanel/Window/Panels/TabSetting/SoundFXCont/Slider", 0.25f, "25"},
                                {"SettingsPanel/Window/Panels/TabSetting/FirstPerson_settings/Slider", 1.0f, "100"},
                                {"SettingsPanel/Window/Panels/TabSetting/FOV/Slider", 1.0f, "90.0"},
                                {"SettingsPanel/Window/Panels/TabSetting/FOV/Slider", 0.0f, "60.0"}};
    for (const auto& c : cases) {
        const auto slider = slider_for_path(c.path);
        ASSERT_TRUE(slider) << c.path;
        EXPECT_EQ(slider_label(*slider, c.v), c.label) << c.path;
    }
    // All three sliders are applied to the same Settings before anything is compared, so one that
    // wrote into another's field would show up. Music and sensitivity store the position itself,
    // while the field of view stores degrees.
    settings::Settings values;
    apply_slider(values, SliderValue::Fov, 1.0f);
    apply_slider(values, SliderValue::Music, 0.5f);
    apply_slider(values, SliderValue::Sensitivity, 0.75f);
    EXPECT_EQ(values.fov, 90.0f);
    EXPECT_EQ(values.music, 0.5f);
    EXPECT_EQ(values.sensitivity, 0.75f);
    // The path must lead to a known slider; ending in "Slider" is not enough, and the result is
    // then empty.
    EXPECT_FALSE(slider_for_path("SettingsPanel/Window/Other/Slider"));
}

// The name has to match exactly, case included: "tabrebind" falls back to the general tab. So does
// "TabControls", although the tab row has a node of that name.
TEST(SettingsTabs, TheTabVariableOpensOneOfTheFourTabsElseTheGeneralTab) {
    const std::pair<std::optional<std::string>, std::string_view> cases[] = {
        {std::nullopt, "TabSetting"},       {"TabRebind", "TabRebind"},   {"TabGraphics", "TabGraphics"},
        {"TabMultimedia", "TabMultimedia"}, {"TabControls", "TabSetting"}, {"tabrebind", "TabSetting"},
        {"", "TabSetting"}};
    for (const auto& [value, tab] : cases) EXPECT_EQ(first_tab(value), tab) << value.value_or("unset");
}

TEST(SettingsTabs, TheWindowOpensAtTheTabTheVariableNames) {
    SettingsUiOptions options;
    options.tab = "TabGraphics";
    SettingsApp app(options);
    EXPECT_TRUE(app.shown(app.node("Panels/TabGraphics")));
    EXPECT_FALSE(app.shown(app.node("Panels/TabSetting")));
    EXPECT_FALSE(app.shown(app.node("Panels/TabRebind")));
    // Despite the "(OFF)" in its name, this background is shown on the open tab and hidden on the
    // others.
    EXPECT_TRUE(app.shown(app.node("TabsTable/TabGraphics/SelectedBG (OFF)")));
    EXPECT_FALSE(app.shown(app.node("TabsTable/TabSetting/SelectedBG (OFF)")));
    EXPECT_FALSE(app.shown(app.node("TabsTable/TabControls")));
    EXPECT_EQ(app.screen().offset_overrides.at(app.node("TabsTable/TabRebind")), glm::vec2(376.0f, 0.0f));

    // Opening a tab must also close the one before it, so both panels are checked.
    app.click("TabsTable/TabRebind");
    EXPECT_TRUE(app.shown(app.node("Panels/TabRebind")));
    EXPECT_FALSE(app.shown(app.node("Panels/TabGraphics")));
}

// The name of the first node decides. A screen without nodes has no root to read and must be
// refused rather than indexed.
TEST(SettingsWindow, BothRootNamesAreSettingsScreens) {
    for (std::string_view root : {"SettingsPanel", "SettingsWindow"}) {
        ngui::NguiScreen screen;
        screen.nodes.push_back(ngui::NodeDef{});
        screen.nodes[0].name = std::string(root);
        EXPECT_TRUE(is_settings_screen(screen)) << root;
    }
    ngui::NguiScreen other;
    other.nodes.push_back(ngui::NodeDef{});
    other.nodes[0].name = "UI Root (2D)";
    EXPECT_FALSE(is_settings_screen(other));
    EXPECT_FALSE(is_settings_screen(ngui::NguiScreen{}));
}

// The values are handed over before the window is built, so this covers the initial fill without
// any click. A field of view of 75 puts its slider at (75 - 60) / (90 - 60) = 0.5.
TEST(SettingsWindow, TheBuildShowsTheValuesAndHidesTheOnlineOptions) {
    settings::Settings values;
    values.fps_limit = 144;
    values.anti_aliasing = AntiAliasing::Fxaa;
    values.bloom = false;
    values.fov = 75.0f;
    values.music = 0.3f;
    SettingsApp app({}, values);
    EXPECT_EQ(app.text(app.node("ToggleGroup_FPS/MusicName_Label")), "FPS 144");
    EXPECT_EQ(app.text(app.node("ToggleGroup_AntiAlising/MusicName_Label")), "FXAA");
    EXPECT_FALSE(app.shown(app.node("ChatCont")));
    EXPECT_FALSE(app.shown(app.node("ToggleGroup_FPS/Classic")));
    // An option that is off keeps its box and loses just the check mark inside it.
    EXPECT_TRUE(app.screen().active_overrides.at(app.node("Toggle_Bloom/CheckBox")));
    EXPECT_FALSE(app.screen().active_overrides.at(app.node("Toggle_Bloom/CheckBox/check")));
    EXPECT_EQ(app.text(app.node("FOV/Amound_Label")), "75.0");
    EXPECT_FLOAT_EQ(app.screen().slider_values.at(app.node("FOV/Slider")), 0.5f);
    EXPECT_EQ(app.text(app.node("MusicCont/Amound_Label")), "30");
    EXPECT_FLOAT_EQ(app.screen().slider_values.at(app.node("MusicCont/Slider")), 0.3f);
    // The ambient occlusion toggle is a copy of the aberration toggle below it.
    const auto occlusion = app.node("GraphicsRight/Toggle_AmbientOcclusion");
    // The copy keeps the names of its children, which is why its label is still found under the
    // aberration name.
    EXPECT_EQ(app.text(app.node("Toggle_AmbientOcclusion/AberrationCheckBox_Label")), "Ambient Occlusion");
    EXPECT_EQ(app.screen().offset_overrides.at(occlusion), glm::vec2(0.0f, -100.0f));
}

TEST(SettingsToggles, AToggleFlipsItsFlagAndSavesSettingsJson) {
    SettingsApp app;
    // Bloom has to start on, or the click below would not be seen to turn it off.
    ASSERT_TRUE(app.values().bloom);
    app.click("Toggle_Bloom/CheckBox");
    EXPECT_FALSE(app.values().bloom);
    EXPECT_FALSE(app.shown(app.node("Toggle_Bloom/CheckBox/check")));
    const auto saved = app.user.read("settings.json");
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("\"bloom\": false"), std::string::npos) << *saved;
}

// Switching off leaves the stored level alone: the second click brings back the default 0.8.
// SFX_VOLUME lives outside the app's world, so it is read after a click has set it.
TEST(SettingsToggles, SoundEffectsOffSilenceTheEffectVolume) {
    SettingsApp app;
    app.click("SoundFXCont/CheckBox");
    EXPECT_FALSE(app.values().sfx_on);
    EXPECT_EQ(sound::SFX_VOLUME.load(), 0.0f);
    app.click("SoundFXCont/CheckBox");
    EXPECT_EQ(sound::SFX_VOLUME.load(), 0.8f);
}

// Muting acts on the sink and not on the setting: values().music stays 0.8 while the sink is at 0,
// and that is what the second click restores from.
TEST(SettingsAudio, MusicOffMutesTheMusicAndOnRestoresItsVolume) {
    SettingsApp app;
    const auto music = app.world().spawn(menu::LobbyMusic{}, audio::AudioSink{});
    app.click("MusicCont/CheckBox");
    EXPECT_EQ(app.world().component<audio::AudioSink>(music).volume, 0.0f);
    EXPECT_EQ(app.values().music, 0.8f);
    app.click("MusicCont/CheckBox");
    EXPECT_EQ(app.world().component<audio::AudioSink>(music).volume, 0.8f);
}

TEST(SettingsAudio, VolumesAboveOneAreClamped) {
    settings::Settings values;
    values.sfx = 3.0f;
    values.music = 3.0f;
    SettingsApp app({}, values);
    const auto music = app.world().spawn(menu::LobbyMusic{}, audio::AudioSink{});
    // The music entity is spawned after the app was built, so a frame has to run before its sink
    // has the volume.
    app.frame();
    EXPECT_EQ(sound::SFX_VOLUME.load(), 1.0f);
    EXPECT_EQ(app.world().component<audio::AudioSink>(music).volume, 1.0f);
}

// A frame in which a slider moves puts the save off. Moving the second slider in the next frame
// keeps the file unwritten, and the first frame without movement writes both values together.
TEST(SettingsSliders, ADragSetsTheValueAtOnceAndSavesWhenItRests) {
    SettingsApp app;
    const auto camera = app.world().spawn(camera::PlayerCamera{});
    const auto fov = app.node("FOV/Slider");
    app.slide(fov, 1.0f);
    app.frame();
    EXPECT_EQ(app.values().fov, 90.0f);
    EXPECT_EQ(app.text(app.node("FOV/Amound_Label")), "90.0");
    EXPECT_FALSE(app.user.read("settings.json")) << "saved while the drag goes on";
    app.slide(app.node("FirstPerson_settings/Slider"), 1.0f);
    app.frame();
    EXPECT_FLOAT_EQ(app.world().component<camera::PlayerCamera>(camera).sensitivity, 0.0045f);
    app.frame();
    const auto saved = app.user.read("settings.json");
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("\"fov\": 90"), std::string::npos) << *saved;
    EXPECT_NE(saved->find("\"sensitivity\": 1"), std::string::npos) << *saved;
}

// Frames 0 to 28 leave no file, and frame 29, the thirtieth, writes it with that frame's position,
// 0.01 * 29 = 0.29. The expected text depends on SLIDER_SAVE_FRAMES being 30.
TEST(SettingsSliders, ALongDragStillSavesEveryThirtyFrames) {
    SettingsApp app;
    const auto music = app.node("MusicCont/Slider");
    for (std::uint32_t i = 0; i < settings::SLIDER_SAVE_FRAMES; ++i) {
        EXPECT_FALSE(app.user.read("settings.json")) << i;
        app.slide(music, 0.01f * static_cast<float>(i));
        app.frame();
    }
    const auto saved = app.user.read("settings.json");
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("\"music\": 0.29"), std::string::npos) << *saved;
}

// Starting from 75, which is not a choice, the next arrow lands on 30. The file is read after both
// clicks, so it must hold both changes; it spells the mode "Taa" where the label says "TAA".
TEST(SettingsCycles, TheArrowsStepTheFrameRateAndAntiAliasingAndSave) {
    settings::Settings values;
    values.fps_limit = 75;
    values.anti_aliasing = AntiAliasing::Off;
    SettingsApp app({}, values);
    app.click("ToggleGroup_FPS/NextAudioButton");
    EXPECT_EQ(app.values().fps_limit, 30u);
    EXPECT_EQ(app.text(app.node("ToggleGroup_FPS/MusicName_Label")), "FPS 30");
    app.click("ToggleGroup_AntiAlising/PrevAudioButton");
    EXPECT_EQ(app.values().anti_aliasing, AntiAliasing::Taa);
    EXPECT_EQ(app.text(app.node("ToggleGroup_AntiAlising/MusicName_Label")), "TAA");
    const auto saved = app.user.read("settings.json");
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("\"anti_aliasing\": \"Taa\""), std::string::npos) << *saved;
    EXPECT_NE(saved->find("\"fps_limit\": 30"), std::string::npos) << *saved;
}

}  // namespace
}  // namespace settings_ui
