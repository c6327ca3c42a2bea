// The dead angel: loaded once per match, spawned per request, its clip started once its scene is
// in, and removed after ANGEL_LIFE seconds of game time (the clock stops while paused).
#include <algorithm>
#include <filesystem>

#include <glm/gtc/quaternion.hpp>

#include "combat/death_fx.hpp"
#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace death_fx {

namespace {

// The first entity below root, level by level in child order, that matches.
template <class Match>
std::optional<ecs::Entity> first_below(ecs::Entity root, const ecs::Query<const ecs::Children&>& children, Match&& match) {
    const std::vector<ecs::Entity> below = ecs::descendants_bfs(children, root);
    const auto found = std::find_if(below.begin(), below.end(), match);
    // An ordinary outcome while the scene has no entities yet; both callers handle it.
    if (found == below.end()) return std::nullopt;
    return *found;
}

}  // namespace

ecs::Transform angel_pose(const SpawnAngel& request) {
    // The yaw is in radians: pi/2 turns +Z to +X.
    return ecs::Transform{request.position, glm::angleAxis(request.yaw, glm::vec3(0.0f, 1.0f, 0.0f)), glm::vec3(1.0f)};
}

void load_angel(ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server,
                ecs::ResMut<assets::Assets<anim::AnimationGraph>> graphs, ecs::Commands commands) {
    // With the error code, a failing file check gives false instead of throwing. No AngelAssets is
    // then inserted, and the other systems take it as optional.
    std::error_code error;
    if (!std::filesystem::is_regular_file(data_dir->path / ANGEL_FILE, error)) {
        quill::log::warn("no {} (run export_death.py): no angels", ANGEL_FILE);
        return;
    }
    // The graph holds a single clip, the file's animation 0 at weight 1. Its node index is stored
    // beside the graph handle because the index only has meaning within that graph.
    anim::AnimationGraph graph;
    const auto node = graph.add_clip(server->load<anim::AnimationClip>(gltf::animation_label_path(ANGEL_FILE, 0)), 1.0f);
    scene::insert_scene_resource(commands, AngelAssets{server->load<gltf::Gltf>(ANGEL_FILE), graphs->add(std::move(graph)), node});
}

void spawn_angels(ecs::MessageReader<SpawnAngel> requests, ecs::Option<ecs::Res<AngelAssets>> assets, ecs::Commands commands) {
    for (const SpawnAngel& request : requests.read()) {
        // Without assets the requests are still read and dropped one by one.
        if (!assets) continue;
        commands.spawn(ecs::Name{"angel"}, Angel{}, gltf::SceneRoot{assets->scene, 0}, angel_pose(request), ecs::Visibility::Inherited);
    }
}

void start_angel_animation(ecs::Option<ecs::Res<AngelAssets>> assets, ecs::Query<ecs::Entity, Angel&> angels,
                           ecs::Query<const ecs::Children&> children, ecs::Query<anim::AnimationPlayer&> players,
                           ecs::Commands commands) {
    if (!assets) return;
    for (auto [root, angel] : angels) {
        // Starting again on every frame would hold the clip at its beginning.
        if (angel.read().playing) continue;
        const auto at = first_below(root, children, [&players](ecs::Entity entity) { return players.contains(entity); });
        if (!at) continue;  // the scene is still loading
        auto found = players.get(*at);
        // The lookup above has just confirmed that this entity has a player, so the result is used
        // without a check. The clip plays once and does not loop.
        std::get<0>(*found)->start(assets->node).set_repeat(anim::RepeatAnimation::never());
        // The graph goes on the entity that has the player, not on the angel's root, since the
        // started node index refers to this graph.
        commands.insert(*at, anim::AnimationGraphHandle{assets->graph});
        // Set only after a successful start, so an angel whose scene is not in yet is tried again
        // on the next frame.
        angel->playing = true;
    }
}

void angel_lifetime(ecs::Res<app::GameTime> time, ecs::Query<ecs::Entity, Angel&, const ecs::GlobalTransform&> angels,
                    ecs::Query<const ecs::Children&> children, ecs::Query<const ecs::Name&, const ecs::GlobalTransform&> nodes,
                    ecs::Commands commands) {
    const auto dt = static_cast<float>(time->delta);
    for (auto [root, angel, global] : angels) {
        // Comparing the age before and after the step logs the trace once: 1.99 to 2.01 crosses
        // the mark, while the next frame already begins above it.
        const float before = angel->age;
        angel->age += dt;
        if (before < ANGEL_TRACE_AGE && angel->age >= ANGEL_TRACE_AGE) {
            const auto body = first_below(root, children, [&nodes](ecs::Entity entity) {
                const auto node = nodes.get(entity);
                return node && std::get<0>(*node).value == BODY_NODE;
            });
            std::optional<glm::vec3> body_at;
            // The match came through this same query, so the second lookup is dereferenced
            // directly.
            if (body) body_at = std::get<1>(*nodes.get(*body)).translation();
            quill::log::debug("angel at {:.1}: body {} after 2 s (playing {})", global.translation(),
                              body_at ? fmt::format("Some({:.1})", *body_at) : std::string("None"), angel->playing);
        }
        // Age counts from the spawn, not from the clip's start: a slow load shortens the time the
        // angel is seen, and one whose scene never arrives is still removed.
        if (angel->age >= ANGEL_LIFE) commands.despawn_recursive(root);
    }
}

void add_angel_systems(ecs::World& world) {
    scene::add_scene_systems(world, scene::Startup, ecs::sys<load_angel>);
    // The chain fixes the order, so an angel's clip gets its chance to start before its age
    // advances and may remove it.
    scene::add_scene_systems(world, scene::Update,
                             phases::present(
                                 ecs::chain(ecs::sys<spawn_angels>, ecs::sys<start_angel_animation>, ecs::sys<angel_lifetime>)));
}

}  // namespace death_fx
