/*
 * Compares the live settings with those of the frame before and decides whether settings.json is
 * written now, held back during a slider drag, or left alone.
 */
#include "shell/settings_save.hpp"

#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace settings {

void save_changed_settings(ecs::Res<Settings> settings, ecs::ResMut<SettingsSave> save, ecs::Res<app::FrameCount> frame,
                           ecs::Local<DragSave> drag) {
    const bool changed = save.read().seen != *settings;
    if (changed) save->seen = *settings;
    if (save.read().slider_moved_in == frame->value) {
        drag->due = true;
        // Counted before the test: frames 1 to 29 of a drag return here and frame 30 saves.
        if (++drag->since < SLIDER_SAVE_FRAMES) return;
    } else if (!changed && !drag->due) {
        return;
    }
    save_settings(*settings);
    *drag = DragSave{};
}

void insert_settings_save(app::App& app) { app.insert_resource(SettingsSave{app.world().resource<Settings>()}); }

void add_settings_save(app::App& app) {
    app.add_systems(app::Update, ecs::configure(ecs::sys<save_changed_settings>).after(ecs::sys<scene::run_scene_update>));
}

}  // namespace settings
