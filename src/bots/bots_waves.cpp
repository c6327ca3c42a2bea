// The Arena waves and the zombies they spawn.
#include <algorithm>
#include <string>

#include "bots/bots.hpp"
#include "bots/bots_options.hpp"
#include "bots/bots_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/core/numbers.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/gltf/gltf.hpp"
#include "match/collision_layers.hpp"
#include "player/player_audio.hpp"
#include "shell/engine.hpp"
#include "world/map_collision.hpp"
#include "world/map_paths.hpp"

namespace bots {

namespace {

// Spawning casts rays at the map's collision, so the waves wait until it has been ready for this
// many frames.
constexpr std::uint32_t COLLISION_FRAMES_BEFORE_WAVES = 3;
constexpr float FIRST_WAVE_DELAY = 2.0f;
constexpr float NEXT_WAVE_DELAY = 10.25f;
constexpr float SPAWN_GAP = 1.2f;
// Compared with ">", so a spawn at 9 living zombies is still allowed and brings the number to 10.
constexpr std::uint32_t MOST_ALIVE_BEFORE_A_SPAWN = 9;
constexpr float PROBE_LIFT = 1.5f;
constexpr float PROBE_REACH = 4.0f;
constexpr float SPAWN_LIFT = 0.5f;
constexpr float DEFAULT_BODY_RADIUS = 0.45f;
constexpr float DEFAULT_BODY_HALF_SEGMENT = 0.5f;
constexpr glm::vec3 DEFAULT_BODY_CENTRE{0.0f, 1.0f, 0.0f};

std::optional<glm::vec3> probe_ground(const physics::PhysicsWorld& physics, glm::vec3 point) {
    const physics::QueryFilter solid{collision::SOLID};
    const auto hit = physics::cast_ray(physics, point + glm::vec3(0.0f, PROBE_LIFT, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), PROBE_REACH,
                                       physics::RayKind::Solid, solid);
    if (!hit) return std::nullopt;
    return glm::vec3(point.x, point.y + PROBE_LIFT - hit->distance, point.z);
}

// The marker itself, the ground below it, or the ground below its nearest point on the mesh.
glm::vec3 ground_point(const physics::PhysicsWorld& physics, const navmesh::NavMesh* nav, glm::vec3 point) {
    if (const auto ground = probe_ground(physics, point)) return *ground;
    const auto snapped = nav ? navmesh::snap_to_navmesh(*nav, point) : std::nullopt;
    if (!snapped) return point;
    // The snapped point is probed again because the mesh may not lie exactly on the solid ground;
    // without a hit the mesh point itself is used.
    return probe_ground(physics, *snapped).value_or(*snapped);
}

// Adds one hit collider as a child of the zombie, with the offset in the zombie's own space.
// BotPart keeps the root, and it is also the mark by which remove_dead_zombies finds the colliders
// to remove. Only a head also gets BotHead.
void spawn_hit_collider(ecs::Commands& commands, ecs::Entity root, glm::vec3 offset, physics::Shape shape, bool head) {
    const ecs::Entity collider = commands.spawn(ecs::Transform{offset}, physics::Collider{std::move(shape)},
                                                physics::CollisionLayers{collision::HIT_COLLIDER, collision::ALL}, BotPart{root});
    if (head) commands.insert(collider, BotHead{});
    commands.set_parent(collider, root);
}

// Between waves: counts the pause down and starts the next wave when it has run out.
void wait_for_next_wave(Wave& wave, float dt, std::uint32_t wave_size) {
    // A timer at or below zero means the pause has not begun. It is 2 s before the first wave and
    // 10.25 s before later ones.
    if (wave.timer <= 0.0f) wave.timer = wave.wave == 0 ? FIRST_WAVE_DELAY : NEXT_WAVE_DELAY;
    wave.timer -= dt;
    if (wave.timer > 0.0f) return;
    wave.wave = core::saturating_add<std::uint32_t>(wave.wave, 1);
    wave.to_spawn = wave_size;
    // Left at zero so that the pause after this wave starts from its full length.
    wave.timer = 0.0f;
    wave.elapsed = 0.0f;
    quill::log::info("wave {} ({} zombies)", wave.wave, wave.to_spawn);
}

}  // namespace

// Queues a zombie and its hit colliders at the given ground point. When the model path is not
// accepted the zombie is still created, with its colliders but without a scene or animations.
// type_index must be the place of type in BotDefs, because later systems look the definition up by
// it.
void spawn_zombie(ecs::Commands& commands, const assets::AssetServer& server, assets::Assets<anim::AnimationGraph>& graphs,
                  const BotType& type, std::size_t type_index, glm::vec3 ground) {
    const auto model = map::asset_path({"bots", type.name, "bot.gltf"});
    BotAnims anims;
    if (model) {
        std::vector<assets::Handle<anim::AnimationClip>> clips;
        // Clips are loaded by number, so the names in info.json must stand in the same order as
        // the animations in the model.
        for (std::size_t i = 0; i < type.clips.size(); ++i)
            clips.push_back(server.load<anim::AnimationClip>(gltf::animation_label_path(*model, static_cast<std::uint32_t>(i))));
        anim::GraphFromClips built = anim::graph_from_clips(std::move(clips));
        // Maps each clip name to its graph node by the shared index; if a name occurs twice, the
        // later node replaces the earlier one.
        for (std::size_t i = 0; i < type.clips.size(); ++i) anims.nodes[type.clips[i]] = built.nodes[i];
        anims.graph = graphs.add(std::move(built.graph));
    }
    Bot bot;
    bot.bot_type = type_index;
    bot.health = type.def.health;
    bot.wander_target = ground;
    bot.base_offset = type.def.agentBaseOffset;
    // The base offset is part of the pose because bot_locomotion takes it away again before
    // moving. The extra lift starts the body clear of the floor, and gravity then settles it.
    const glm::vec3 at{ground.x, ground.y + type.def.agentBaseOffset + SPAWN_LIFT, ground.z};
    const ecs::Entity root = commands.spawn(ecs::Name{type.name}, std::move(bot), std::move(anims), BotMarker{}, ecs::Transform{at},
                                            ecs::Visibility::Inherited, physics::RigidBody{physics::BodyKind::Kinematic},
                                            physics::TransformInterpolation{});
    if (model) commands.insert(root, gltf::SceneRoot{server.load<gltf::Gltf>(*model), 0});
    // Queued after the spawn, since the observer needs the root entity to exist.
    commands.add([root](ecs::World& world) { world.observe<gltf::SceneReady>(root, ecs::sys<attach_zombie_anim_graph>); });
    // The first three numbers are the centre, with x mirrored, and the last three are full sizes,
    // halved for the box: a width of 0.8 becomes 0.4. Without a body record a standing capsule
    // takes its place.
    if (const auto& body = type.def.body)
        spawn_hit_collider(commands, root, {-(*body)[0], (*body)[1], (*body)[2]},
                           physics::Box{glm::vec3((*body)[3], (*body)[4], (*body)[5]) * 0.5f}, false);
    else
        spawn_hit_collider(commands, root, DEFAULT_BODY_CENTRE, physics::Capsule{DEFAULT_BODY_HALF_SEGMENT, DEFAULT_BODY_RADIUS, physics::Axis::Y},
                           false);
    // Three numbers for the centre, x mirrored as well, and the fourth for the radius. A type
    // without a head record has no head collider.
    if (const auto& head = type.def.head)
        spawn_hit_collider(commands, root, {-(*head)[0], (*head)[1], (*head)[2]}, physics::Sphere{(*head)[3]}, true);
}

// Runs the waves: it counts the zombies, waits out the pause once a wave is finished, and
// otherwise spawns at most one zombie per call. Nothing happens without loaded types, with nobots
// set or in a team fight.
void spawn_waves(ecs::Res<app::GameTime> time, ecs::Res<launch::LaunchOptions> shell_options, ecs::Res<BotOptions> options,
                 ecs::Option<ecs::Res<BotDefs>> defs,
                 ecs::Option<ecs::Res<map::MapMarkers>> markers, ecs::Option<ecs::Res<map::CollisionReady>> collision,
                 ecs::Option<ecs::Res<navmesh::NavMesh>> nav, ecs::Res<physics::PhysicsWorld> physics,
                 ecs::Res<assets::AssetServer> server, ecs::ResMut<assets::Assets<anim::AnimationGraph>> graphs, ecs::ResMut<Wave> wave,
                 ecs::Query<const Bot&> zombies, PlayerQuery players, ecs::Commands commands, ecs::Local<float> spawn_gap) {
    if (!defs || defs->types.empty() || shell_options->nobots || player::is_team_fight(*shell_options)) return;
    if (!collision || collision->frames < COLLISION_FRAMES_BEFORE_WAVES) return;
    const float dt = static_cast<float>(time->delta);
    std::uint32_t living = 0;
    // Corpses still exist as entities for a while, so they are left out here; otherwise they would
    // delay the next wave and take up room for new zombies.
    for (auto [bot] : zombies)
        if (alive(bot)) ++living;
    // What is left of the wave: those alive plus those still to come. The sum saturates because
    // the wave size may be as large as 4294967295.
    wave->zombies = core::saturating_add(living, wave.read().to_spawn);
    wave->elapsed += dt;
    // Both must be zero: a wave whose living zombies are all dead but which has more to spawn is
    // not over.
    if (wave.read().to_spawn == 0 && living == 0) {
        wait_for_next_wave(*wave, dt, options->wave_size.value);
        return;
    }
    *spawn_gap -= dt;
    // At most one spawn per 1.2 s. When too many are alive the spawn is only put off, and to_spawn
    // keeps its value.
    if (wave.read().to_spawn == 0 || *spawn_gap > 0.0f || living > MOST_ALIVE_BEFORE_A_SPAWN) return;
    *spawn_gap = SPAWN_GAP;
    wave->to_spawn -= 1;
    if (shell_options->trace) quill::log::info("spawning bot ({} alive)", living);

    const auto player = players.single();
    // Without a single player there is no position to keep away from, and spawn_candidates returns
    // all its points.
    const std::optional<glm::vec3> player_position =
        player ? std::optional<glm::vec3>(std::get<0>(*player).translation) : std::nullopt;
    const auto candidates = spawn_candidates(markers ? std::span<const map::Marker>(markers->markers) : std::span<const map::Marker>{},
                                             player_position);
    if (candidates.empty()) return;
    const float t = static_cast<float>(time->elapsed);
    // The factor 1.7 differs from the 3.1 in pick_type, so the place and the type don't follow the
    // same hash value although both come from the same time.
    const glm::vec3 point = candidates[pick_index(candidates.size(), sine_hash(1.7f * t))];
    const std::size_t type = pick_type(defs->types, wave.read().wave, t);
    spawn_zombie(commands, *server, *graphs, defs->types[type], type, ground_point(*physics, nav ? &*nav : nullptr, point));
}

}  // namespace bots
