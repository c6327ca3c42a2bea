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
#include "shell/engine.hpp"

namespace setup {

struct SetupOptions;  // setup_options.hpp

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
void enter_setup(ecs::Res<ImportJob> job, ecs::Res<ExporterFolder> exporter);

// Startup: the screen's nodes (import_screen_nodes.cpp).
void setup_root_ui(ecs::Commands commands);

// Update: the texts, the bar and the buttons from a copy of the state.
void setup_status_text(ecs::Res<ImportJob> job,
                       ecs::Query<TextBlock&, const Status*, const Detail*, const Failures*> texts,
                       ecs::Query<ecs::Visibility&, ecs::With<Bar>> bars,
                       ecs::Query<ui::Node&, ecs::With<BarFill>> fills,
                       ecs::Query<const Action&, ui::Node&> buttons);

// Update: the buttons' actions and hover colours, dropped folders, the automatic run.
void setup_buttons(ecs::Res<ImportJob> job, ecs::Res<ExporterFolder> exporter,
                   ecs::Res<FolderDialog> dialog,
                   ecs::Query<const Action&, const ui::Interaction&, ecs::Changed<ui::Interaction>> presses);
void setup_button_colors(
    ecs::Query<const ui::Interaction&, ui::BackgroundColor&, ecs::With<Action>,
                      ecs::Changed<ui::Interaction>> buttons);
void setup_drop_folder(ecs::MessageReader<window::FileDropped> drops, ecs::Res<ImportJob> job,
                       ecs::Res<ExporterFolder> exporter);
void setup_auto(ecs::Res<SetupOptions> options, ecs::Res<ImportJob> job,
                ecs::Res<ExporterFolder> exporter, ecs::Local<bool> started);

// Update: once an import of this scene finished well, the game plays from the new export at once:
// the sound library and the export tables are read again.
void use_new_export(ecs::Res<ImportJob> job, ecs::Local<bool> done, ecs::Commands commands);

}  // namespace setup
