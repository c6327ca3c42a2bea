// The Team Fight screens loading from an export tree.
#include <gtest/gtest.h>

#include "bots/team_match.hpp"
#include "screen_nodes.hpp"
#include "shell/engine.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace team_match {
namespace {

// A single root node is enough for a layout to load, and both screens use this same text.
constexpr std::string_view ONE_NODE =
    R"([{"name": "NetworkStartTableNGUI", "parent": null, "active": true, "pos": [0, 0, 0], "scale": [1, 1], "rot_z": 0}])";

// Loads screens from a temporary export tree. The asset plugin and the data directory point at the
// same folder, and a test writes its files before it runs the spawn system.
struct HudFiles : testing::Test {
    support::TempFolder data;
    support::LogCapture log;
    app::App app = app::App::headless();
    test_screens::Step<spawn_team_hud> spawn;
    HudFiles() {
        app.add_plugin(assets::AssetsPlugin{data.path(), 1});
        app.world().insert_resource(paths::DataDir{data.path()});
    }
    // Writes the layout together with empty atlas and font lists.
    void screen_files(std::string_view screen) {
        data.write(std::filesystem::path("ui") / screen / "ui.json", ONE_NODE);
        data.write(std::filesystem::path("ui") / screen / "atlases.json", "{}");
        data.write(std::filesystem::path("ui") / screen / "fonts.json", "{}");
    }
    // Matches only the start of the HUD warning, so other log lines do not count.
    bool warned() {
        for (const auto& line : log.lines())
            if (line.starts_with("warning no exported Team Fight HUD (run export_ngui.py")) return true;
        return false;
    }
};

// The table is spawned hidden, to wait for the key or the end of the match. The missing HUD leaves
// its resource in place with an empty entity.
TEST_F(HudFiles, TheTableLoadsHiddenAndAMissingHudIsWarnedAbout) {
    screen_files("table");
    spawn(app.world());
    const auto& table = app.world().resource<TableScreen>();
    ASSERT_TRUE(table.entity);
    EXPECT_EQ(*app.world().get<ecs::Visibility>(*table.entity), ecs::Visibility::Hidden);
    EXPECT_FALSE(app.world().resource<TeamPartScreen>().entity);
    EXPECT_TRUE(warned());
}

TEST_F(HudFiles, WithBothLayoutsThereIsNoWarning) {
    screen_files("table");
    screen_files("teampart");
    spawn(app.world());
    EXPECT_TRUE(app.world().resource<TeamPartScreen>().entity);
    EXPECT_FALSE(warned());
}

// The TableScreen resource still exists here, so readers must test its entity, not just the
// resource.
TEST_F(HudFiles, WithoutTheTableThereIsNoTableScreenAndNoWarningForIt) {
    screen_files("teampart");
    spawn(app.world());
    EXPECT_FALSE(app.world().resource<TableScreen>().entity);
    EXPECT_FALSE(warned());
}

}  // namespace
}  // namespace team_match
