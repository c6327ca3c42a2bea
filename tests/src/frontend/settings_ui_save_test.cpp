// The settings window only edits Settings: settings.json is written by the one save system and
// every reader takes the new value from the resource. A frame's save is seen by the file being
// there after the frame (it is removed again), so each save is counted.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "shell/engine.hpp"
#include "src/frontend/settings_app.hpp"

namespace settings_ui {
namespace {

using testing::SettingsApp;

struct SaveCase {
    const char* name;
    int frames;
    // What the player does before the given frame (0 is the first).
    std::function<void(SettingsApp&, int)> act;
    std::vector<int> saves;  // the frames that write settings.json
    std::function<void(SettingsApp&)> check;
};

constexpr int DRAG_FRAMES = 35;

// The frames at which settings.json was written.
std::vector<int> saves_over(SettingsApp& app, const SaveCase& c) {
    std::vector<int> saves;
    for (int frame = 0; frame < c.frames; ++frame) {
        c.act(app, frame);
        app.frame();
        if (!std::filesystem::exists(app.user.file("settings.json"))) continue;
        saves.push_back(frame);
        std::filesystem::remove(app.user.file("settings.json"));
    }
    return saves;
}

TEST(SettingsSaves, EachKindOfChangeSavesByItsRuleAndReachesItsReaders) {
    const auto sfx_music_camera = [](SettingsApp& app) {
        app.world().spawn(menu::LobbyMusic{}, audio::AudioSink{});
        app.world().spawn(camera::PlayerCamera{});
    };
    const SaveCase cases[] = {
        {"no change", 10, [](SettingsApp&, int) {}, {}, [](SettingsApp& app) { EXPECT_EQ(app.values(), settings::Settings{}); }},
        {"toggle: saved in its frame", 10,
         [](SettingsApp& app, int frame) {
             if (frame == 3) app.send_click(app.node("SoundFXCont/CheckBox"));
         },
         {3},
         [](SettingsApp& app) {
             EXPECT_FALSE(app.values().sfx_on);
             EXPECT_EQ(sound::SFX_VOLUME.load(), 0.0f);
         }},
        {"cycle: saved in its frame", 10,
         [](SettingsApp& app, int frame) {
             if (frame == 2) app.send_click(app.node("ToggleGroup_FPS/NextAudioButton"));
         },
         {2}, [](SettingsApp& app) { EXPECT_EQ(app.values().fps_limit, 30u); }},
        {"music drag: every 30 frames while it moves, then once it rests", DRAG_FRAMES + 5,
         [](SettingsApp& app, int frame) {
             if (frame < DRAG_FRAMES) app.slide(app.node("MusicCont/Slider"), 0.01f * static_cast<float>(frame));
         },
         {29, DRAG_FRAMES},
         [](SettingsApp& app) {
             EXPECT_FLOAT_EQ(app.values().music, 0.34f);
             for (auto [sink] : app.world().query<const audio::AudioSink&, ecs::With<menu::LobbyMusic>>())
                 EXPECT_FLOAT_EQ(sink.volume, 0.34f);
         }},
        {"sensitivity drag of two frames", 6,
         [](SettingsApp& app, int frame) {
             if (frame == 1 || frame == 2) app.slide(app.node("FirstPerson_settings/Slider"), frame == 1 ? 0.5f : 1.0f);
         },
         {3},
         [](SettingsApp& app) {
             for (auto [camera] : app.world().query<const camera::PlayerCamera&>())
                 EXPECT_FLOAT_EQ(camera.sensitivity, 0.0045f);
         }},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsApp app;
        sfx_music_camera(app);
        EXPECT_EQ(saves_over(app, c), c.saves);
        c.check(app);
    }
}

TEST(SettingsSaves, TheLastValueOfADragIsWhatTheFileHolds) {
    SettingsApp app;
    const auto fov = app.node("FOV/Slider");
    for (int i = 0; i <= 10; ++i) {
        app.slide(fov, 0.1f * static_cast<float>(i));
        app.frame();
    }
    app.frame();
    const auto saved = app.user.read("settings.json");
    ASSERT_TRUE(saved);
    const auto read = json::read_text<settings::Settings>(*saved);
    ASSERT_TRUE(read) << *saved;
    EXPECT_EQ(*read, app.values());
    EXPECT_FLOAT_EQ(read->fov, 90.0f);
}

}  // namespace
}  // namespace settings_ui
