// The runtime's systems join the menu and game scenes, in their order, anew with each scene.
#include "ngui/ngui_plugin.hpp"
#include "shell/engine.hpp"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "ngui/image_systems.hpp"
#include "ngui/input.hpp"
#include "ngui/layout_pass.hpp"
#include "ngui/ngui_options.hpp"
#include "shell/launch_options.hpp"
#include "shell/scene.hpp"

namespace ngui {
namespace {

// Counts how often a system is registered in the current Update schedule. A world without that
// schedule counts as 0 and does not fail.
template <auto F>
std::size_t in_update(ecs::World& world) {
    auto* update = world.resource_mut<ecs::ScheduleStore>().get(scene::Update);
    return update ? update->instances_of(ecs::sys<F>) : 0;
}

// Adds up nine systems, so one registration of each gives 9. A system added to the runtime must be
// added here too, and the expected count raised.
std::size_t runtime_systems(ecs::World& world) {
    return in_update<convert_atlas_texels>(world) + in_update<ngui_layout>(world) + in_update<ngui_press_from_env>(world) +
           in_update<ngui_button_highlight>(world) + in_update<ngui_press>(world) + in_update<ngui_click>(world) +
           in_update<ngui_apply_images>(world) + in_update<ngui_apply_texture_rects>(world) +
           in_update<ngui_slider_drag>(world);
}

TEST(NguiPlugin, TheMenuAndGameScenesRunTheRuntimeAndTheImportSceneDoesNot) {
    auto app = app::App::headless();
    ecs::World& world = app.world();
    world.insert_resource(launch::LaunchOptions{});
    // The first hook adds nothing and belongs to the setup scene; the other two are for menu and
    // game. The hooks must be in the world before the first switch.
    world.insert_resource(scene::SceneHooks{[](ecs::World&) {}, add_ngui_systems, add_ngui_systems});
    // Menu is requested twice in a row to show that the schedule starts anew: if systems piled up,
    // the second pass would count 18.
    const scene::SceneRequest requests[] = {scene::SceneRequest::Menu{}, scene::SceneRequest::Menu{},
                                            scene::SceneRequest::Game{"arena", std::nullopt, false}};
    for (const auto& request : requests) {
        // The request only takes effect in switch_scene, so the order of these two calls matters.
        scene::request_scene(request);
        scene::switch_scene(world);
        EXPECT_EQ(runtime_systems(world), 9u) << scene::debug(request);
        const auto names = world.resource_mut<ecs::ScheduleStore>().get(scene::Update)->ordered_names();
        const auto convert = std::find(names.begin(), names.end(), std::string(ecs::sys<convert_atlas_texels>.name));
        const auto layout = std::find(names.begin(), names.end(), std::string(ecs::sys<ngui_layout>.name));
        EXPECT_LT(convert, layout) << "the layout draws converted texels";
        const auto click = std::find(names.begin(), names.end(), std::string(ecs::sys<ngui_click>.name));
        EXPECT_LT(layout, click) << "the input systems act on this frame's layout";
    }
    // Coming straight after the game scene, this also shows that its systems do not linger.
    scene::request_scene(scene::SceneRequest::Setup{});
    scene::switch_scene(world);
    EXPECT_EQ(runtime_systems(world), 0u);
}

// The second call repeats the registration on the same app, and both message resources must be
// present afterwards.
TEST(NguiPlugin, RegistersBothMessagesOnce) {
    auto app = app::App::headless();
    add_ngui_messages(app);
    add_ngui_messages(app);
    EXPECT_TRUE(app.world().contains_resource<ecs::Messages<NguiClick>>());
    EXPECT_TRUE(app.world().contains_resource<ecs::Messages<NguiSlider>>());
}

}  // namespace
}  // namespace ngui
