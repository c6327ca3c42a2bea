#pragma once
// settings.json follows the Settings resource: whoever changes Settings (the settings window, in
// the lobby or in a match) only edits the resource, and one system outside the scenes writes the
// file after the scene's frame. A slider drag's saves are coalesced: it saves once the drag rests
// for a frame and at least every SLIDER_SAVE_FRAMES frames while it goes on, so the last value is
// always written; any other change saves in its own frame. One atomic save (file and folder synced)
// costs about 1-3 ms here, more than a frame should spend (bench_settings).
#include <cstdint>
#include <optional>

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"
#include "shell/settings.hpp"

namespace settings {

inline constexpr std::uint32_t SLIDER_SAVE_FRAMES = 30;

// What the save compares with: the values the last frame ended with (at first the loaded ones),
// and the frame in which a settings slider last moved, which the window notes.
struct SettingsSave {
    Settings seen;
    std::optional<std::uint32_t> slider_moved_in;
};

struct DragSave {
    bool due = false;          // a drag's values are not written yet
    std::uint32_t since = 0;   // frames of the drag since its last save
};

// Saves settings.json when Settings differ from the frame before, by the rule above.
void save_changed_settings(ecs::Res<Settings> settings, ecs::ResMut<SettingsSave> save,
                           ecs::Res<app::FrameCount> frame, ecs::Local<DragSave> drag);

// SettingsSave from the app's Settings, which must be there.
void insert_settings_save(app::App& app);
// The save, in the engine's Update after the scene's, so it serves every scene.
void add_settings_save(app::App& app);

inline constexpr modules::Module module{
    .name = "settings", .add_resources = insert_settings_save, .add_systems = add_settings_save};

}  // namespace settings
