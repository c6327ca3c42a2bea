// The automation aim: the player camera turns to the nearest living zombie.
#include <algorithm>
#include <vector>

#include "bots/bots.hpp"
#include "bots/bots_options.hpp"
#include "player/camera.hpp"
#include "shell/engine.hpp"

namespace bots {

namespace {

constexpr glm::vec3 ROOT_AIM_LIFT{0.0f, 1.2f, 0.0f};

glm::vec3 translation_of(const ecs::GlobalTransform& global) { return glm::vec3(global.matrix[3]); }

// Fills the root position for every zombie, while head and body come only from direct children
// that the hit-collider query matches. A zombie with no such child keeps both empty, and aim_point
// then falls back to the lifted root.
AimCandidate candidate(const Bot& bot, const ecs::GlobalTransform& global, const ecs::Children* children,
                       const ecs::Query<const ecs::GlobalTransform&, const BotPart&, const BotHead*>& hit_colliders) {
    AimCandidate out;
    out.state = bot.state;
    out.root = translation_of(global);
    if (!children) return out;
    for (const ecs::Entity child : children->entities) {
        const auto collider = hit_colliders.get(child);
        if (!collider) continue;
        const glm::vec3 at = translation_of(std::get<0>(*collider));
        if (std::get<2>(*collider)) {
            // The first match of each kind wins. A head child never fills the body slot, even when
            // a head is already stored.
            if (!out.head) out.head = at;
        } else if (!out.body) {
            out.body = at;
        }
    }
    return out;
}

}  // namespace

glm::vec3 aim_point(const AimCandidate& zombie, bool head_aim) {
    if (head_aim && zombie.head) return *zombie.head;
    if (zombie.body) return *zombie.body;
    return zombie.root + ROOT_AIM_LIFT;
}

// On equal distances the earlier point stays: with best 9 m away and living zombies at 7, 7 and 4
// m, the last wins; if that one is dead, the first at 7 m does.
glm::vec3 fold_autoaim_candidates(std::span<const AimCandidate> zombies, bool head_aim, glm::vec3 origin, glm::vec3 best) {
    for (const AimCandidate& zombie : zombies) {
        if (zombie.state == BotState::Dead) continue;
        const glm::vec3 point = aim_point(zombie, head_aim);
        if (glm::distance(origin, point) < glm::distance(origin, best)) best = point;
    }
    return best;
}

void auto_aim(ecs::Res<BotOptions> options, ecs::Query<const Bot&, const ecs::GlobalTransform&, const ecs::Children*> zombies,
              ecs::Query<const ecs::GlobalTransform&, const BotPart&, const BotHead*> hit_colliders,
              ecs::Query<ecs::Transform&, ecs::With<camera::PlayerCamera>> cameras) {
    if (!options->autoaim) return;
    const bool head_aim = *options->autoaim == "head";
    std::vector<AimCandidate> candidates;
    for (auto [bot, global, children] : zombies) candidates.push_back(candidate(bot, global, children, hit_colliders));
    // The fold needs a living zombie's point as its seed, because an arbitrary one could be nearer
    // than every zombie and win. With none alive the cameras stay as they are.
    const auto first = std::find_if(candidates.begin(), candidates.end(), [](const AimCandidate& c) { return c.state != BotState::Dead; });
    if (first == candidates.end()) return;
    for (auto [transform] : cameras) {
        const glm::vec3 eye = transform.read().translation;
        const glm::vec3 target = fold_autoaim_candidates(candidates, head_aim, eye, aim_point(*first, head_aim));
        ecs::Transform aimed = camera::look_from(eye, target);
        // The aimed transform is built from eye and target alone, so the camera's own scale is
        // carried over.
        aimed.scale = transform.read().scale;
        ecs::set_if_neq(transform, aimed);
    }
}

}  // namespace bots
