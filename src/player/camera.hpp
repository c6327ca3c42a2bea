#pragma once
// The first-person camera: mouse look, following the player's eyes in Walk, free flight in Fly.
#include <array>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/window/window.hpp"
#include "match/match_state.hpp"
#include "player/action_input.hpp"
#include "shell/engine.hpp"
#include "shell/settings.hpp"

namespace player {
struct Player;
struct PlayerOptions;
}

namespace camera {

// Settings' sensitivity (clamped to 0..1) as radians per unit of mouse motion.
float look_sensitivity(float setting);

// Walk follows the player; Fly is the free camera (the body stands still).
enum class CameraMode { Walk, Fly };
std::string_view camera_mode_name(CameraMode mode);

// The camera systems of the game scene; the camera feel runs after it.
struct CameraSet : ecs::SystemSet {};

inline constexpr glm::vec3 EYE_OFFSET{0.0f, 0.7f, 0.0f};
inline constexpr float PITCH_LIMIT = 1.5607964f;  // a right angle less 0.01

// Yaw about the vertical axis, then pitch about the camera's own x axis.
glm::quat yaw_pitch_rotation(float yaw, float pitch);
struct YawPitch {
    float yaw = 0.0f;
    float pitch = 0.0f;
};
YawPitch split_yaw_pitch(glm::quat rotation);
// The rotation after a frame's mouse motion.
glm::quat look(glm::quat rotation, float dx, float dy, float sensitivity, bool invert_y);
// TRWK_CAM's "eye x, y, z, target x, y, z": the camera's transform looking from eye to target.
ecs::Transform fixed_view(const std::array<float, 6>& numbers);
// The transform looking from eye toward target with +Y up (identity when they coincide).
ecs::Transform look_from(glm::vec3 eye, glm::vec3 target);

// The systems of the camera chain and the start-up view.
void toggle_free_camera(controls::ActionInput input, ecs::ResMut<CameraMode> mode);
// Turns the camera by the frame's mouse motion only while the window grabs the cursor; always
// hands the camera's yaw to the player. Does nothing while there is no player.
void mouse_look(ecs::Option<ecs::Res<window::CursorOptions>> cursor,
                ecs::Option<ecs::Res<window::MouseMotion>> motion,
                ecs::Option<ecs::Res<settings::Settings>> settings,
                ecs::Query<ecs::Transform&, const PlayerCamera&> cameras, ecs::Query<player::Player&> players);
void fly_camera(controls::ActionInput input, ecs::Res<app::GameTime> time,
                ecs::Query<ecs::Transform&, const PlayerCamera&> cameras);
void camera_follow(ecs::Query<ecs::Transform&, ecs::With<PlayerCamera>> cameras,
                   ecs::Query<const ecs::Transform&, ecs::With<player::Player>> players);
// TRWK_YAW and TRWK_PITCH (degrees) turn the camera at the start, unless TRWK_CAM fixes the view.
void initial_view_from_env(ecs::Res<player::PlayerOptions> options,
                           ecs::Query<ecs::Transform&, ecs::With<PlayerCamera>> cameras);

// Gives every player camera the look sensitivity of Settings when they changed.
void follow_look_setting(ecs::Res<settings::Settings> settings, ecs::Query<PlayerCamera&> cameras);

// Run conditions of the camera chain.
bool camera_mode_is_walk(ecs::Option<ecs::Res<CameraMode>> mode);
bool camera_mode_is_fly(ecs::Option<ecs::Res<CameraMode>> mode);

}  // namespace camera
