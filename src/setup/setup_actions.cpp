/*
 * Drives the import screen: systems turn button presses, dropped folders and an automatic run into
 * calls that start work on the shared ImportJob, and read its progress back as status snapshots. A
 * press or a drop is ignored while a search or an import is going on. On entry the screen either
 * offers an update or starts a search. Once an import has finished well, the data loaded from the
 * export is refreshed once.
 */
#include "engine/core/log.hpp"
#include "setup/game_update.hpp"
#include "setup/import_screen.hpp"
#include "setup/setup_options.hpp"
#include "shell/engine.hpp"
#include "shell/json_table.hpp"
#include "shell/scene.hpp"
#include "shell/sound.hpp"

namespace setup {
namespace {

// Found, Updated and Finished are not busy: in those the screen waits for the player, so presses
// and drops count.
bool busy(const ImportStatus& status) {
    return std::holds_alternative<Searching>(status) || std::holds_alternative<Running>(status);
}

// Decides on the snapshot its caller took, so the check for busy and the choice of folder rest on
// the same status.
void act(Action action, const ImportStatus& status, const ImportJob& job, const ExporterFolder& exporter,
         const FolderDialog& dialog) {
    switch (action) {
        case Action::Import:
            // Only Found and Updated carry a folder to import from; in any other status the press
            // does nothing.
            if (const auto* found = std::get_if<Found>(&status)) return start_import(job, exporter.path, found->folder);
            if (const auto* updated = std::get_if<Updated>(&status)) return start_import(job, exporter.path, updated->folder);
            return;
        case Action::Play:
            if (const auto* updated = std::get_if<Updated>(&status)) (void)dismiss_update(exporter.path, updated->folder);  // failing only means it is offered again
            return scene::request_scene(scene::SceneRequest::Menu{});
        case Action::ChooseFolder:
            return choose_folder(job, exporter.path, dialog.pick);
        case Action::SearchAgain:
            return start_search(job, exporter.path, std::nullopt);
    }
}

}  // namespace

// An update found by the check sets the status directly and skips the search, which runs without a
// folder of its own otherwise.
void enter_setup(ecs::Res<ImportJob> job, ecs::Res<ExporterFolder> exporter) {
    if (auto folder = check_game_update(exporter->path)) return set_import_status(*job, Updated{std::move(*folder)});
    start_search(*job, exporter->path, std::nullopt);
}

void setup_buttons(ecs::Res<ImportJob> job, ecs::Res<ExporterFolder> exporter, ecs::Res<FolderDialog> dialog,
                   ecs::Query<const Action&, const ui::Interaction&, ecs::Changed<ui::Interaction>> presses) {
    for (const auto& [action, interaction] : presses) {
        if (interaction != ui::Interaction::Pressed) continue;
        // Taken anew for each press, so a status changed by an earlier press in this loop is seen.
        const auto status = import_status_snapshot(*job);
        if (busy(status)) continue;
        act(action, status, *job, *exporter, *dialog);
    }
}

void setup_button_colors(
    ecs::Query<const ui::Interaction&, ui::BackgroundColor&, ecs::With<Action>, ecs::Changed<ui::Interaction>> buttons) {
    for (auto [interaction, color] : buttons) color->srgb = interaction == ui::Interaction::None ? BUTTON_COLOR : BUTTON_LIT;
}

void setup_drop_folder(ecs::MessageReader<window::FileDropped> drops, ecs::Res<ImportJob> job,
                       ecs::Res<ExporterFolder> exporter) {
    for (const auto& drop : drops.read()) {
        if (busy(import_status_snapshot(*job))) continue;
        start_search(*job, exporter->path, drop.path);
    }
}

// The Local flag lives across frames, so the import is started once: if the status comes back to
// Found later, no second import begins.
void setup_auto(ecs::Res<SetupOptions> options, ecs::Res<ImportJob> job, ecs::Res<ExporterFolder> exporter,
                ecs::Local<bool> started) {
    if (!options->auto_import) return;
    const auto status = import_status_snapshot(*job);
    if (const auto* found = std::get_if<Found>(&status); found && !*started) {
        *started = true;
        return start_import(*job, exporter->path, found->folder);
    }
    if (const auto* finished = std::get_if<Finished>(&status); finished && finished->ok)
        scene::request_scene(scene::SceneRequest::Menu{});
}

// Finished stays the status over many frames; the Local flag makes the refresh happen on the first
// of them only. A failed import leaves the flag unset, so a later success still counts.
void use_new_export(ecs::Res<ImportJob> job, ecs::Local<bool> done, ecs::Commands commands) {
    if (*done) return;
    const auto status = import_status_snapshot(*job);
    const auto* finished = std::get_if<Finished>(&status);
    if (!finished || !finished->ok) return;
    *done = true;
    json_table::export_changed();
    // Rebuilding needs the whole World, which a running system does not hold, so it is queued as a
    // command.
    commands.add([](ecs::World& world) {
        sound::rebuild_sound_library(world);
        const auto* library = world.get_resource<sound::SoundLibrary>();
        quill::log::info("new export in use: {} sounds", library ? library->clips.size() : 0);
    });
}

}  // namespace setup
