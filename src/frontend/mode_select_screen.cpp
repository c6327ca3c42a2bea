// The "modes" screen: tabs and map cells made from the layout's templates, the grid, the
// selection look and the wheel.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "frontend/mode_select.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"

namespace mode_select {
namespace {

using ngui::set_active;

constexpr std::string_view TAB_TEMPLATE = "ModeSelector_default(Clone)/Layout/ModeTab";
constexpr std::string_view CELL_TEMPLATE = "MapSelector_grid(Clone)/Container/Scroll View/Grid/MapCellSmall";
constexpr std::string_view MODE_VIEW = "MapSelector_grid(Clone)/SelectedModeView";
constexpr std::string_view DESCRIPTION = "ModeInfo_default(Clone)/ModeDescription_Holder/Label_ModeDescription";
constexpr std::string_view RANDOM_LABEL_KEY = "Key_2463";
constexpr std::string_view RANDOM_PICTURE = "z_mode_random";
constexpr glm::vec2 TAB_HOLDER_SIZE{180.0f, 82.0f};
constexpr float TAB_STEP = 180.0f;
constexpr std::array TAB_LOCKS{"XPLockedUI", "Tag_holder", "State_Locked"};
constexpr std::array CELL_DECORATIONS{"TimerUI",          "ItemHolder",           "TegSpecific",
                                      "disable-if-locked", "GMHLabelNotification", "XPLockedUI"};

std::string mode_art(std::string_view name) { return fmt::format("ui/modes/modeart/{}.png", name); }

// The walk starts at the node itself, so a node counts as below itself; it ends at a node without
// a parent.
bool is_below(const ngui::NguiScreen& screen, std::size_t node, std::size_t root) {
    for (std::optional<std::size_t> at = node; at; at = screen.nodes[*at].parent)
        if (*at == root) return true;
    return false;
}

// Tabs sit side by side by mode index, so mode 2 lands at x = 360. The clickable node is the
// "Holder" inside the tab, and that index goes into state.tabs for mode_select_click to match; a
// tab without a holder gets no entry there.
void make_tab(ngui::NguiScreen& screen, ModeSelect& state, const assets::AssetServer& server, std::size_t tab,
              std::size_t mode) {
    const ModeDef& row = MODES[mode];
    ngui::set_offset(screen, tab, {static_cast<float>(mode) * TAB_STEP, 0.0f});
    if (const auto holder = ngui::find_descendant(screen, tab, "Holder")) {
        ngui::set_size(screen, *holder, TAB_HOLDER_SIZE);
        ngui::set_offset(screen, *holder, {TAB_STEP / 2.0f, 0.0f});
        ngui::make_clickable(screen, *holder);
        state.tabs.emplace_back(*holder, mode);
    }
    const auto below = ngui::collect_descendants(screen, tab);
    for (const std::size_t node : below)
        if (screen.nodes[node].name == "Name" || screen.nodes[node].name.starts_with("Name_selected"))
            ngui::set_text_str(screen, node, row.title);
    // Only the first "Icon" whose direct parent is a "Container" receives the mode's picture;
    // icons elsewhere in the tab are left alone.
    for (const std::size_t node : below) {
        const auto parent = screen.nodes[node].parent;
        if (screen.nodes[node].name != "Icon" || !parent || screen.nodes[*parent].name != "Container") continue;
        ngui::set_image_once(screen, node, server.load<assets::Image>(mode_art(row.icon)));
        break;
    }
    for (const char* lock : TAB_LOCKS)
        ngui::set_active_in(screen, tab, lock, false);
}

// Turns one cell node into the entry for a map, or for the random pick when map is none, and
// records the pair that layout, selection and clicks later work from.
void make_cell(ngui::NguiScreen& screen, ModeSelect& state, const assets::AssetServer& server,
               const std::filesystem::path& data_dir, std::size_t cell, const std::optional<std::string>& map) {
    ngui::make_clickable(screen, cell);
    for (const char* decoration : CELL_DECORATIONS) ngui::set_active_in(screen, cell, decoration, false);
    const std::string label = map ? map_label(data_dir, *map) : ngui::localise(screen, RANDOM_LABEL_KEY);
    // Every "NameLabel" in the cell gets the text, including one inside the selected look.
    for (const std::size_t node : ngui::collect_descendants(screen, cell))
        if (screen.nodes[node].name == "NameLabel") ngui::set_text(screen, node, label);
    if (const auto preview = ngui::find_descendant(screen, cell, "tex_MapPreview")) {
        const std::string picture = map ? map_preview_path(data_dir, *map).value_or("") : mode_art(RANDOM_PICTURE);
        ngui::set_image_once(screen, *preview, server.load<assets::Image>(picture));
    }
    state.cells.emplace_back(cell, map);
}

void make_tabs_and_cells(ngui::NguiScreen& screen, ModeSelect& state, const assets::AssetServer& server,
                         const std::filesystem::path& data_dir, std::span<const std::string> maps) {
    // The template itself becomes the first tab and the other modes get clones of it. Those clones
    // are taken after the first tab was filled in, so make_tab has to set each value that differs
    // between modes.
    if (const auto tab = ngui::find_by_path(screen, TAB_TEMPLATE))
        for (std::size_t mode = 0; mode < MODE_COUNT; ++mode)
            make_tab(screen, state, server, mode == 0 ? *tab : ngui::clone_node(screen, *tab), mode);
    const auto cell = ngui::find_by_path(screen, CELL_TEMPLATE);
    if (!cell) return;
    // The leading none is the random cell, which therefore reuses the template node and stays
    // first in the grid. Maps without a preview get no cell in any mode.
    std::vector<std::optional<std::string>> entries{std::nullopt};
    for (const std::string& map : maps)
        if (map_preview_path(data_dir, map)) entries.emplace_back(map);
    for (std::size_t i = 0; i < entries.size(); ++i)
        make_cell(screen, state, server, data_dir, i == 0 ? *cell : ngui::clone_node(screen, *cell), entries[i]);
}

// The selected look repeats the cell's own label.
void copy_label_into_selected_look(ngui::NguiScreen& screen, std::size_t cell) {
    const auto look = ngui::find_descendant(screen, cell, "SelectedState");
    if (!look) return;
    const auto below = ngui::collect_descendants(screen, cell);
    // Looks for the label outside the selected look; without the is_below test the search could
    // return a label that this function is about to overwrite.
    const auto label = std::ranges::find_if(below, [&](std::size_t node) {
        return screen.nodes[node].name == "NameLabel" && !is_below(screen, node, *look);
    });
    if (label == below.end()) return;
    const std::string text = ngui::label_text(screen, *label);
    for (const std::size_t node : ngui::collect_descendants(screen, *look))
        if (screen.nodes[node].name.find("Label") != std::string::npos) ngui::set_text(screen, node, text);
}

}  // namespace

// Two rows mean the column count rounds up: 13 cells make 7 columns, 7 * 246 - 1340 = 382. Ten
// cells make 5 columns, 1230 wide, which fits the view and gives 0.
float max_grid_scroll(std::size_t shown) {
    const auto columns = static_cast<float>((shown + 1) / 2);
    return std::max(columns * COLUMN_STEP - GRID_VIEW_WIDTH, 0.0f);
}

// The nodes are made once per state, but each opening lays the grid out again for the requested
// mode. The state keeps node indices, so later calls must pass the same screen that was given at
// the first opening.
void build_mode_select(ngui::NguiScreen& screen, ModeSelect& state, const assets::AssetServer& server,
                       const std::filesystem::path& data_dir, std::span<const std::string> maps, bool show,
                       std::size_t mode) {
    state.mode = std::min(mode, MODE_COUNT - 1);
    state.open = show;
    if (show) {
        if (!state.built) {
            state.built = true;
            make_tabs_and_cells(screen, state, server, data_dir, maps);
        }
        // Runs before update_mode_selection below, because the layout may drop the selected map
        // and the look must show the result.
        layout_map_grid(screen, state, data_dir);
    }
    // The two panels are switched in opposite directions, so closing this one brings the category
    // selector back.
    ngui::set_active_of(screen, "ModeMapSelector (OFF)", show);
    ngui::set_active_of(screen, "CategorySelector_New", !show);
    update_mode_selection(screen, state);
}

void layout_map_grid(ngui::NguiScreen& screen, ModeSelect& state, const std::filesystem::path& data_dir) {
    state.shown_cells.clear();
    state.scroll = 0.0f;
    const ModeDef& row = mode_row(state.mode);
    std::size_t shown = 0;
    // Cells fill column by column, top then bottom: the sixth shown cell (shown = 5) is in column
    // 2, row 1, at x = 2 * 246 - 165 = 327 and y = -186. Hidden cells do not advance the count and
    // so leave no gaps.
    for (const auto& [cell, map] : state.cells) {
        const bool passes = !map || row.filter(data_dir, *map);
        set_active(screen, cell, passes);
        if (!passes) continue;
        const float x = static_cast<float>(shown / 2) * COLUMN_STEP + FIRST_COLUMN_X;
        ngui::set_offset(screen, cell, {x, -static_cast<float>(shown % 2) * ROW_STEP});
        // The unscrolled x is kept so that scrolling can subtract the total scroll from a fixed
        // base instead of adding up small moves.
        state.shown_cells.emplace_back(cell, x);
        ++shown;
    }
    state.max_scroll = max_grid_scroll(shown);
    // A selected map that the new mode does not offer is dropped, which leaves the random cell as
    // the selection.
    if (state.selected && !row.filter(data_dir, *state.selected)) state.selected.reset();
}

void update_mode_selection(ngui::NguiScreen& screen, const ModeSelect& state) {
    const ModeDef& row = mode_row(state.mode);
    if (const auto view = ngui::find_by_path(screen, MODE_VIEW))
        for (const std::size_t node : ngui::collect_descendants(screen, *view))
            if (screen.nodes[node].name.starts_with("ModeNameLabel") || screen.nodes[node].name.starts_with("Label_Header"))
                ngui::set_text_str(screen, node, row.title);
    if (const auto description = ngui::find_by_path(screen, DESCRIPTION))
        ngui::set_text_str(screen, *description, row.description);
    // The plain "Name" is hidden on the selected tab along with the normal background.
    for (const auto& [holder, mode] : state.tabs) {
        const bool selected = mode == state.mode;
        ngui::set_active_in(screen, holder, "bg_selected", selected);
        ngui::set_active_in(screen, holder, "bg_normal", !selected);
        ngui::set_active_in(screen, holder, "Name", !selected);
    }
    for (const auto& [cell, map] : state.cells) {
        // Both sides are optional, so with nothing selected the random cell, whose map is none,
        // compares equal and is shown as selected.
        const bool selected = map == state.selected;
        ngui::set_active_in(screen, cell, "SelectedState", selected);
        ngui::set_active_in(screen, cell, "NotSelectedState", !selected);
        copy_label_into_selected_look(screen, cell);
    }
}

// Tab clicks change the mode and so need a new layout before the look is updated; cell clicks
// leave the grid and its scroll position alone. Nodes are matched by index against the entries
// recorded in make_tab and make_cell.
bool mode_select_click(ngui::NguiScreen& screen, ModeSelect& state, const std::filesystem::path& data_dir,
                       std::size_t node) {
    if (!state.open) return false;
    if (const auto tab = std::ranges::find(state.tabs, node, [](const auto& entry) { return entry.first; });
        tab != state.tabs.end()) {
        state.mode = tab->second;
        layout_map_grid(screen, state, data_dir);
        update_mode_selection(screen, state);
        return true;
    }
    const auto cell = std::ranges::find(state.cells, node, [](const auto& entry) { return entry.first; });
    if (cell == state.cells.end()) return false;
    // For the random cell this stores none, which clears an earlier choice of map.
    state.selected = cell->second;
    update_mode_selection(screen, state);
    return true;
}

void scroll_map_grid(ecs::Res<window::MouseWheel> wheel, ecs::ResMut<ModeSelect> state,
                     ecs::Query<ngui::NguiScreen&> screens) {
    const float notches = wheel->x + wheel->y;
    // Both wheel axes are added, so either one scrolls the grid. A NaN or infinite sum is ignored,
    // since a NaN would pass through the clamp and stay in the scroll position.
    if (notches == 0.0f || !std::isfinite(notches) || !state->open) return;
    // A negative notch scrolls forward: with a maximum of 382, three of them move 0 to 360, and a
    // fourth stops at 382 instead of 480.
    state->scroll = std::clamp(state->scroll - WHEEL_STEP * notches, 0.0f, state->max_scroll);
    for (auto [screen] : screens) {
        // The empty check must precede the look at node 0, whose name tells which screens hold the
        // grid.
        if (screen.read().nodes.empty() || screen.read().nodes[0].name != "AllModesView") continue;
        for (const auto& [cell, x] : state->shown_cells) {
            // The indices come from the state, not from this screen, so one beyond its node list
            // is skipped.
            if (cell >= screen.read().nodes.size()) continue;
            // set_offset takes both coordinates, so the current y is passed back to keep the cell
            // in its row: the override from the layout if there is one, else the node's own
            // position.
            const auto placed = screen.read().offset_overrides.find(cell);
            const float y = placed != screen.read().offset_overrides.end() ? placed->second.y : screen.read().nodes[cell].pos.y;
            ngui::set_offset(*screen, cell, {x - state->scroll, y});
        }
    }
}

}  // namespace mode_select
