#pragma once
// The Team Fight's two takeovers of the player's camera, both after the transform propagation:
// the kill cam, which glides to the bot that killed the player and watches it while the player
// is dead, and the bot view (TRWK_BOT_VIEW), a debugging aid that shows one living bot from
// 3.5 m. Both write the camera's global transform too, so the new pose is drawn in its frame.
// build_tdm_bots registers them with no order between them: the one that runs last decides.
#include <cstdint>
#include <optional>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "bots/tdm_bots.hpp"
#include "bots/tdm_bots_options.hpp"
#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/physics/physics.hpp"
#include "shell/engine.hpp"

namespace tdm_bots {

// The camera's rotation looking along `direction` with +y up; none for a zero (or not finite)
// direction, which has no look: the camera then keeps its rotation.
std::optional<glm::quat> look_rotation(glm::vec3 direction);

// ---- the kill cam ------------------------------------------------------------------------------

inline constexpr float KILL_CAM_GLIDE = 0.7f;  // s from the camera's spot to the killer
inline constexpr float KILL_CAM_DISTANCE = 5.0f;
inline constexpr float KILL_CAM_MIN_DISTANCE = 1.5f;
inline constexpr float KILL_CAM_WALL_GAP = 0.2f;

// What the kill cam keeps between frames; cleared whenever the player lives, so every death
// starts a new glide.
struct KillCam {
    bool active = false;
    glm::vec3 start{0.0f};
    float time = 0.0f;  // s since the death
    glm::vec3 pivot{0.0f};
    float yaw = 0.0f;
};

// The unit direction from the pivot to the camera for a killer facing `yaw`: 15 degrees above
// the horizontal, 30 degrees to the side of the killer's forward, so the camera faces it.
glm::vec3 kill_cam_direction(float yaw);
// 5 m along `direction`, or 0.2 m short of a solid in the way but at least 1.5 m.
float kill_cam_distance(const physics::PhysicsWorld& physics, glm::vec3 pivot, glm::vec3 direction);
// The eased share of the glide `time` seconds in: 0 at the start, 0.5 halfway, 1 from 0.7 s.
float kill_cam_blend(float time);
// The camera after one frame of the glide, looking at the pivot and 2 degrees above it (keeping
// `current` when it stands on the pivot).
ecs::Transform kill_cam_pose(const KillCam& cam, float distance, glm::quat current);

// PostUpdate: while the player is dead, moves the single player camera toward the spot in front of
// the last attacker (followed while it lives) and logs "kill cam: t .. pivot .. cam .. dist .." at
// debug level every frame.
void kill_cam(ecs::Res<app::GameTime> time, ecs::Option<ecs::Res<player::PlayerState>> state,
              ecs::Option<ecs::Res<TdmScores>> scores,
              ecs::Query<const ecs::Transform&, const PlayerBot&, const BotVitals&> bots,
              ecs::Query<const ecs::Transform&, const player::Player&> players,
              ecs::Query<ecs::Transform&, ecs::GlobalTransform&, ecs::With<camera::PlayerCamera>> cameras,
              ecs::Res<physics::PhysicsWorld> physics, ecs::Local<KillCam> cam);

// ---- the bot view ------------------------------------------------------------------------------

inline constexpr float BOT_VIEW_DISTANCE = 3.5f;
inline constexpr float BOT_VIEW_RISE = 0.6f;
inline constexpr float BOT_VIEW_MIN_DISTANCE = 0.8f;
inline constexpr float BOT_VIEW_WALL_GAP = 0.3f;

// TRWK_BOT_VIEW: "N" or "N,A" (further parts ignored): the N-th living bot, from 0, seen from A
// degrees about it (0 in front of it, 180 behind). An N that does not read gives 0, an A that is
// missing or not a finite number gives 0.
struct BotView {
    std::uint32_t index = 0;
    float degrees = 0.0f;
    bool operator==(const BotView&) const = default;
};
BotView parse_bot_view(std::string_view text);

// The camera 3.5 m from the pivot (1 m above the bot's feet), 0.6 m up, along the bot's forward
// turned by the view's angle; pulled in to 0.3 m short of a solid, at least 0.8 m.
ecs::Transform bot_view_pose(const physics::PhysicsWorld& physics, glm::vec3 bot_position, float bot_yaw,
                                    float degrees, glm::quat current);

// PostUpdate: with TRWK_BOT_VIEW, places the single player camera at the chosen living bot every
// frame; nothing when fewer bots live.
void bot_view_camera(ecs::Res<TdmBotOptions> options,
                     ecs::Query<const ecs::Transform&, const PlayerBot&, const BotVitals&> bots,
                     ecs::Query<ecs::Transform&, ecs::GlobalTransform&, ecs::With<camera::PlayerCamera>> cameras,
                     ecs::Res<physics::PhysicsWorld> physics);

}  // namespace tdm_bots
