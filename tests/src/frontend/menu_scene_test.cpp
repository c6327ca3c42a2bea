#include "frontend/menu_scene.hpp"

#include <gtest/gtest.h>

#include <array>

#include "engine/app/app.hpp"
#include "shell/scene.hpp"
#include "shell/screenshot.hpp"
#include "support/env_guard.hpp"
#include "world/lighting.hpp"
#include "world/map.hpp"

namespace menu {
namespace {

using quill::ecs::Schedule;
using quill::ecs::ScheduleStore;
using quill::ecs::World;

Schedule* schedule(World& world, const quill::ecs::ScheduleLabel& label) {
    return world.resource_mut<ScheduleStore>().get(label);
}

TEST(MenuScene, SetsTheLobbyResources) {
    const support::EnvGuard lobby{"TRWK_LOBBY", "lobby_night"};
    auto app = quill::app::App::headless();
    World& world = app.world();
    world.insert_resource(map::MapInfo{{map::Marker{"A", {}}}, 1.0f, {}, {}, {}});
    setup_menu_scene(world);
    const auto& clear = world.resource<quill::window::ClearColor>();
    EXPECT_EQ((std::array{clear.r, clear.g, clear.b}), (std::array{0.08f, 0.1f, 0.14f}));
    EXPECT_EQ(world.resource<scene::CurrentMap>().name, "lobby_night");
    EXPECT_EQ(world.resource<map::MapInfo>(), map::MapInfo{});
}

// The lobby lights its map like a match does, and takes screenshots.
TEST(MenuScene, RegistersTheMapLightingAndTheScreenshotGroup) {
    auto app = quill::app::App::headless();
    World& world = app.world();
    setup_menu_scene(world);
    ASSERT_NE(schedule(world, scene::Startup), nullptr);
    EXPECT_EQ(schedule(world, scene::Startup)->instances_of(quill::ecs::sys<lighting::setup_map_lights>), 1u);
    EXPECT_EQ(schedule(world, scene::Startup)->instances_of(quill::ecs::sys<lighting::setup_map_fog>), 1u);
    EXPECT_TRUE(world.contains_resource<lighting::HasProbes>());
    ASSERT_NE(schedule(world, scene::Update), nullptr);
    EXPECT_EQ(schedule(world, scene::Update)->instances_of(quill::ecs::sys<screenshot::auto_screenshot>), 1u);
    EXPECT_EQ(schedule(world, scene::Update)->instances_of(quill::ecs::sys<screenshot::save_screenshot_on_key>), 1u);
}

}  // namespace
}  // namespace menu
