#pragma once
// The import screen: a plain screen of the engine's UI nodes (no exported layout, since there is
// no export yet). Everything it shows is derived each frame from the shared import state.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include <glm/glm.hpp>

#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/window/window.hpp"
#include "setup/exporter_runs.hpp"
#include "setup/import_job.hpp"
#include "setup/screen_layout.hpp"
#include "shell/launch_options.hpp"

namespace setup {

// Markers of the screen's texts and bar.
struct Status {};
struct Detail {};
struct Bar {};
struct BarFill {};
struct Failures {};

enum class Action : std::uint8_t { Import, Play, ChooseFolder, SearchAgain };
inline constexpr std::size_t ACTION_COUNT = 4;

inline constexpr glm::vec4 BUTTON_COLOR{0.18f, 0.22f, 0.3f, 1.0f};
inline constexpr glm::vec4 BUTTON_LIT{0.28f, 0.36f, 0.5f, 1.0f};

// The exporter folder the screen runs (the data root), and the folder dialog it opens: resources
// of the import scene, so tests can put their own in.
struct ExporterFolder {
    std::filesystem::path path;
};
struct FolderDialog {
    FolderPicker pick;
};

// What the screen shows for one copy of the import state.
struct ScreenView {
    std::string title;
    std::string detail;
    std::string list;  // the notes, the skipped steps and the README line
    std::array<bool, ACTION_COUNT> buttons{};
    bool bar_shown = false;
    float fill_percent = 0;
    friend bool operator==(const ScreenView&, const ScreenView&) = default;
};

ScreenView screen_view(const ImportRecord& record);

// Startup: the status Updated when the installed game changed, else an automatic search.
void enter_setup(quill::ecs::Res<ImportJob> job, quill::ecs::Res<ExporterFolder> exporter);

// Startup: the screen's nodes (import_screen_nodes.cpp).
void setup_root_ui(quill::ecs::Commands commands);

// Update: the texts, the bar and the buttons from a copy of the state.
void setup_status_text(quill::ecs::Res<ImportJob> job,
                       quill::ecs::Query<TextBlock&, const Status*, const Detail*, const Failures*> texts,
                       quill::ecs::Query<quill::ecs::Visibility&, quill::ecs::With<Bar>> bars,
                       quill::ecs::Query<quill::ui::Node&, quill::ecs::With<BarFill>> fills,
                       quill::ecs::Query<const Action&, quill::ui::Node&> buttons);

// Update: the buttons' actions and hover colours, dropped folders, the automatic run.
void setup_buttons(quill::ecs::Res<ImportJob> job, quill::ecs::Res<ExporterFolder> exporter,
                   quill::ecs::Res<FolderDialog> dialog,
                   quill::ecs::Query<const Action&, const quill::ui::Interaction&, quill::ecs::Changed<quill::ui::Interaction>> presses);
void setup_button_colors(
    quill::ecs::Query<const quill::ui::Interaction&, quill::ui::BackgroundColor&, quill::ecs::With<Action>,
                      quill::ecs::Changed<quill::ui::Interaction>> buttons);
void setup_drop_folder(quill::ecs::MessageReader<quill::window::FileDropped> drops, quill::ecs::Res<ImportJob> job,
                       quill::ecs::Res<ExporterFolder> exporter);
void setup_auto(quill::ecs::Res<launch::LaunchOptions> options, quill::ecs::Res<ImportJob> job,
                quill::ecs::Res<ExporterFolder> exporter, quill::ecs::Local<bool> started);

// Update: once an import of this scene finished well, the game plays from the new export at once:
// the sound library and the export tables are read again.
void use_new_export(quill::ecs::Res<ImportJob> job, quill::ecs::Local<bool> done, quill::ecs::Commands commands);

}  // namespace setup
