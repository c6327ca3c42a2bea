// The kill cam: while the player is dead, the camera glides to the bot that made the kill.
#include <algorithm>
#include <cmath>

#include "bots/tdm_bots_cameras.hpp"
#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "match/collision_layers.hpp"
#include "player/camera.hpp"
#include "shell/engine.hpp"

namespace tdm_bots {

namespace {

// Glides the camera from where it stood at the death to a raised spot in front of the killer,
// looking at it. The first dead frame stores the start and the player's own pivot; each frame then
// advances the time and follows the last attacker while it lives. Pivot and yaw give a direction,
// a ray along it gives the free distance, and both give the blended pose. A living player switches
// the state off, so the next death starts a fresh glide.
const glm::vec3 UP{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 PLAYER_PIVOT_RISE{0.0f, 0.5f, 0.0f};
constexpr glm::vec3 KILLER_PIVOT_RISE{0.0f, 1.0f, 0.0f};
// 15 degrees above the horizontal, looking back along -z before the turn.
constexpr glm::vec3 RAISED_BACK{0.0f, 0.25881904f, -0.9659258f};
constexpr float SIDE_TURN = 2.6179938f;  // 150 degrees
constexpr float LOOK_ABOVE = 0.034906585f;  // 2 degrees

}  // namespace

// The negated comparison also catches NaN, so a length that is zero or not finite gives no
// rotation instead of a broken one.
std::optional<glm::quat> look_rotation(glm::vec3 direction) {
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !std::isfinite(length)) return std::nullopt;
    return camera::look_from(glm::vec3(0.0f), direction / length).rotation;
}

// At yaw 0, which faces +z, this gives about (-0.48, 0.26, 0.84): in front of the bot, 30 degrees
// to its side and slightly raised.
glm::vec3 kill_cam_direction(float yaw) { return glm::angleAxis(yaw + SIDE_TURN, UP) * RAISED_BACK; }

// The ray runs from the pivot outward, so the camera stops in front of the first solid thing
// between them. The minimum wins over the wall gap when that thing is very close.
float kill_cam_distance(const physics::PhysicsWorld& physics, glm::vec3 pivot, glm::vec3 direction) {
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !std::isfinite(length)) return KILL_CAM_DISTANCE;
    const auto hit = physics::cast_ray(physics, pivot, direction / length, KILL_CAM_DISTANCE, physics::RayKind::Solid,
                                       physics::QueryFilter{collision::SOLID});
    if (!hit) return KILL_CAM_DISTANCE;
    return std::max(hit->distance - KILL_CAM_WALL_GAP, KILL_CAM_MIN_DISTANCE);
}

// Slow at both ends: a quarter of the glide gives 0.16, half gives 0.5, and any time past the end
// stays at 1.
float kill_cam_blend(float time) {
    const float s = std::clamp(time / KILL_CAM_GLIDE, 0.0f, 1.0f);
    return s * s * (3.0f - 2.0f * s);
}

ecs::Transform kill_cam_pose(const KillCam& cam, float distance, glm::quat current) {
    const float k = kill_cam_blend(cam.time);
    // The pivot is the current one, so once the blend reaches 1 the start has no more weight and
    // the camera moves along with the killer.
    ecs::Transform pose{(cam.pivot + kill_cam_direction(cam.yaw) * distance) * k + cam.start * (1.0f - k)};
    const auto look = look_rotation(cam.pivot - pose.translation);
    // Only the position is blended; the view turns to the pivot at once. The extra tilt is
    // multiplied on the right, so it turns about the camera's own side axis. A camera exactly at
    // the pivot has no direction and keeps its rotation.
    pose.rotation = look ? *look * glm::angleAxis(LOOK_ABOVE, glm::vec3(1.0f, 0.0f, 0.0f)) : current;
    return pose;
}

void kill_cam(ecs::Res<app::GameTime> time, ecs::Option<ecs::Res<player::PlayerState>> state, ecs::Option<ecs::Res<TdmScores>> scores,
              ecs::Query<const ecs::Transform&, const PlayerBot&, const BotVitals&> bots,
              ecs::Query<const ecs::Transform&, const player::Player&> players,
              ecs::Query<ecs::Transform&, ecs::GlobalTransform&, ecs::With<camera::PlayerCamera>> cameras,
              ecs::Res<physics::PhysicsWorld> physics, ecs::Local<KillCam> cam) {
    if (!state || state->health > 0.0f) {
        cam->active = false;
        return;
    }
    auto camera = cameras.single();
    if (!camera) return;
    auto& [transform, global] = *camera;
    if (!cam->active) {
        *cam = KillCam{.active = true, .start = transform.read().translation};
        // The player's own body is the pivot until a living killer is found, and stays so for a
        // death without one.
        if (const auto player = players.single()) {
            const auto& [at, body] = *player;
            cam->pivot = at.translation + PLAYER_PIVOT_RISE;
            cam->yaw = body.yaw;
        } else {
            cam->pivot = transform.read().translation;
        }
    }
    cam->time += static_cast<float>(time->delta);
    if (scores && scores->last_attacker)
        if (const auto killer = bots.get(*scores->last_attacker)) {
            const auto& [at, bot, vitals] = *killer;
            // A killer that is dead or gone leaves the last pivot and yaw in place, so the camera
            // does not jump.
            if (vitals.health > 0.0f) {
                cam->pivot = at.translation + KILLER_PIVOT_RISE;
                cam->yaw = bot.yaw;
            }
        }
    const glm::vec3 direction = kill_cam_direction(cam->yaw);
    const float distance = kill_cam_distance(*physics, cam->pivot, direction);
    const ecs::Transform pose = kill_cam_pose(*cam, distance, transform.read().rotation);
    // The global transform is written along with the local one, so a later reader in this frame
    // sees the new pose and not the old one.
    transform->translation = pose.translation;
    transform->rotation = pose.rotation;
    *global = ecs::GlobalTransform{transform.read().matrix()};
    quill::log::debug("kill cam: t {:.2f} pivot {:.1} cam {:.1} dist {:.1f}", cam->time, cam->pivot, transform.read().translation, distance);
}

}  // namespace tdm_bots
