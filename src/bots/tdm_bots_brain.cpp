// The Team Fight bots' brain, once per fixed step: whom each bot fights, where it looks, when it
// shoots and whether the shot lands.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "bots/tdm_bots_systems.hpp"
#include "engine/core/log.hpp"
#include "match/collision_layers.hpp"
#include "shell/engine.hpp"
#include "shell/sound.hpp"
#include "world/map_collision.hpp"

namespace tdm_bots {

namespace {

// A step first takes a snapshot of the bots and the player, then lets each living bot act on it:
// timers run down, the target is checked at intervals, and the bot either turns and shoots or
// wanders. Damage to the player lands at once, while damage between bots is queued and applied
// after the loop. Random choices draw from the acting bot's own generator, so adding, removing or
// reordering a draw changes everything that bot does afterwards.
constexpr float PI = std::numbers::pi_v<float>;
constexpr float FIRE_ALIGNMENT = 0.15f;  // rad of aim error a shot allows
// Compared with a squared horizontal distance, so the reach is about 2.45 m.
constexpr float MELEE_REACH_SQUARED = 6.0f;
constexpr float MELEE_HEIGHT = 1.2f;
constexpr float BURST_INTERVAL = 0.25f;  // weapons faster than this fire in bursts
constexpr float WANDER_COOLDOWN = 0.3f;
constexpr float GOAL_REACHED = 2.0f;
constexpr int WANDER_PICKS = 6;
constexpr float SHOT_VOLUME = 0.7f;

// One bot as every bot sees it during a run, taken before any acts.
struct Seen {
    ecs::Entity entity;
    glm::vec3 position;
    Team team;
    bool alive;
};

// The defaults stand for no player at all; the target searches test both flags before they use the
// position.
struct ThePlayerSeen {
    bool present = false;
    bool alive = false;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
};

// A bot's hit on another bot, held back until every bot has acted.
struct PendingHit {
    ecs::Entity victim;
    ecs::Entity attacker;
    float damage;
};

glm::vec3 eye(glm::vec3 position) { return position + glm::vec3(0.0f, EYE_HEIGHT, 0.0f); }

// Where the target is while it can still be fought: a living bot of the snapshot, or the living player.
std::optional<glm::vec3> locate(const Target& target, std::span<const Seen> seen, const ThePlayerSeen& player) {
    if (std::holds_alternative<ThePlayer>(target)) {
        if (player.present && player.alive) return player.position;
        return std::nullopt;
    }
    const ecs::Entity entity = std::get<ecs::Entity>(target);
    for (const Seen& other : seen)
        if (other.entity == entity) return other.alive ? std::optional<glm::vec3>(other.position) : std::nullopt;
    return std::nullopt;
}

// Two parallel lists: an index found in the positions picks the same entry of the targets, so both
// must grow together.
struct Candidates {
    std::vector<glm::vec3> positions;
    std::vector<Target> targets;
};

// The living enemies in snapshot order, then the player for a Red bot.
Candidates enemies_of(Team team, std::span<const Seen> seen, const ThePlayerSeen& player) {
    Candidates out;
    for (const Seen& other : seen) {
        if (!other.alive || other.team == team) continue;
        out.positions.push_back(other.position);
        out.targets.push_back(other.entity);
    }
    if (team == Team::Red && player.present && player.alive) {
        out.positions.push_back(player.position);
        out.targets.push_back(ThePlayer{});
    }
    return out;
}

// The target kept, a new one chosen, or none.
void reevaluate_target(PlayerBot& bot, BotVitals& vitals, glm::vec3 position, glm::vec3 facing, const Detector& detector,
                       const physics::PhysicsWorld& physics, std::span<const Seen> seen, const ThePlayerSeen& player) {
    // Keeping a target needs distance and a clear line but not the view cone, so a bot does not
    // drop an enemy that has stepped behind it.
    if (bot.target) {
        const auto at = locate(*bot.target, seen, player);
        if (at && glm::distance(*at, position) < detector.distanceToLoseAwarness && bot_line_of_sight(physics, eye(position), eye(*at)))
            return;
    }
    const Candidates candidates = enemies_of(vitals.team, seen, player);
    const auto chosen = nearest_visible_enemy(position, facing, detector, physics, candidates.positions);
    if (!chosen) {
        bot.target.reset();
        return;
    }
    const Target& next = candidates.targets[*chosen];
    // The delay starts again only when the target changes or there was none. With skill 0.6 and a
    // draw of 0.5 it is 0.25 + 0.5 * 0.4 = 0.45 s.
    if (!bot.target || *bot.target != next) bot.reaction_timer = 0.25f + next_draw(vitals.rng) * (1.0f - bot.skill);
    bot.target = next;
}

// The share of the shot that lands (0 is a miss) before the sight check.
float shot_fraction(PlayerBot& bot, BotVitals& vitals, float distance, bool at_player, float factor) {
    const bool dodging = vitals.dodge_timer > 0.0f;
    // A gun fired at the player rolls every pellet and can land in part. Melee blows and shots at
    // bots are one roll for all or nothing.
    if (at_player && !bot.melee)
        return pellet_hit_fraction(vitals.rng, bot.pellets, spread_degrees(bot.skill, factor, dodging, bot.pellets), distance);
    const float chance = hit_chance(bot.melee, bot.skill, distance, dodging, at_player);
    return chance > next_draw(vitals.rng) ? 1.0f : 0.0f;
}

void decide_dodge(PlayerBot& bot, BotVitals& vitals, const Controller& controller, float dt) {
    bot.decision_timer -= dt;
    // The decision timer keeps running through a dodge or a reaction delay, so a decision that
    // fell due meanwhile is taken as soon as both are over.
    if (bot.decision_timer > 0.0f || vitals.dodge_timer > 0.0f || bot.reaction_timer > 0.0f) return;
    bot.decision_timer = 1.5f + 1.5f * next_draw(vitals.rng);
    if (next_draw(vitals.rng) >= 0.35f) return;
    vitals.dodge_timer = (1.0f + 0.8f * next_draw(vitals.rng)) * controller.dodgingTime;
    vitals.dodge_sign = next_draw(vitals.rng) < 0.5f ? -1.0f : 1.0f;
}

// A new wander goal near an enemy, a spawn point or the bot itself that the mesh can reach.
void choose_wander_goal(PlayerBot& bot, BotVitals& vitals, glm::vec3 position, const TdmConfig& config, const navmesh::NavMesh* nav,
                        std::span<const Seen> seen, const ThePlayerSeen& player) {
    const std::vector<glm::vec3> pool = enemies_of(vitals.team, seen, player).positions;
    const float reach = config.tuning.AIBotController.maxMoveDistance;
    // Without polygons no path can be tested, so the first pick is taken as it is.
    const bool searchable = nav && !nav->polygons.empty();
    for (int pick = 1; pick <= WANDER_PICKS; ++pick) {
        glm::vec3 base = position;
        // With no living enemy the draw is skipped and the goal is based on a spawn point.
        const bool near_enemy = !pool.empty() && next_draw(vitals.rng) < 0.7f;
        if (near_enemy) {
            // A pool of 4 and a draw of 0.6 give index 2. The remainder keeps the index in range
            // should the product reach the pool's size.
            base = pool[static_cast<std::size_t>(std::floor(next_draw(vitals.rng) * static_cast<float>(pool.size()))) % pool.size()];
        } else {
            const float u = next_draw(vitals.rng);
            if (!config.points.empty())
                base = config.points[std::min(config.points.size() - 1,
                                              static_cast<std::size_t>(std::floor(u * static_cast<float>(config.points.size()))))];
        }
        const float u1 = next_draw(vitals.rng);
        const float u2 = next_draw(vitals.rng);
        // Each axis moves by at most half the reach for draws from 0 to 1: with a reach of 20, up
        // to 10 m either way.
        glm::vec3 candidate = base + glm::vec3((u1 - 0.5f) * reach, 0.0f, (u2 - 0.5f) * reach);
        if (nav)
            if (const auto snapped = navmesh::snap_to_navmesh(*nav, candidate)) candidate = *snapped;
        bot.goal = candidate;
        // The last pick is kept without a path test, so the bot ends with some goal even when all
        // six are unreachable.
        if (pick == WANDER_PICKS || !searchable) break;
        if (navmesh::find_path(*nav, position, candidate)) break;
    }
    bot.repath_timer = 0.0f;
}

void wander(PlayerBot& bot, BotVitals& vitals, glm::vec3 position, const TdmConfig& config, const navmesh::NavMesh* nav,
            std::span<const Seen> seen, const ThePlayerSeen& player) {
    bot.target.reset();
    // The cooldown does not run down while wandering, so a bot that finds an enemy still has at
    // least this long to wait before its first shot.
    bot.fire_cooldown = std::max(bot.fire_cooldown, WANDER_COOLDOWN);
    // An empty path counts as arrival, so a bot that has no route picks another goal on the next
    // step.
    if (glm::distance(position, bot.goal) < GOAL_REACHED || bot.path.empty())
        choose_wander_goal(bot, vitals, position, config, nav, seen, player);
}

}  // namespace

bool bot_line_of_sight(const physics::PhysicsWorld& physics, glm::vec3 from, glm::vec3 to) {
    const glm::vec3 along = to - from;
    const float length = glm::length(along);
    // Coinciding points have nothing between them and no direction to cast along, so they count as
    // visible.
    if (!(length > 0.0f) || !std::isfinite(length)) return true;
    return !physics::cast_ray(physics, from, along / length, length, physics::RayKind::Solid, physics::QueryFilter{collision::SOLID});
}

bool in_view(glm::vec3 from, glm::vec3 facing, const Detector& detector, glm::vec3 candidate) {
    const float d = glm::distance(from, candidate);
    // Closer than this, an enemy is noticed in every direction, even behind the bot.
    if (d < detector.aroundDistToTarget) return true;
    if (!(d < detector.maxDistToNoticeTarget)) return false;
    glm::vec3 flat = candidate - from;
    flat.y = 0.0f;
    const float length = glm::length(flat);
    // A candidate straight above or below has no horizontal direction to compare with the facing.
    if (!(length > 0.0f)) return false;
    // Rounding can push the product just past 1, where acos would give NaN.
    const float cosine = std::clamp(glm::dot(facing, flat / length), -1.0f, 1.0f);
    // The angle is measured from the facing to one side, so a value of 60 covers 120 degrees in
    // all. The facing must be a horizontal unit vector.
    return std::acos(cosine) * 180.0f / PI < detector.effectiveFov;
}

bool bot_can_see(glm::vec3 from, glm::vec3 facing, const Detector& detector, const physics::PhysicsWorld& physics, glm::vec3 candidate) {
    return in_view(from, facing, detector, candidate) && bot_line_of_sight(physics, eye(from), eye(candidate));
}

std::optional<std::size_t> nearest_visible_enemy(glm::vec3 from, glm::vec3 facing, const Detector& detector,
                                                 const physics::PhysicsWorld& physics, std::span<const glm::vec3> candidates) {
    std::optional<std::size_t> best;
    float best_distance = 0.0f;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const float d = glm::distance(from, candidates[i]);
        // Distance is tested before sight, which spares a ray for candidates that cannot win: at
        // 10, 6 and 8 m with the second visible, the third is never cast. On a tie the earlier one
        // stays.
        if (best && !(d < best_distance)) continue;
        if (!bot_can_see(from, facing, detector, physics, candidates[i])) continue;
        best = i;
        best_distance = d;
    }
    return best;
}

float wrap_angle(float angle) {
    // The result lies from -PI up to, but not including, PI. For 1.5 PI the remainder is 0.5 PI
    // and the result -0.5 PI. fmod keeps the sign of its input, so negative remainders are lifted
    // by a full turn.
    float r = std::fmod(angle + PI, 2.0f * PI);
    if (r < 0.0f) r += 2.0f * PI;
    return r - PI;
}

float turned_yaw(float yaw, float wanted, float max_rate, float dt) {
    const float step = max_rate * dt;
    // Turns the short way round: from 3.0 to -3.0 the difference -6.0 wraps to about +0.28, and a
    // step of 0.2 gives 3.2. The returned yaw is not wrapped itself.
    return yaw + std::clamp(wrap_angle(wanted - yaw), -step, step);
}

float spread_factor(glm::vec3 player_velocity) {
    const float speed = glm::length(glm::vec2(player_velocity.x, player_velocity.z));
    // Runs from 1 for a player standing still to 2.2 from 10.5 m/s on; 7 m/s gives 1.8. Vertical
    // speed does not count.
    return 1.0f + 0.8f * std::min(speed / 7.0f, 1.5f);
}

float spread_degrees(float skill, float factor, bool dodging, std::uint32_t pellets) {
    // Skill 0.5 and factor 1.8 give 6.5 * 1.8 = 11.7 degrees. The additions for dodging and for
    // several pellets come afterwards, so the player's speed does not scale them.
    float spread = ((1.0f - skill) * 4.0f + 4.5f) * factor;
    if (dodging) spread += 1.5f;
    if (pellets >= 2) spread += 4.0f;
    return spread;
}

float pellet_hit_fraction(std::uint32_t& rng, std::uint32_t pellets, float spread_deg, float distance) {
    // At least one pellet is rolled, which also keeps the final division from dividing by zero.
    const std::uint32_t n = std::max(pellets, 1u);
    const float cone = std::tan(spread_deg * PI / 180.0f);
    std::uint32_t hits = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const float u1 = next_draw(rng);
        const float u2 = next_draw(rng);
        // The square root spreads pellets evenly over the disc instead of crowding its centre. At
        // 6.5 degrees and 10 m the radius is about 1.14 m, and a draw of 0.25 lands at half of it.
        const float r = std::sqrt(u1) * cone * distance;
        const float a = u2 * 2.0f * PI;
        // The target is a box 0.9 m wide and 1.8 m tall around the aim point: a pellet 0.57 m to
        // the side misses, while one 0.57 m above hits.
        if (std::abs(std::cos(a) * r) < 0.45f && std::abs(std::sin(a) * r) < 0.9f) ++hits;
    }
    return static_cast<float>(hits) / static_cast<float>(n);
}

float hit_chance(bool melee, float skill, float distance, bool dodging, bool at_player) {
    // At 10 m the base is 0.57, so skill 0.5 gives 0.285, and about 0.21 while the shooter dodges.
    // The base stops falling at 0.2, from about 30.6 m. Melee ignores both distance and dodging.
    float chance = melee ? 0.9f * skill : std::clamp(0.75f - 0.018f * distance, 0.2f, 0.75f) * skill * (dodging ? 0.75f : 1.0f);
    if (at_player) chance *= 0.7f;
    return chance;
}

bool in_melee_reach(glm::vec3 to_target) {
    const float h2 = to_target.x * to_target.x + to_target.z * to_target.z;
    return h2 <= MELEE_REACH_SQUARED && std::abs(to_target.y) <= MELEE_HEIGHT;
}

void start_shot(PlayerBot& bot, std::uint32_t& rng) {
    bot.fire_cooldown = bot.fire_interval;
    if (!(bot.fire_interval < BURST_INTERVAL) || bot.melee) return;
    // Zero means that no burst is under way. A draw of 0.5 gives 2 + 3 = 5 shots, this one
    // included.
    if (bot.burst_left == 0) bot.burst_left = static_cast<std::uint32_t>(std::floor(5.0f * next_draw(rng))) + 3;
    bot.burst_left -= 1;
    // The pause comes on top of the normal interval: after the last shot at 0.1 s, a draw of 0.5
    // gives 0.1 + 0.35 + 0.25 = 0.7 s.
    if (bot.burst_left == 0) bot.fire_cooldown += 0.35f + 0.5f * next_draw(rng);
}

void tdm_bot_brain(ecs::Res<app::FixedTime> time, ecs::Option<ecs::Res<TdmConfig>> config,
                   ecs::Query<ecs::Entity, const ecs::Transform&, PlayerBot&, BotVitals&> bots,
                   ecs::Query<const ecs::Transform&, const player::Player&> players, ecs::ResMut<player::PlayerState> state,
                   ecs::ResMut<TdmScores> scores, ecs::MessageWriter<bots::PlayerHit> hits, ecs::MessageWriter<particles::Burst> bursts,
                   ecs::Res<physics::PhysicsWorld> physics, ecs::Option<ecs::Res<navmesh::NavMesh>> nav, ecs::Commands commands) {
    if (!config) return;
    const float dt = static_cast<float>(time->timestep);
    const Detector& detector = config->tuning.AIBotTargetDetector;
    const navmesh::NavMesh* mesh = nav ? &*nav : nullptr;
    ThePlayerSeen player;
    if (const auto one = players.single()) {
        const auto& [transform, body] = *one;
        player = {true, state.read().health > 0.0f, transform.translation, body.velocity};
    }
    const float factor = player.present ? spread_factor(player.velocity) : 1.0f;
    // Every bot judges the others by this one snapshot, so the order of the loop gives none of
    // them newer knowledge.
    std::vector<Seen> seen;
    for (auto [entity, transform, bot, vitals] : bots)
        seen.push_back({entity, transform.translation, vitals.read().team, vitals.read().health > 0.0f});
    // Since these hits wait for the end of the loop, two bots can kill each other in the same
    // step.
    std::vector<PendingHit> pending;

    for (auto [entity, transform, bot_mut, vitals_mut] : bots) {
        if (vitals_mut.read().health <= 0.0f) continue;
        PlayerBot& bot = *bot_mut;
        BotVitals& vitals = *vitals_mut;
        const glm::vec3 position = transform.translation;
        vitals.flinch_timer = std::max(vitals.flinch_timer - dt, 0.0f);
        vitals.dodge_timer = std::max(vitals.dodge_timer - dt, 0.0f);
        // Yaw 0 faces +z, which matches the atan2(x, z) used for the aim below.
        const glm::vec3 facing(std::sin(bot.yaw), 0.0f, std::cos(bot.yaw));
        bot.sight_timer -= dt;
        if (bot.sight_timer <= 0.0f) {
            bot.sight_timer = detector.timeBetweenLOSChecks;
            reevaluate_target(bot, vitals, position, facing, detector, *physics, seen, player);
        }
        // Looked up on every step, not just at sight checks, so a target that has died is dropped
        // at once. The search for the next one waits for the sight timer.
        const auto at = bot.target ? locate(*bot.target, seen, player) : std::nullopt;
        if (!at) {
            wander(bot, vitals, position, *config, mesh, seen, player);
            continue;
        }
        const bool at_player = std::holds_alternative<ThePlayer>(*bot.target);
        const glm::vec3 to = *at - position;
        const float h = glm::length(glm::vec2(to.x, to.z));
        const float d = glm::length(to);
        // Taken before the turn, and the same value decides on firing below, so a bot that comes
        // into line now shoots on a later step at the earliest.
        const float error = wrap_angle(std::atan2(to.x, to.z) - bot.yaw);
        // The floor of 0.5 m limits the pitch at close range: a target 1 m straight up gives
        // atan(2), about 63 degrees, instead of 90.
        bot.aim_pitch = std::atan2(to.y, std::max(h, 0.5f));
        bot.yaw += std::clamp(error, -bot.turn_speed * dt, bot.turn_speed * dt);
        bot.fire_cooldown -= dt;
        bot.reaction_timer -= dt;
        const bool may_fire = std::abs(error) < FIRE_ALIGNMENT && bot.reaction_timer <= 0.0f && bot.fire_cooldown <= 0.0f &&
                              (!bot.melee || in_melee_reach(to));
        if (may_fire) {
            // Called before the hit is rolled, so a miss costs the same cooldown and burst shot as
            // a hit.
            start_shot(bot, vitals.rng);
            if (bot.weapon_model) bursts.write({*bot.weapon_model});
            sound::play_sound(commands, bot.shot_sound, sound::SoundPlacement{true, position}, SHOT_VOLUME, sound::SPATIAL_SCALE);
            const float fraction = shot_fraction(bot, vitals, d, at_player, factor);
            // A player already down in this step is nobody's kill any more: the bot that took the last health keeps it.
            const bool lands = fraction > 0.0f && bot_line_of_sight(*physics, eye(position), eye(*at)) &&
                               (!at_player || state.read().health > 0.0f);
            if (lands && !at_player) pending.push_back({std::get<ecs::Entity>(*bot.target), entity, bot.damage});
            if (lands && at_player && state.read().protection <= 0.0f) {
                quill::log::debug("{} hits you from {:.1f} m (melee {})", bot.weapon, d, bot.melee);
                // With damage 40 and 3 of 8 pellets landing, the player loses 15.
                state->health -= fraction * bot.damage;
                scores->last_attacker = entity;
                hits.write({position});
            }
        }
        decide_dodge(bot, vitals, config->tuning.AIBotController, dt);
        // The goal outlives the target: a bot that loses its enemy keeps heading for the last
        // known position until it is near or has no path.
        bot.goal = *at;
    }

    for (const PendingHit& hit : pending) {
        std::optional<std::size_t> attacker_row;
        // Found by entity and not by health, so an attacker killed by an earlier hit in this list
        // is still credited.
        if (const auto attacker = bots.get(hit.attacker)) attacker_row = std::get<3>(*attacker).read().row;
        const auto victim = bots.get(hit.victim);
        if (!victim) continue;
        auto [entity, transform, bot, vitals] = *victim;
        damage_tdm_bot(*vitals, transform.translation, BotAttack{attacker_row}, hit.damage, *scores, *state);
    }
}

}  // namespace tdm_bots
