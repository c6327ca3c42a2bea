// Leaving a screen, the scripted clicks and the toast's text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "frontend/menu_options.hpp"
#include "frontend/menu_scene.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/scene.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"

namespace menu {
namespace {

using scene::SceneRequest;

TEST(Menu, F10StartsOneReturnToTheLobby) {
    // The pending request belongs to the process, not to the app, so one left by an earlier test
    // is thrown away first.
    scene::take_scene_request();
    auto app = app::App::headless();
    app.add_plugin(window::InputPlugin{});
    app.insert_resource(launch::LaunchOptions{});
    app.add_systems(app::Update, ecs::sys<back_to_menu_key>);
    app.world().resource_mut<window::PendingInput>().events = {window::KeyEvent{window::KeyCode::F10, true}};
    app.update(1.0 / 60.0);
    EXPECT_EQ(scene::take_scene_request(), SceneRequest{SceneRequest::Menu{}});
    // The second frame has no new key event. A key that merely stays down must not ask for the
    // lobby again.
    app.update(1.0 / 60.0);
    EXPECT_EQ(scene::take_scene_request(), std::nullopt);
}

struct ItemCase {
    std::string name;
    std::string item;
    std::string node;
    std::size_t ordinal;
};

class ScriptedItem : public ::testing::TestWithParam<ItemCase> {};

// The part before the hash is the node's name and the rest its ordinal, which counts from 0 and
// falls back to 0 whenever it can't be read as a whole.
TEST_P(ScriptedItem, SplitsAtTheFirstHash) {
    const ScriptedClick click = parse_scripted_click(GetParam().item);
    EXPECT_EQ(click.name, GetParam().node);
    EXPECT_EQ(click.ordinal, GetParam().ordinal);
}

// "Cell#1#2" splits at the first hash, leaving "1#2", which is no number, so the ordinal is 0 and
// not 1. A plus sign is accepted, while a negative number also gives 0.
INSTANTIATE_TEST_SUITE_P(Menu, ScriptedItem,
                         ::testing::Values(ItemCase{"Plain", "BtnBattle", "BtnBattle", 0},
                                           ItemCase{"Ordinal", "Cell#2", "Cell", 2},
                                           ItemCase{"Plus", "Cell#+3", "Cell", 3},
                                           ItemCase{"Negative", "Cell#-1", "Cell", 0},
                                           ItemCase{"NotANumber", "Cell#x", "Cell", 0},
                                           ItemCase{"SecondHash", "Cell#1#2", "Cell", 0},
                                           ItemCase{"Empty", "", "", 0}),
                         support::CaseName{});

// Five nodes share one name, but only those at 1, 3 and 4 are both active and buttons, so a node's
// index and its ordinal differ.
ngui::NguiScreen cells_screen() {
    ngui::NguiScreen screen;
    const auto add = [&](std::string name, bool button, bool active) {
        ngui::NodeDef node;
        node.name = std::move(name);
        node.active = active;
        if (button) node.button = ngui::ButtonDef{};
        screen.nodes.push_back(std::move(node));
    };
    add("Cell", false, true);   // 0: no button
    add("Cell", true, true);    // 1
    add("Cell", true, false);   // 2: inactive
    add("Cell", true, true);    // 3
    add("Cell", true, true);    // 4
    return screen;
}

// Ordinal 2 counts through 1, 3 and 4 and lands on node 4. Ordinal 9 runs past them and falls back
// to the first node of that name, 0, although it has no button. A name found nowhere gives no
// target.
TEST(Menu, AScriptedClickSkipsTheActiveButtonsItsOrdinalCounts) {
    const auto screen = cells_screen();
    EXPECT_EQ(scripted_click_target(screen, {"Cell", 0}), std::optional<std::size_t>(1));
    EXPECT_EQ(scripted_click_target(screen, {"Cell", 2}), std::optional<std::size_t>(4));
    EXPECT_EQ(scripted_click_target(screen, {"Cell", 9}), std::optional<std::size_t>(0));
    EXPECT_EQ(scripted_click_target(screen, {"Other", 0}), std::nullopt);
}

// Real time goes on while a pause or a match end stops the game clock.
TEST(Menu, ScriptedClicksFollowTheRealClock) {
    auto app = app::App::headless();
    MenuOptions options;
    options.menu_click = "A,Missing,A";
    app.insert_resource(options);
    app.add_message<ngui::NguiClick>();
    ngui::NguiScreen screen;
    screen.nodes.push_back(ngui::NodeDef{});
    // The node has no button, so the click reaches it through the fallback to the first node of
    // that name.
    screen.nodes[0].name = "A";
    const auto entity = app.world().spawn(std::move(screen), ecs::InheritedVisibility{true});
    app.add_systems(app::Update, ecs::sys<menu_test_clicks>);
    std::vector<std::string> seen;
    // Reading after the click system lets a click be seen in the same frame it is sent.
    app.add_systems(app::Update, ecs::configure([&seen](ecs::MessageReader<ngui::NguiClick> clicks) {
                                            for (const auto& click : clicks.read()) seen.push_back(click.name);
                                        }).after(ecs::sys<menu_test_clicks>));
    // With the game clock stopped, a script timed by it would never get to its first click.
    app.world().resource_mut<app::GameTime>().paused = true;
    app.update(1.0);
    EXPECT_TRUE(seen.empty());
    // 1.0 s was too early; at 2.5 s of real time the first item fires, and only that one.
    app.update(1.5);
    EXPECT_EQ(seen, std::vector<std::string>{"A"});
    app.update(5.0);
    app.update(0.1);
    // The missing node blocks every later item.
    EXPECT_EQ(seen, std::vector<std::string>{"A"});
    EXPECT_EQ(app.world().component<ngui::NguiScreen>(entity).nodes.size(), 1u);
}

// A null screen and a screen without the string both give the built-in text. Line feeds are
// removed, not turned into spaces, so "No\nserver" becomes "Noserver".
TEST(Menu, TheToastTextIsTheScreensStringWithoutLineFeeds) {
    ngui::NguiScreen screen;
    EXPECT_EQ(unavailable_text(nullptr), "Server is not available, please check your internet connection");
    EXPECT_EQ(unavailable_text(&screen), "Server is not available, please check your internet connection");
    screen.strings["Key_0115"] = "No\nserver";
    EXPECT_EQ(unavailable_text(&screen), "Noserver");
}

}  // namespace
}  // namespace menu
