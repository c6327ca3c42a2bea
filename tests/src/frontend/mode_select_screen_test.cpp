// The mode select on a screen made in code: tabs and cells from their templates, the grid, the
// selection, the wheel.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "frontend/mode_select.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"
#include "shell/json_table.hpp"
#include "support/temp_folder.hpp"

namespace mode_select {
namespace {

// A parent is given by its index, so it has to be added before its children. The two entity lists
// grow along with the nodes to keep one slot per node. Each node gets a label, so label_text can
// be used on whichever node a test picks.
std::size_t add(ngui::NguiScreen& screen, std::string name, std::optional<std::size_t> parent) {
    ngui::NodeDef node;
    node.name = std::move(name);
    node.parent = parent;
    node.label = ngui::LabelDef{};
    screen.nodes.push_back(std::move(node));
    screen.widget_entities.emplace_back();
    screen.hit_entities.emplace_back();
    return screen.nodes.size() - 1;
}

// The nodes the mode select looks up, one tab and one cell.
ngui::NguiScreen modes_screen() {
    ngui::NguiScreen screen;
    const auto root = add(screen, "AllModesView", std::nullopt);
    const auto selector = add(screen, "ModeMapSelector (OFF)", root);
    // The calls nest, so the innermost node is added first: ModeSelector_default(Clone) becomes
    // node 2, Layout 3, ModeTab 4 and the Holder below it 5.
    const auto tab = add(screen, "ModeTab", add(screen, "Layout", add(screen, "ModeSelector_default(Clone)", selector)));
    const auto holder = add(screen, "Holder", tab);
    for (const char* name : {"bg_selected", "bg_normal", "Name"}) add(screen, name, holder);
    const auto grid_view = add(screen, "MapSelector_grid(Clone)", selector);
    const auto grid = add(screen, "Grid", add(screen, "Scroll View", add(screen, "Container", grid_view)));
    const auto cell = add(screen, "MapCellSmall", grid);
    add(screen, "NameLabel", cell);
    add(screen, "SelectedLabel", add(screen, "SelectedState", cell));
    add(screen, "NotSelectedState", cell);
    add(screen, "tex_MapPreview", cell);
    add(screen, "ModeNameLabel", add(screen, "SelectedModeView", grid_view));
    add(screen, "CategorySelector_New", root);
    return screen;
}

struct ModesFixture : ::testing::Test {
    // Declared before the server that reads from it, so the folder exists when the server is made
    // and outlives it.
    support::TempFolder data;
    assets::AssetServer server{data.path(), 1};
    ngui::NguiScreen screen = modes_screen();
    ModeSelect state;

    // Maps with previews; those named arena... pass the Arena filter.
    std::vector<std::string> with_previews(std::size_t count, std::string_view prefix = "map") {
        // Names are the prefix and an index, such as sky0 and sky1. A test that calls this twice
        // needs two prefixes to get distinct maps.
        std::vector<std::string> maps;
        for (std::size_t i = 0; i < count; ++i) {
            maps.push_back(std::string(prefix) + std::to_string(i));
            // Three bytes of text are no real picture; the tests look at cells, offsets and
            // labels, not at what a preview shows.
            data.write("previews/" + maps.back() + ".png", "png");
        }
        json_table::export_changed();
        return maps;
    }
    // Builds with the open flag set; a test that wants the selector closed calls build_mode_select
    // itself with false.
    void open(std::span<const std::string> maps, std::size_t mode) {
        build_mode_select(screen, state, server, data.path(), maps, true, mode);
    }
    glm::vec2 offset(std::size_t node) const { return screen.offset_overrides.at(node); }
    bool shown(std::size_t node) const { return ngui::active_self(screen, node); }
    // The result is dereferenced at once, so the path has to match a node of the screen.
    std::size_t node(std::string_view path) const { return *ngui::find_by_path(screen, path); }
};

TEST_F(ModesFixture, WithoutPreviewsOnlyTheRandomCellShows) {
    const std::vector<std::string> maps{"plain", "arena"};
    open(maps, SANDBOX);
    ASSERT_EQ(state.cells.size(), 1u);
    // A cell pairs its node with its map; the random cell has no map.
    EXPECT_EQ(state.cells[0].second, std::nullopt);
    EXPECT_EQ(offset(state.cells[0].first), glm::vec2(-165.0f, 0.0f));
    EXPECT_EQ(state.max_scroll, 0.0f);
    EXPECT_TRUE(shown(node("ModeMapSelector (OFF)")));
    EXPECT_FALSE(shown(node("CategorySelector_New")));
}

TEST_F(ModesFixture, MakesThreeTabsWithTheirTitles) {
    // Mode 7 is beyond the three modes and falls back to SANDBOX, which is index 2.
    open({}, 7);
    EXPECT_EQ(state.mode, SANDBOX);
    ASSERT_EQ(state.tabs.size(), 3u);
    for (std::size_t mode = 0; mode < 3; ++mode) {
        const auto [holder, tab_mode] = state.tabs[mode];
        EXPECT_EQ(tab_mode, mode);
        EXPECT_TRUE(screen.nodes[holder].button.has_value());
        EXPECT_EQ(ngui::label_text(screen, *ngui::find_descendant(screen, holder, "Name")), MODES[mode].title);
        // The tabs list holds the Holder nodes, which carry the buttons, but the offset is set on
        // the node above each of them: x is 0, 180 and 360.
        EXPECT_EQ(offset(*screen.nodes[holder].parent), glm::vec2(static_cast<float>(mode) * 180.0f, 0.0f));
    }
    // Only the selected tab shows its selected backdrop.
    EXPECT_TRUE(shown(*ngui::find_descendant(screen, state.tabs[2].first, "bg_selected")));
    EXPECT_FALSE(shown(*ngui::find_descendant(screen, state.tabs[0].first, "bg_selected")));
}

// The count of shown cells includes the random cell, so 14 maps give 15.
struct ScrollCase {
    std::size_t shown;
    float max_scroll;
};

class GridScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(GridScroll, IsTheColumnsBeyondTheView) { EXPECT_EQ(max_grid_scroll(GetParam().shown), GetParam().max_scroll); }

// Two rows turn 15 and 16 cells into 8 columns each, so both scroll equally far: 8 * 246 = 1968,
// of which 1340 fit and 628 remain. Ten cells make 5 columns, 1230 wide, which fit, and the limit
// does not go below 0.
INSTANTIATE_TEST_SUITE_P(Modes, GridScroll,
                         ::testing::Values(ScrollCase{15, 628.0f}, ScrollCase{16, 628.0f}, ScrollCase{10, 0.0f},
                                           ScrollCase{1, 0.0f}, ScrollCase{0, 0.0f}));

TEST_F(ModesFixture, TheGridHasTwoRowsTheRandomCellFirst) {
    const auto maps = with_previews(14);
    open(maps, SANDBOX);
    ASSERT_EQ(state.shown_cells.size(), 15u);
    EXPECT_EQ(state.max_scroll, 628.0f);
    // A column is filled from top to bottom before the next one starts. Cell 1 lies below cell 0,
    // and cell 14 is in column 14 / 2 = 7, row 14 % 2 = 0, at x = 7 * 246 - 165 = 1557.
    EXPECT_EQ(offset(state.cells[1].first), glm::vec2(-165.0f, -186.0f));
    EXPECT_EQ(offset(state.cells[14].first), glm::vec2(7 * 246.0f - 165.0f, 0.0f));
}

TEST_F(ModesFixture, OneWheelNotchMovesTheCellsLeftUpToTheLimit) {
    const auto maps = with_previews(14);
    open(maps, SANDBOX);
    auto app = app::App::headless();
    app.add_plugin(window::InputPlugin{});
    // State and screen move into the world here, so from now on they are read from there and not
    // from the fixture.
    app.world().insert_resource(std::move(state));
    const auto entity = app.world().spawn(std::move(screen));
    app.add_systems(app::Update, ecs::sys<scroll_map_grid>);
    const auto notch = [&] {
        // The events are replaced, not appended to, so each update gets a single notch.
        app.world().resource_mut<window::PendingInput>().events = {window::WheelEvent{0.0f, -1.0f}};
        app.update(1.0 / 60.0);
    };
    const auto cell_offset = [&](std::size_t cell) {
        const auto& grid = app.world().resource<ModeSelect>();
        return app.world().component<ngui::NguiScreen>(entity).offset_overrides.at(grid.cells[cell].first);
    };
    notch();
    EXPECT_EQ(app.world().resource<ModeSelect>().scroll, 120.0f);
    EXPECT_EQ(cell_offset(1), glm::vec2(-165.0f - 120.0f, -186.0f));
    // Eleven notches of 120 would make 1320, so the limit of 628 has to cut them short.
    for (int i = 0; i < 10; ++i) notch();
    EXPECT_EQ(app.world().resource<ModeSelect>().scroll, 628.0f);
    EXPECT_EQ(cell_offset(0), glm::vec2(-165.0f - 628.0f, 0.0f));
}

TEST_F(ModesFixture, TheWheelDoesNothingWhileClosed) {
    const auto maps = with_previews(14);
    open(maps, SANDBOX);
    // The first build leaves a grid of 15 cells, enough to scroll. This one closes it with the
    // same maps, so the scroll of 0 below comes from the closed state and not from a lack of
    // cells.
    build_mode_select(screen, state, server, data.path(), maps, false, SANDBOX);
    auto app = app::App::headless();
    app.add_plugin(window::InputPlugin{});
    app.world().insert_resource(std::move(state));
    app.world().spawn(std::move(screen));
    app.add_systems(app::Update, ecs::sys<scroll_map_grid>);
    app.world().resource_mut<window::PendingInput>().events = {window::WheelEvent{0.0f, -1.0f}};
    app.update(1.0 / 60.0);
    EXPECT_EQ(app.world().resource<ModeSelect>().scroll, 0.0f);
}

TEST_F(ModesFixture, AModeChangeClearsASelectionItNoLongerOffers) {
    auto maps = with_previews(2, "sky");
    const auto arenas = with_previews(1, "arena_");
    // The sky maps stay in front, so cells[1] is sky0, right after the random cell.
    maps.insert(maps.end(), arenas.begin(), arenas.end());
    open(maps, SANDBOX);
    const auto sky_cell = state.cells[1].first;
    ASSERT_TRUE(mode_select_click(screen, state, data.path(), sky_cell));
    EXPECT_EQ(state.selected, std::optional<std::string>("sky0"));
    EXPECT_TRUE(shown(*ngui::find_descendant(screen, sky_cell, "SelectedState")));
    EXPECT_EQ(ngui::label_text(screen, *ngui::find_descendant(screen, sky_cell, "SelectedLabel")), "Sky0");
    const auto arena_tab = state.tabs[ARENA].first;
    // The Arena filter drops sky0 and sky1 and keeps arena_0, which leaves the random cell and one
    // map. The sky cell is hidden, not removed, so its node index can still be checked below.
    ASSERT_TRUE(mode_select_click(screen, state, data.path(), arena_tab));
    EXPECT_EQ(state.selected, std::nullopt);
    EXPECT_FALSE(shown(sky_cell));
    EXPECT_EQ(state.shown_cells.size(), 2u);
    // The random cell shows as selected again.
    EXPECT_TRUE(shown(*ngui::find_descendant(screen, state.cells[0].first, "SelectedState")));
}

TEST_F(ModesFixture, ClicksWhileClosedAreNotHandled) {
    const auto maps = with_previews(1);
    build_mode_select(screen, state, server, data.path(), maps, false, TEAM_FIGHT);
    // Node 5 is the Holder below ModeTab.
    EXPECT_FALSE(mode_select_click(screen, state, data.path(), 5));
    open(maps, TEAM_FIGHT);
    // Node 0 is the root, neither a tab nor a cell, so its click is refused even while the
    // selector is open.
    EXPECT_FALSE(mode_select_click(screen, state, data.path(), 0));
    EXPECT_TRUE(mode_select_click(screen, state, data.path(), state.tabs[SANDBOX].first));
    EXPECT_EQ(state.mode, SANDBOX);
}

TEST_F(ModesFixture, ARebuildMakesNoNewClones) {
    const auto maps = with_previews(3);
    open(maps, SANDBOX);
    const std::size_t nodes = screen.nodes.size();
    const auto cells = state.cells;
    // None of map0 to map2 passes the Arena filter, so this build hides cells that the next one
    // has to show again. The equal node count and cell list prove that their nodes are reused.
    open(maps, ARENA);
    open(maps, SANDBOX);
    EXPECT_EQ(screen.nodes.size(), nodes);
    EXPECT_EQ(state.cells, cells);
    EXPECT_EQ(state.tabs.size(), 3u);
}

}  // namespace
}  // namespace mode_select
