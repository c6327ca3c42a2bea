#pragma once
// The mode select: the three match modes with their map filters, and the "modes" screen that
// offers them (three tabs, a horizontally scrolling grid of map cells, a first cell for a random
// map). The lobby's click handler opens it, forwards its clicks and starts the match.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/server.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/window/window.hpp"
#include "ngui/screen.hpp"
#include "shell/engine.hpp"

namespace mode_select {

// The sorted names of the sub-folders of <data_dir>/maps that hold both map.gltf and
// navmesh.json and whose names do not begin with "lobby"; empty when the folder is unreadable.
std::vector<std::string> list_maps(std::string_view data_dir);

// ---- Modes and map filters -------------------------------------------------------------------

using MapFilter = bool (*)(const std::filesystem::path& data_dir, std::string_view map);

// Listed under "TeamFight" in maps/modes.json; else not an Arena map, listed nowhere in that file,
// and its info.json holds both team zone commands.
bool team_fight_maps(const std::filesystem::path& data_dir, std::string_view map);
// "arena", "arena2" or a name beginning with "arena_" (case-sensitive).
bool arena_maps(std::string_view map);

struct ModeDef {
    std::string_view title;
    std::string_view description;  // may hold colour markup
    std::string_view icon;         // ui/modes/modeart/<icon>.png
    MapFilter filter;
    std::optional<std::string_view> key;  // the mode word handed to the match
    bool sandbox = false;
};

inline constexpr std::size_t MODE_COUNT = 3;
inline constexpr std::size_t TEAM_FIGHT = 0;
inline constexpr std::size_t ARENA = 1;
inline constexpr std::size_t SANDBOX = 2;
extern const std::array<ModeDef, MODE_COUNT> MODES;
// The row of a mode index, above the last one the last.
const ModeDef& mode_row(std::size_t mode);

// "previews/<map>.png" when that file exists under the data directory (never for the two maps
// whose previews show something else).
std::optional<std::string> map_preview_path(const std::filesystem::path& data_dir, std::string_view map);
// The map's `short` name in maps/scenes.json, else its name split at "_" with capitalised words.
std::string map_label(const std::filesystem::path& data_dir, std::string_view map);
// The maps, in their order, that pass the mode's filter and have a preview.
std::vector<std::string> mode_map_candidates(std::span<const std::string> maps, std::size_t mode,
                                             const std::filesystem::path& data_dir);
// One candidate chosen by the wall clock's nanoseconds; none for an empty list.
std::optional<std::string> pick_random_map(std::span<const std::string> candidates);
std::optional<std::string> pick_map_at(std::span<const std::string> candidates, std::uint64_t nanoseconds);

// ---- The screen --------------------------------------------------------------------------------

inline constexpr float COLUMN_STEP = 246.0f;
inline constexpr float ROW_STEP = 186.0f;
inline constexpr float FIRST_COLUMN_X = -165.0f;
inline constexpr float GRID_VIEW_WIDTH = 1340.0f;
inline constexpr float WHEEL_STEP = 120.0f;

struct ModeSelect {
    std::vector<std::pair<std::size_t, std::size_t>> tabs;                  // holder node, mode
    std::vector<std::pair<std::size_t, std::optional<std::string>>> cells;  // cell node, map (none: random)
    std::vector<std::pair<std::size_t, float>> shown_cells;                 // cell node, unscrolled x
    std::optional<std::string> selected;
    std::size_t mode = 0;
    float scroll = 0.0f;
    float max_scroll = 0.0f;
    bool open = false;
    bool built = false;
};

// Opens (show) or closes the screen on the mode; the first opening in a lobby makes the tabs and
// one cell per offered map (the maps are list_maps' result).
void build_mode_select(ngui::NguiScreen& screen, ModeSelect& state, const assets::AssetServer& server,
                       const std::filesystem::path& data_dir, std::span<const std::string> maps, bool show,
                       std::size_t mode);
// A click on a tab or a cell of the open screen; false for every other node.
bool mode_select_click(ngui::NguiScreen& screen, ModeSelect& state, const std::filesystem::path& data_dir,
                       std::size_t node);
// Shows the cells the mode offers in a grid of two rows, scrolled back to the start.
void layout_map_grid(ngui::NguiScreen& screen, ModeSelect& state, const std::filesystem::path& data_dir);
// The mode's title and description, the selected tab and the selected cell.
void update_mode_selection(ngui::NguiScreen& screen, const ModeSelect& state);
// The largest scroll of a grid of `shown` cells.
float max_grid_scroll(std::size_t shown);

// The wheel scrolls the open grid of every "AllModesView" screen.
void scroll_map_grid(ecs::Res<window::MouseWheel> wheel, ecs::ResMut<ModeSelect> state,
                     ecs::Query<ngui::NguiScreen&> screens);

}  // namespace mode_select
