// The kill checks and the position trace.
#include <string>

#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "player/player.hpp"
#include "shell/engine.hpp"

namespace player {

namespace {

// Goes through the children because the contact set sits on the collider child, not on the
// player's body. The trigger name matches on any part and in any case, so "DeadZone" counts; a
// child without contacts is skipped.
bool touches_dead_trigger(const ecs::Children& children, const ecs::Query<const physics::CollidingEntities&>& contacts,
                          const ecs::Query<const map::Trigger&>& triggers) {
    for (const ecs::Entity child : children.entities) {
        auto colliding = contacts.get(child);
        if (!colliding) continue;
        for (const ecs::Entity other : std::get<0>(*colliding).entities) {
            auto trigger = triggers.get(other);
            if (trigger && core::to_lower(std::get<0>(*trigger).name).find("dead") != std::string::npos) return true;
        }
    }
    return false;
}

}  // namespace

// A dead trigger, the touched_deadly flag or a height below KILL_HEIGHT counts as a kill. With
// health left, only the health drops to zero and the body stays where it is; without a
// PlayerState, or with health already at zero, the player goes back to spawn_point.
void kill_plane(ecs::Query<ecs::Transform&, Player&, const ecs::Children&> players,
                ecs::Query<const physics::CollidingEntities&> contacts, ecs::Query<const map::Trigger&> triggers,
                ecs::Option<ecs::ResMut<PlayerState>> state) {
    for (auto [transform, player, children] : players) {
        if (!touches_dead_trigger(children, contacts, triggers)) {
            const bool deadly = player.read().touched_deadly;
            // Cleared once taken, so one deadly touch does not kill again on the next run.
            if (deadly) player->touched_deadly = false;
            if (!deadly && transform.read().translation.y >= KILL_HEIGHT) continue;
        }
        if (state && state.get().read().health > 0.0f) {
            state->health = 0.0f;
            continue;
        }
        transform->translation = player.read().spawn_point;
        player->velocity = glm::vec3(0.0f);
    }
}

void trace_player(ecs::Res<launch::LaunchOptions> options, ecs::Res<app::GameTime> time,
                  ecs::Query<const ecs::Transform&, const Player&> players, ecs::Local<double> last) {
    if (!options->trace) return;
    // After a line at 10.0 s, a call at 10.4 returns and one at 10.5 logs.
    if (time->elapsed - *last < 0.5) return;
    *last = time->elapsed;
    for (auto [transform, p] : players)
        quill::log::info("player pos={:.2f} vel={:.2f} grounded={}", transform.translation, p.velocity, p.grounded);
}

}  // namespace player
