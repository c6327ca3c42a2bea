// The camera chain of the game scene and the start-up view.
#include "engine/core/log.hpp"
#include "player/camera.hpp"
#include "player/player.hpp"
#include "player/player_options.hpp"
#include "shell/engine.hpp"

namespace camera {

using controls::InputAction;
using window::KeyCode;

namespace {

constexpr float DEGREES = 0.017453292f;
constexpr float FAST_FLIGHT = 4.0f;

}  // namespace

void toggle_free_camera(controls::ActionInput input, ecs::ResMut<CameraMode> mode) {
    // Reacts to the press, not the hold, so a key kept down flips the mode once.
    if (!input.action_just_pressed(InputAction::FreeCamera)) return;
    *mode = mode.read() == CameraMode::Walk ? CameraMode::Fly : CameraMode::Walk;
    quill::log::info("camera mode: {}", camera_mode_name(mode.read()));
}

void mouse_look(ecs::Option<ecs::Res<window::CursorOptions>> cursor, ecs::Option<ecs::Res<window::MouseMotion>> motion,
                ecs::Option<ecs::Res<settings::Settings>> settings, ecs::Query<ecs::Transform&, const PlayerCamera&> cameras,
                ecs::Query<player::Player&> players) {
    auto camera = cameras.single();
    if (!camera || players.empty()) return;
    auto& [transform, look_settings] = *camera;
    const bool grabbed = cursor && window::cursor_grabbed(*cursor);
    // Without motion the rotation is left unwritten; look would otherwise rebuild it from yaw and
    // pitch and clamp the pitch.
    if (grabbed && motion && ((*motion).dx != 0.0f || (*motion).dy != 0.0f)) {
        const bool invert_y = settings && (*settings).invert_y;
        // At sensitivity 0.0025 a dx of 100 lowers the yaw by 0.25 radians, a turn to the right.
        transform->rotation = look(transform.read().rotation, (*motion).dx, (*motion).dy, look_settings.sensitivity, invert_y);
    }
    // Read after the turn, so the player faces where the camera looks in this same frame, even
    // when the cursor is free.
    const float yaw = split_yaw_pitch(transform.read().rotation).yaw;
    for (auto [p] : players) p->yaw = yaw;
}

void follow_look_setting(ecs::Res<settings::Settings> settings, ecs::Query<PlayerCamera&> cameras) {
    if (!settings.is_changed()) return;
    const float sensitivity = look_sensitivity(settings->sensitivity);
    // A change to some other setting also gets here; comparing first leaves cameras with the right
    // value unwritten.
    for (auto [camera] : cameras)
        if (camera.read().sensitivity != sensitivity) camera->sensitivity = sensitivity;
}

void fly_camera(controls::ActionInput input, ecs::Res<app::GameTime> time, ecs::Query<ecs::Transform&, const PlayerCamera&> cameras) {
    for (auto [transform, camera] : cameras) {
        const glm::quat rotation = transform.read().rotation;
        // Forward includes the pitch, so flying forward while looking up climbs. Up is the world's
        // axis, whatever the camera's tilt.
        const glm::vec3 forward = rotation * glm::vec3(0, 0, -1);
        const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
        const glm::vec3 up(0, 1, 0);
        const auto held = [&](KeyCode key) { return window::is_held(input.keys, key); };
        glm::vec3 d(0.0f);
        if (input.action_pressed(InputAction::Forward)) d += forward;
        if (input.action_pressed(InputAction::Back)) d -= forward;
        if (input.action_pressed(InputAction::Right)) d += right;
        if (input.action_pressed(InputAction::Left)) d -= right;
        if (input.action_pressed(InputAction::Jump) || held(KeyCode::KeyE)) d += up;
        if (held(KeyCode::ControlLeft) || held(KeyCode::KeyQ)) d -= up;
        // Opposite keys cancel to zero, which normalize would turn into NaN. Otherwise diagonals
        // are cut back to length 1, so Forward with Right is no faster than Forward alone.
        if (glm::length(d) > 0.0f) d = glm::normalize(d);
        const float multiplier = held(KeyCode::ShiftLeft) ? FAST_FLIGHT : 1.0f;
        // With fly_speed 10, Shift held and a frame of 0.02 s, the camera moves 0.8.
        if (d != glm::vec3(0.0f)) transform->translation += d * camera.fly_speed * multiplier * static_cast<float>(time->delta);
    }
}

void camera_follow(ecs::Query<ecs::Transform&, ecs::With<PlayerCamera>> cameras,
                   ecs::Query<const ecs::Transform&, ecs::With<player::Player>> players) {
    auto body = players.single();
    if (!body) return;
    const glm::vec3 eyes = std::get<0>(*body).translation + EYE_OFFSET;
    // Only the position comes from the body; the rotation stays as mouse_look left it. The eye
    // offset is not rotated: a body at height 1 has its eyes at 1.7.
    for (auto [transform] : cameras) ecs::set_if_neq(transform, ecs::Transform{eyes, transform.read().rotation, transform.read().scale});
}

void initial_view_from_env(ecs::Res<player::PlayerOptions> options, ecs::Query<ecs::Transform&, ecs::With<PlayerCamera>> cameras) {
    // The test is on set, not numbers: if set holds while numbers is empty, the camera keeps the
    // identity view it was spawned with.
    if (options->camera.set) return;
    // Positive yaw turns left: 90 degrees takes the view from -Z to -X.
    const glm::quat rotation = yaw_pitch_rotation(options->yaw_degrees * DEGREES, options->pitch_degrees * DEGREES);
    for (auto [transform] : cameras) transform->rotation = rotation;
}

// Without a CameraMode resource both conditions are false, so neither mode's systems run.
bool camera_mode_is_walk(ecs::Option<ecs::Res<CameraMode>> mode) { return mode && *mode == CameraMode::Walk; }
bool camera_mode_is_fly(ecs::Option<ecs::Res<CameraMode>> mode) { return mode && *mode == CameraMode::Fly; }

}  // namespace camera
