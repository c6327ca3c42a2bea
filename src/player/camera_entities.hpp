#pragma once
// The render side of the match's cameras: the world camera (with TRWK_CAM's fixed view) and the
// first-person view-model camera below it.
#include "engine/ecs/ecs.hpp"
#include "engine/render/render.hpp"
#include "shell/engine.hpp"
#include "shell/settings.hpp"

namespace player {
struct PlayerOptions;
}

namespace camera {

inline constexpr float WORLD_NEAR = 0.1f;
inline constexpr float WORLD_FAR = 5000.0f;
inline constexpr float VIEW_MODEL_FOV = 1.0471976f;  // 60 degrees
inline constexpr float VIEW_MODEL_NEAR = 0.01f;
inline constexpr float VIEW_MODEL_FAR = 1000.0f;
inline constexpr render::RenderLayers VIEW_MODEL_LAYERS = render::RenderLayers::layer(1);

// The world camera's projection: the settings' field of view in degrees as radians (kept as
// saved; the renderer holds it to a usable range when it builds the matrix).
render::PerspectiveProjection world_projection(float fov_degrees);

// Startup: spawns the camera with PlayerCamera at TRWK_CAM's eye looking at its target (six
// comma-separated numbers), else at the origin looking along -Z.
void fixed_camera_from_env(ecs::Res<player::PlayerOptions> options,
                           ecs::Option<ecs::Res<settings::Settings>> settings, ecs::Commands commands);

// Startup: fixed_camera_from_env in lighting::CameraSpawn (the map's lighting runs after it).
void add_world_camera(ecs::World& world);

// Spawns the view-model camera as a child of `camera`: order 1, clears only depth, sees layer 1.
ecs::Entity spawn_view_model_camera(ecs::Commands& commands, ecs::Entity camera);

}  // namespace camera
