// The bot view: with TRWK_BOT_VIEW the camera shows one living bot from 3.5 m.
#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "bots/tdm_bots_cameras.hpp"
#include "engine/core/numbers.hpp"
#include "match/collision_layers.hpp"
#include "shell/engine.hpp"

namespace tdm_bots {

namespace {

// While the option is set, each run counts through the living bots to the chosen one, works out a
// camera pose around it and writes that pose over the player camera's. The option text is parsed
// anew every time, so no state is kept between frames. A solid in the way pulls the camera in
// along the same line, so the viewing angle stays and just the distance shrinks.
const glm::vec3 UP{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 PIVOT_RISE{0.0f, 1.0f, 0.0f};

}  // namespace

BotView parse_bot_view(std::string_view text) {
    const std::size_t comma = text.find(',');
    BotView view;
    view.index = core::parse_u32(text.substr(0, comma)).value_or(0);
    if (comma == std::string_view::npos) return view;
    const std::string_view rest = text.substr(comma + 1);
    const auto degrees = core::parse_f32(rest.substr(0, rest.find(',')));
    if (degrees && std::isfinite(*degrees)) view.degrees = *degrees;
    return view;
}

ecs::Transform bot_view_pose(const physics::PhysicsWorld& physics, glm::vec3 bot_position, float bot_yaw, float degrees,
                             glm::quat current) {
    const glm::vec3 pivot = bot_position + PIVOT_RISE;
    // The rise is added after the turn, so the angle changes the side and not the height. The full
    // offset is sqrt(3.5² + 0.6²), about 3.55 m.
    const glm::vec3 offset = glm::angleAxis(bot_yaw + glm::radians(degrees), UP) * glm::vec3(0.0f, 0.0f, BOT_VIEW_DISTANCE) +
                             glm::vec3(0.0f, BOT_VIEW_RISE, 0.0f);
    const float length = glm::length(offset);
    ecs::Transform pose{pivot, current};
    if (!(length > 0.0f) || !std::isfinite(length)) return pose;
    float distance = length;
    // A solid hit at 2 m puts the camera at 1.7 m; one at 1 m would give 0.7 m, which is raised to
    // 0.8 m.
    if (const auto hit = physics::cast_ray(physics, pivot, offset / length, length, physics::RayKind::Solid,
                                           physics::QueryFilter{collision::SOLID}))
        distance = std::max(hit->distance - BOT_VIEW_WALL_GAP, BOT_VIEW_MIN_DISTANCE);
    pose.translation = pivot + offset / length * distance;
    pose.rotation = look_rotation(pivot - pose.translation).value_or(current);
    return pose;
}

void bot_view_camera(ecs::Res<TdmBotOptions> options, ecs::Query<const ecs::Transform&, const PlayerBot&, const BotVitals&> bots,
                     ecs::Query<ecs::Transform&, ecs::GlobalTransform&, ecs::With<camera::PlayerCamera>> cameras,
                     ecs::Res<physics::PhysicsWorld> physics) {
    if (!options->bot_view) return;
    const BotView view = parse_bot_view(*options->bot_view);
    std::uint32_t living = 0;
    for (auto [at, bot, vitals] : bots) {
        // The health test comes first, so a dead bot does not advance the count: with healths 0,
        // 50 and 80, index 1 is the third bot.
        if (!(vitals.health > 0.0f) || living++ != view.index) continue;
        auto camera = cameras.single();
        if (!camera) return;
        auto& [transform, global] = *camera;
        const ecs::Transform pose = bot_view_pose(*physics, at.translation, bot.yaw, view.degrees, transform.read().rotation);
        transform->translation = pose.translation;
        transform->rotation = pose.rotation;
        *global = ecs::GlobalTransform{transform.read().matrix()};
        return;
    }
}

}  // namespace tdm_bots
