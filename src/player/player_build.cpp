// Registration of the player and camera systems in the game scene.
#include "match/frame_phases.hpp"
#include "player/cursor_lock.hpp"
#include "player/camera.hpp"
#include "player/camera_entities.hpp"
#include "player/cursor_lock.hpp"
#include "player/movement.hpp"
#include "player/player.hpp"
#include "player/player_audio.hpp"
#include "player/player_build.hpp"
#include "player/player_options.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"

namespace player {

// Registers the systems that move the player and the camera and sets up the resources they share.
// Movement runs in the fixed update, while the camera, the kill check and the sounds run per
// frame. The ordering constraints given here carry data from one system to the next.
void add_player_motion(ecs::World& world) {
    scene::add_scene_systems(world, scene::Startup,
                             ecs::group(ecs::sys<player_spawn>, ecs::configure(ecs::sys<camera::initial_view_from_env>)
                                                          .after(ecs::sys<player_spawn>)
                                                          .after(ecs::sys<camera::fixed_camera_from_env>)));
    // The chain lets a jump requested in a step be used by the move of that same step.
    scene::add_scene_systems(world, scene::FixedUpdate, phases::input(ecs::chain(ecs::sys<jump_input>, ecs::sys<player_move>)));
    scene::add_scene_systems(world, scene::Update,
                             ecs::group(phases::act(ecs::sys<kill_plane>), phases::present(ecs::sys<trace_player>)));
}

void build_player(ecs::World& world) {
    // Reads PlayerOptions, which must already be in the world when the scene is built.
    const bool fixed_view = world.resource<PlayerOptions>().camera.set;
    scene::insert_scene_resource(world, fixed_view ? camera::CameraMode::Fly : camera::CameraMode::Walk);
    camera::add_world_camera(world);
    // The order matters within a frame: the click locks the cursor before the mouse look needs it,
    // and the mode is toggled before the fly and follow systems, each of which has its own mode
    // condition.
    scene::add_scene_systems(world, scene::Update,
                             phases::input(
                                 ecs::chain(ecs::sys<cursor::lock_cursor_on_click>, ecs::sys<camera::toggle_free_camera>,
                                            ecs::sys<camera::mouse_look>,
                                            ecs::configure(ecs::sys<camera::fly_camera>).run_if(ecs::sys<camera::camera_mode_is_fly>),
                                            ecs::configure(ecs::sys<camera::camera_follow>).run_if(ecs::sys<camera::camera_mode_is_walk>))
                                     .in_set(camera::CameraSet{})));
    add_player_audio(world);
    scene::insert_scene_resource(world, PlayerState{});
}

// Registered on the app and not on the scene, so it does not depend on a match being built.
void add_player_systems(app::App& app) {
    app.add_systems(app::Update, ecs::configure(ecs::sys<camera::follow_look_setting>).after(ecs::sys<scene::run_scene_update>));
}

void build_player_scene(ecs::World& world) {
    add_player_motion(world);
    build_player(world);
}

}  // namespace player
