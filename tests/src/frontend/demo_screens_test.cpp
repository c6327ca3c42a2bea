// The demo's front-end screens, as the game edits them, laid out at 1280 x 720 and 1920 x 1080:
// nothing overlaps, no text leaves its box, every character has its glyph.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/armory.hpp"
#include "frontend/menu_scene.hpp"
#include "frontend/mode_select.hpp"
#include "frontend/settings_ui.hpp"
#include "frontend/settings_ui_options.hpp"
#include "shell/engine.hpp"
#include "support/screen_check.hpp"
#include "support/user_folder.hpp"

namespace menu {
namespace {

using Faults = std::vector<std::string>;

class DemoScreens : public testing::TestWithParam<glm::uvec2> {
protected:
    // Members are built before this body runs, so the bench's world is ready here. The resources
    // and systems are in place before a test loads its first screen.
    DemoScreens() {
        bench.world().insert_resource(paths::DataDir{support::DEMO_EXPORT});
        // The largest amounts the panel shows.
        bench.world().insert_resource(wallet::Wallet{2147483647, 2147483647});
        bench.app().add_systems(app::Update, ecs::group(ecs::sys<customise_lobby>, ecs::sys<currency_labels>));
    }
    // Returns one text per fault. Tests compare it with an empty list, so a failure prints what is
    // wrong and not just a count.
    Faults faults(ecs::Entity screen) { return support::screen_check::faults(bench.world(), screen); }

    // Declared before the bench, so it is set up first and torn down last, and the bench lives
    // wholly within it.
    support::UserFolder user;
    support::ScreenBench bench{GetParam()};
};

TEST_P(DemoScreens, TheLobbyLooksFinished) {
    const auto lobby = bench.load("lobby");
    // Stops the test here when loading failed, because the lines below dereference the optional.
    ASSERT_TRUE(lobby);
    bench.settle();
    EXPECT_EQ(faults(*lobby), Faults{});
}

TEST_P(DemoScreens, EveryModeOfTheModeSelectLooksFinished) {
    const auto modes = bench.load("modes");
    ASSERT_TRUE(modes);
    bench.settle();
    mode_select::ModeSelect state;
    const std::vector<std::string> maps = mode_select::list_maps(support::DEMO_EXPORT.string());
    // One loaded screen is rebuilt for each mode in turn, with the same state and map list, and is
    // settled again before its faults are read.
    for (std::size_t mode = 0; mode < mode_select::MODE_COUNT; ++mode) {
        mode_select::build_mode_select(bench.screen(*modes), state, bench.server(), support::DEMO_EXPORT, maps, true, mode);
        bench.settle();
        EXPECT_EQ(faults(*modes), Faults{}) << "mode " << mode;
    }
}

TEST_P(DemoScreens, EveryTabOfTheSettingsWindowAndTheKeyWindowsLookFinished) {
    const auto settings = bench.load("settings");
    ASSERT_TRUE(settings);
    bench.settle();
    // Default settings, controls and options keep the checked content apart from what a player has
    // saved.
    settings_ui::build_settings_window(bench.screen(*settings), settings::Settings{}, controls::Controls{}, settings_ui::SettingsUiOptions{});
    for (const std::string_view tab : settings_ui::TAB_NAMES) {
        settings_ui::select_settings_tab(bench.screen(*settings), tab);
        bench.settle();
        EXPECT_EQ(faults(*settings), Faults{}) << tab;
    }
    // Nothing selects another tab or closes the first window in between, so these checks follow on
    // from the last tab's screen.
    for (const std::string_view window : {"ChangeButtonWindow_Normal", "ChangeButtonWindow_Used"}) {
        settings_ui::show_rebind_window(bench.screen(*settings), window);
        bench.settle();
        EXPECT_EQ(faults(*settings), Faults{}) << window;
    }
}

TEST_P(DemoScreens, EveryTabSlotAndFocusOfTheArmoryLooksFinished) {
    const auto shop = bench.load("armory");
    ASSERT_TRUE(shop);
    bench.settle();
    armory::Armory state = armory::prepare_armory(bench.screen(*shop), support::DEMO_EXPORT, bench.server(), 0);
    armory_preview::PreviewWeapon preview;
    // Holds the state by reference, so each edit made between calls shows in the next redraw. A
    // failed check names its step and the later steps still run.
    const auto check = [&](const std::string& what) {
        armory::redraw_armory(bench.screen(*shop), state, bench.server(), preview);
        bench.settle();
        EXPECT_EQ(faults(*shop), Faults{}) << what;
    };
    for (std::int32_t category = 1; category <= 6; ++category) {
        state.category = category;
        check("category " + std::to_string(category));
    }
    // The loop above ends on category 6, so the category goes back to 1 before a weapon is put in
    // focus.
    state.category = 1;
    state.selected = "Weapon7";
    check("Weapon7 in focus");
    state.popup_open = true;
    check("the effect popup");
    // The state carries over from check to check; left open, the popup flag would still be set for
    // every tab below.
    state.popup_open = false;
    // Starts at 1 because the checks above ran on the tab that prepare_armory chose. The category
    // and the selected weapon are not reset here.
    for (std::size_t tab = 1; tab < armory::TABS.size(); ++tab) {
        state.tab = tab;
        check(std::string(armory::TABS[tab].button));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DemoScreens, testing::Values(glm::uvec2(1280, 720), glm::uvec2(1920, 1080)),
                         [](const testing::TestParamInfo<glm::uvec2>& size) {
                             // Gives names such as 1280x720, which keep to the letters and digits
                             // that GoogleTest accepts in a test name; without this the sizes
                             // would show as 0 and 1.
                             return std::to_string(size.param.x) + "x" + std::to_string(size.param.y);
                         });

}  // namespace
}  // namespace menu
