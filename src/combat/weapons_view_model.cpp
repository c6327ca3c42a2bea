// The first-person model: spawned below the player camera, posed every frame, its clips played on
// the requests of firing, reloading and switching.
#include <glm/gtc/quaternion.hpp>

#include "combat/weapons_systems.hpp"
#include "engine/anim/anim.hpp"
#include "engine/core/debug_format.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "engine/render/render.hpp"
#include "player/camera_entities.hpp"
#include "shell/engine.hpp"
#include "world/map_paths.hpp"

namespace weapons {
namespace {

constexpr float RELOAD_DIP = 0.15f;
constexpr float RECOIL_BACK = 0.06f;  // times shot_pulse
constexpr float RECOIL_PITCH = 0.08f;  // radians, times shot_pulse
constexpr float WALKING_SPEED = 0.5f;
// Clips that run to their end before keep_loop may start a loop again.
constexpr std::array<std::string_view, 5> ONE_SHOT_CLIPS = {"Shoot", "Shoot1", "Shoot2", "Reload", "Loading"};

const glm::quat HALF_TURN = glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));

// Empty for a clip the model lacks, which callers treat as nothing to play.
std::optional<anim::AnimationNodeIndex> node_of(const ViewModelAnims& anims, std::string_view name) {
    const auto found = anims.nodes.find(name);
    if (found == anims.nodes.end()) return std::nullopt;
    return found->second;
}

std::string clip_names(const ViewModelAnims& anims) {
    std::string out = "[";
    for (const auto& [name, node] : anims.nodes) out += (out.size() > 1 ? ", " : "") + core::debug(name);
    return out + "]";
}

// A clip that was never started has no active animation and counts as not running.
bool one_shot_running(const ViewModelAnims& anims, const anim::AnimationPlayer& player) {
    for (const std::string_view name : ONE_SHOT_CLIPS) {
        const auto node = node_of(anims, name);
        const anim::ActiveAnimation* animation = node ? player.animation(*node) : nullptr;
        if (animation && !animation->is_finished()) return true;
    }
    return false;
}

// Stops everything first, so the clip neither blends with a loop nor waits for an earlier shot.
// Without repeat it reaches its finished state, which one_shot_running looks for.
void play_once(anim::AnimationPlayer& player, anim::AnimationNodeIndex node, float speed) {
    player.stop_all();
    player.start(node).set_repeat(anim::RepeatAnimation::never()).set_speed(speed);
}

// Without a request: "Walk" while walking (when the model has it), else "Idle", once the shot,
// reload or draw clip has ended.
void keep_loop(const ViewModelAnims& anims, anim::AnimationPlayer& player, bool walking) {
    if (one_shot_running(anims, player)) return;
    // A walking player whose model has no "Walk" gets "Idle" instead.
    const auto walk = walking ? node_of(anims, "Walk") : std::nullopt;
    const auto wanted = walk ? walk : node_of(anims, "Idle");
    if (!wanted) return;
    const anim::ActiveAnimation* playing = player.animation(*wanted);
    // Called every frame, so a loop that is already playing must be left alone or it would restart
    // at its first frame each time.
    if (playing && !playing->is_finished()) return;
    player.stop_all();
    player.start(*wanted).repeat_forever();
}

// Stands in for clips: the model drops by RELOAD_DIP for as long as the reload timer runs, and
// shot_pulse scales the push toward the viewer (+Z) and the pitch. The pitch is applied on the
// model's side of the half turn, where the x axis points the other way, so the negative angle
// lifts the muzzle.
ecs::Transform procedural_pose(const ecs::Transform& base, const ActiveLoadout& loadout) {
    ecs::Transform pose = base;
    pose.translation += glm::vec3(0.0f, loadout.reload_timer > 0.0f ? -RELOAD_DIP : 0.0f, RECOIL_BACK * loadout.shot_pulse);
    pose.rotation = base.rotation * glm::angleAxis(-RECOIL_PITCH * loadout.shot_pulse, glm::vec3(1.0f, 0.0f, 0.0f));
    return pose;
}

// Only horizontal speed counts, and only on the ground, so jumping or falling plays "Idle".
// Without exactly one player the answer is false.
bool is_walking(const ecs::Query<const player::Player&>& players) {
    const auto found = players.single();
    if (!found) return false;
    const player::Player& body = std::get<0>(*found);
    return body.grounded && glm::length(glm::vec2(body.velocity.x, body.velocity.z)) > WALKING_SPEED;
}

}  // namespace

// The raise turns both position and rotation about the camera's origin, so the weapon swings up
// from below the view rather than tilting in place.
ecs::Transform view_model_pose(const UnityVec3& gun_position, float raise_degrees) {
    // Negating x mirrors the position, and the half turn then flips x and z: (0.2, -0.2, 0.5)
    // becomes (-0.2, -0.2, 0.5) and ends at (0.2, -0.2, -0.5), in front of the camera and on the
    // same side.
    const glm::vec3 rest = HALF_TURN * glm::vec3(-gun_position.x, gun_position.y, gun_position.z);
    const glm::quat raise = glm::angleAxis(glm::radians(-raise_degrees), glm::vec3(1.0f, 0.0f, 0.0f));
    ecs::Transform pose;
    pose.translation = raise * rest;
    pose.rotation = raise * HALF_TURN;
    return pose;
}

std::string_view resolve_clip_request(std::string_view request, const ViewModelAnims& anims, const WeaponDef& def, bool alt_barrel) {
    if (request != "Shoot" || anims.nodes.empty() || !anims.nodes.contains("Shoot1")) return request;
    // A weapon that is not double-shot prefers its plain "Shoot" clip even when barrel clips
    // exist.
    if (!def.isDoubleShot && anims.nodes.contains("Shoot")) return "Shoot";
    // Without "Shoot2" both barrels share "Shoot1".
    return alt_barrel && anims.nodes.contains("Shoot2") ? "Shoot2" : "Shoot1";
}

// Without a usable asset path the root still spawns, with an empty graph and no scene, so the
// caller gets an entity to keep in either case.
ecs::Entity spawn_view_model(ecs::Commands& commands, ecs::Entity camera, const assets::AssetServer& server,
                             assets::Assets<anim::AnimationGraph>& graphs, const WeaponSlot& slot) {
    const auto path = map::asset_path({WEAPONS_FOLDER, slot.id, MODEL_FILE});
    anim::AnimationGraph graph;
    ViewModelAnims anims;
    if (path) {
        const auto nodes = load_weapon_clips(server, *path, slot.clips.size(), graph);
        // The nodes come back in animation order, so node j belongs to the name slot.clips[j].
        for (std::size_t j = 0; j < nodes.size(); ++j) anims.nodes.emplace(slot.clips[j], nodes[j]);
    }
    // The component keeps the graph's handle until view_model_ready can give it to the animation
    // player inside the scene.
    anims.graph = graphs.add(std::move(graph));
    const std::string folder = std::string(WEAPONS_FOLDER) + "/" + slot.id;
    const ecs::Entity root =
        commands.spawn(ecs::Name{"view model " + slot.id}, ViewModel{}, particles::AssetDir{folder}, std::move(anims),
                       view_model_pose(slot.def.gunPosition, 0.0f), ecs::Visibility::Inherited, camera::VIEW_MODEL_LAYERS);
    if (path) commands.insert(root, gltf::SceneRoot{server.load<gltf::Gltf>(*path), 0});
    // Observing needs the world itself, so it is queued behind the spawn of the root it refers to.
    commands.add([root](ecs::World& world) { world.observe<gltf::SceneReady>(root, ecs::sys<view_model_ready>); });
    commands.set_parent(root, camera);
    return root;
}

void view_model_ready(ecs::World& world, ecs::Entity, const gltf::SceneReady& ready) {
    auto anims = world.get_mut<ViewModelAnims>(ready.entity);
    if (!anims) return;
    const auto player_entity = anim::first_animation_player(world, ready.entity);
    if (!player_entity) return;
    ecs::Commands(world, "weapons::view_model_ready").insert(*player_entity, anim::AnimationGraphHandle{anims.read().graph});
    if (const auto idle = node_of(anims.read(), "Idle"))
        if (auto player = world.get_mut<anim::AnimationPlayer>(*player_entity)) player->start(*idle).repeat_forever();
    // Setting this hands the model over from the procedural pose to its clips in
    // drive_view_model_clips. The early returns above leave it unset, so a model without an
    // animation player keeps the procedural motion.
    anims->player = *player_entity;
    quill::log::info("view model animations ready: {}", quill::log::shown(clip_names(anims.read())));
}

void spawn_player_view(PlayerCameras cameras, ecs::Option<ecs::ResMut<ActiveLoadout>> loadout, ecs::Res<assets::AssetServer> server,
                       ecs::ResMut<assets::Assets<anim::AnimationGraph>> graphs, ecs::Commands commands) {
    const auto camera = cameras.single();
    if (!camera) return;
    const ecs::Entity camera_entity = std::get<0>(*camera);
    // The view-model camera is made even when there is no loadout or no current slot.
    camera::spawn_view_model_camera(commands, camera_entity);
    if (!loadout) return;
    const WeaponSlot* slot = loadout->current_slot();
    if (slot) loadout->view_model = spawn_view_model(commands, camera_entity, *server, *graphs, *slot);
}

void drive_view_model_clips(ecs::Res<app::GameTime> time, ecs::Query<const player::Player&> players,
                            ecs::ResMut<ActiveLoadout> loadout_param, ViewModels models,
                            ecs::Query<anim::AnimationPlayer&> anim_players) {
    ActiveLoadout& loadout = *loadout_param;
    // Takes the request out so it plays once. It is put back below while the model or its
    // animation player is missing, so a "Loading" asked for by switch_weapon waits for the new
    // scene.
    std::optional<std::string_view> request = std::exchange(loadout.clip_request, std::nullopt);
    // Falls by elapsed time whether or not the model is there: the 40 degrees of a switch are gone
    // after 0.2 s, as long as SWITCH_COOLDOWN.
    loadout.raise_angle = std::max(loadout.raise_angle - RAISE_SPEED * static_cast<float>(time->delta), 0.0f);
    const WeaponSlot* slot = loadout.current_slot();
    if (!slot) return;
    const ecs::Transform base = view_model_pose(slot->def.gunPosition, loadout.raise_angle);
    const auto model = loadout.view_model ? models.get(*loadout.view_model) : std::nullopt;
    if (!model) {
        loadout.clip_request = request;
        return;
    }
    const auto& [entity, anims, transform] = *model;
    const auto found = anims.player ? anim_players.get(*anims.player) : std::nullopt;
    if (!found) {
        ecs::set_if_neq(transform, procedural_pose(base, loadout));
        loadout.clip_request = request;
        return;
    }
    // With an animation player the clips show recoil and reload, so only the raise is applied
    // here.
    ecs::set_if_neq(transform, base);
    auto& player = std::get<0>(*found);
    const std::string_view wanted = request ? resolve_clip_request(*request, anims, slot->def, loadout.alt_barrel) : "";
    // A request for a clip the model lacks is dropped, and the frame goes on to the loop.
    if (const auto node = request ? node_of(anims, wanted) : std::nullopt) {
        // Only the reload clip is sped up, by the slot's own factor; shots and draws play at
        // normal speed.
        play_once(*player, *node, wanted == "Reload" ? slot->reload_speed : 1.0f);
        return;
    }
    keep_loop(anims, *player, is_walking(players));
}

}  // namespace weapons
