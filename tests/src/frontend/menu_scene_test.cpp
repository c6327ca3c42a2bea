/*
 * Runs the lobby's setup against a headless world and inspects the resources and schedules it
 * leaves behind. The first test calls the setup directly; the others register it as a scene hook,
 * request a scene and let the switch call it, as happens when moving between lobby and match.
 * Launch options must be in the world before the setup runs. Systems are counted, not just looked
 * for, because one registered twice would run twice a frame.
 */
#include "frontend/menu_scene.hpp"
#include "shell/engine.hpp"

#include <gtest/gtest.h>

#include <array>

#include "engine/app/app.hpp"
#include "frontend/menu_options.hpp"
#include "shell/launch_options.hpp"
#include "shell/scene.hpp"
#include "shell/screenshot.hpp"
#include "world/lighting.hpp"
#include "world/map.hpp"
#include "world/map_options.hpp"

namespace menu {
namespace {

using ecs::Schedule;
using ecs::ScheduleStore;
using ecs::World;

// Gives null when the label has no schedule. Tests look it up again after each switch instead of
// keeping the pointer, since a switch may rebuild the schedules.
Schedule* schedule(World& world, const ecs::ScheduleLabel& label) {
    return world.resource_mut<ScheduleStore>().get(label);
}

// What a lobby build reads of the launch options: the shell's, the lobby's own and the map lighting's.
void insert_launch_options(World& world, std::string lobby = "lobby") {
    world.insert_resource(launch::LaunchOptions{});
    world.insert_resource(MenuOptions{.lobby = std::move(lobby)});
    world.insert_resource(map::MapOptions{});
}

TEST(MenuScene, SetsTheLobbyResources) {
    auto app = app::App::headless();
    World& world = app.world();
    insert_launch_options(world, "lobby_night");
    // A leftover from an earlier map, with one marker in it. The setup must replace it with an
    // empty MapInfo, or the lobby would carry another map's data.
    world.insert_resource(map::MapInfo{{map::Marker{"A", {}}}, 1.0f, {}, {}, {}});
    setup_menu_scene(world);
    const auto& clear = world.resource<window::ClearColor>();
    EXPECT_EQ((std::array{clear.r, clear.g, clear.b}), (std::array{0.08f, 0.1f, 0.14f}));
    EXPECT_EQ(world.resource<scene::CurrentMap>().name, "lobby_night");
    EXPECT_EQ(world.resource<map::MapInfo>(), map::MapInfo{});
}

// The lobby lights its map like a match does, and takes screenshots: the switch that builds it
// adds the screenshot group, once.
TEST(MenuScene, RegistersTheMapLightingAndTheScreenshotGroup) {
    auto app = app::App::headless();
    World& world = app.world();
    insert_launch_options(world);
    // The middle hook is the one called for the menu scene; the empty ones add nothing.
    world.insert_resource(scene::SceneHooks{{}, setup_menu_scene, {}});
    // The request is only noted here, outside any world; nothing is built until switch_scene takes
    // it up.
    scene::request_scene(scene::SceneRequest::Menu{});
    scene::switch_scene(world);
    ASSERT_NE(schedule(world, scene::Startup), nullptr);
    EXPECT_EQ(schedule(world, scene::Startup)->instances_of(ecs::sys<lighting::setup_map_lights>), 1u);
    EXPECT_EQ(schedule(world, scene::Startup)->instances_of(ecs::sys<lighting::setup_map_fog>), 1u);
    EXPECT_TRUE(world.contains_resource<lighting::HasProbes>());
    ASSERT_NE(schedule(world, scene::Update), nullptr);
    EXPECT_EQ(schedule(world, scene::Update)->instances_of(ecs::sys<screenshot::auto_screenshot>), 1u);
    EXPECT_EQ(schedule(world, scene::Update)->instances_of(ecs::sys<screenshot::save_screenshot_on_key>), 1u);
}

// What the lobby inserts for itself is gone when the next scene starts; CurrentMap stays.
TEST(MenuScene, ItsMapInfoGoesWithTheLobby) {
    auto app = app::App::headless();
    World& world = app.world();
    insert_launch_options(world, "lobby_night");
    world.insert_resource(scene::SceneHooks{{}, setup_menu_scene, {}});
    scene::request_scene(scene::SceneRequest::Menu{});
    scene::switch_scene(world);
    // Makes sure the resource was there in the first place, so that its absence after the next
    // switch proves the removal.
    ASSERT_TRUE(world.contains_resource<map::MapInfo>());
    scene::request_scene(scene::SceneRequest::Setup{});
    scene::switch_scene(world);
    EXPECT_FALSE(world.contains_resource<map::MapInfo>());
    EXPECT_FALSE(world.contains_resource<lighting::HasProbes>());
    EXPECT_EQ(world.resource<scene::CurrentMap>().name, "lobby_night");
}

// Lobby, match, lobby: one instance of each lobby system, and the mode select starts afresh.
TEST(MenuScene, ReturningToTheLobbyStartsItAfresh) {
    auto app = app::App::headless();
    World& world = app.world();
    insert_launch_options(world);
    // The third hook adds the menu's systems to a match, such as the key that leads back to the
    // lobby.
    world.insert_resource(scene::SceneHooks{{}, setup_menu_scene, add_menu_match_systems});
    scene::request_scene(scene::SceneRequest::Menu{});
    scene::switch_scene(world);
    // Marks the state by hand. If the old resource survived the trip through the match, `open`
    // would still be true on return.
    world.resource_mut<mode_select::ModeSelect>().open = true;
    scene::request_scene(scene::SceneRequest::Game{"arena", std::nullopt, false});
    scene::switch_scene(world);
    EXPECT_FALSE(world.contains_resource<mode_select::ModeSelect>());
    // The match keeps the way back and the scripted clicks but not the lobby's own click handling;
    // in the lobby the key back is absent and lobby_clicks returns. The scripted clicks belong to
    // both, so they are the likeliest to be registered twice.
    EXPECT_EQ(schedule(world, scene::Update)->instances_of(ecs::sys<back_to_menu_key>), 1u);
    EXPECT_EQ(schedule(world, scene::Update)->instances_of(ecs::sys<menu_test_clicks>), 1u);
    EXPECT_EQ(schedule(world, scene::Update)->instances_of(ecs::sys<lobby_clicks>), 0u);
    scene::request_scene(scene::SceneRequest::Menu{});
    scene::switch_scene(world);
    EXPECT_FALSE(world.resource<mode_select::ModeSelect>().open);
    EXPECT_EQ(schedule(world, scene::Update)->instances_of(ecs::sys<lobby_clicks>), 1u);
    EXPECT_EQ(schedule(world, scene::Update)->instances_of(ecs::sys<menu_test_clicks>), 1u);
    EXPECT_EQ(schedule(world, scene::Update)->instances_of(ecs::sys<back_to_menu_key>), 0u);
    EXPECT_EQ(schedule(world, scene::PreStartup)->instances_of(ecs::sys<spawn_lobby_scene>), 1u);
    EXPECT_EQ(schedule(world, scene::Startup)->instances_of(ecs::sys<load_menu_screens>), 1u);
}

}  // namespace
}  // namespace menu
