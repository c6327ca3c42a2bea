#pragma once
// The weapons' systems and the rules they use, for the module's own files and its tests; other
// modules see weapons.hpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "combat/beams.hpp"
#include "combat/weapon_sheets.hpp"
#include "combat/weapons.hpp"
#include "engine/anim/anim.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/window/window.hpp"
#include "match/match_state.hpp"
#include "messages/bots.hpp"
#include "messages/feel.hpp"
#include "messages/particles.hpp"
#include "messages/projectiles.hpp"
#include "player/action_input.hpp"
#include "player/player.hpp"
#include "shell/engine.hpp"
#include "shell/loadout.hpp"
#include "shell/paths.hpp"
#include "shell/settings.hpp"
#include "shell/sound.hpp"
#include "world/lighting.hpp"

namespace particles {
struct ParticleOptions;  // particles_options.hpp: the muzzle and crosshair traces follow its trace_fx
}

namespace weapons {

struct WeaponOptions;  // weapons_options.hpp

// ---- the loadout ----

// The id's reload speed factor from reload_speed when above 0.05, else 1.
float weapon_reload_speed(const HeadCoefs& coefs, std::string_view weapon_id);
// The head-shot factor: the id's head entry, else head_default, at least 1; 1.4 without either.
float head_multiplier(const HeadCoefs& coefs, std::string_view weapon_id);

// Shot interval, draw time and reload length as the model description gives them.
struct ClipTimes {
    float fire_interval = 0.3f;
    bool has_loading = false;
    float loading_time = 0.0f;
    float reload_base = 1.5f;
};
ClipTimes clip_times(const WeaponInfo& info);

// A full clip and the rest of maxAmmo in reserve (clip 0 for melee); 64-bit, clamped to 32.
struct Ammo {
    std::int32_t clip = 0;
    std::int32_t reserve = 0;
};
Ammo full_ammo(const WeaponDef& def);

// The ids to build slots from: the defaults with the saved equipment of categories 1 to 6 (ids
// the sheet holds), or TRWK_LOADOUT split at commas and trimmed, empty pieces kept.
std::vector<std::string> loadout_ids(const WeaponSheet& sheet, const loadout::SavedLoadout& saved,
                                     const std::optional<std::string>& loadout_override);

// Adds animation j of the model (j below count) to the graph's root with weight 1; the nodes in order.
std::vector<anim::AnimationNodeIndex> load_weapon_clips(const assets::AssetServer& server,
                                                               std::string_view model_path, std::size_t count,
                                                               anim::AnimationGraph& graph);

// The match's loadout from the data directory, logged as "{} weapon definitions" and "loadout: {}"
// (or the sheet's error); sounds are requested from the server.
ActiveLoadout build_loadout(const std::filesystem::path& data_dir, const std::optional<std::string>& loadout_override,
                            const loadout::SavedLoadout& saved, const assets::AssetServer& server);

// Startup: inserts the match's ActiveLoadout.
void load_weapons(ecs::Res<paths::DataDir> data_dir, ecs::Res<WeaponOptions> options,
                  ecs::Res<assets::AssetServer> server, ecs::Commands commands);

// Refills every weapon when the player is alive again after a death.
void refill_weapons(ecs::Res<player::PlayerState> state, ecs::ResMut<ActiveLoadout> loadout,
                    ecs::Local<bool> was_dead);

// What the player's sounds need of the loadout: the current slot, the slot count and the current
// slot's own "loading" sound.
sound::LoadoutSounds loadout_sounds(const ActiveLoadout& loadout);

// Keeps the match's sound::LoadoutSounds in step with the loadout (the player's weapon-change
// sounds read it; the player module cannot see the weapons).
void publish_loadout_sounds(ecs::Res<ActiveLoadout> loadout, ecs::Option<ecs::ResMut<sound::LoadoutSounds>> published,
                            ecs::Commands commands);

// ---- firing ----

struct ShotMessages {
    ecs::MessageWriter<feel::ShotKick> kicks;
    ecs::MessageWriter<feel::HitMark> hit_marks;
    ecs::MessageWriter<feel::ShotImpact> impacts;
    ecs::MessageWriter<particles::Burst> bursts;
    ecs::MessageWriter<beams::SpawnBeam> beams;
    ecs::MessageWriter<projectiles::SpawnProjectile> projectiles;
    ecs::MessageWriter<bots::BotDamage> damage;
};

// The shared impact sphere and material, made on the first shot of the match.
struct ImpactAssets {
    std::optional<assets::Handle<assets::Mesh>> mesh;
    std::optional<assets::Handle<assets::Material>> material;
};

using HitColliders = ecs::Query<const bots::BotPart&, const bots::BotHead*>;
using TracedColliders =
    ecs::Query<const ecs::GlobalTransform&, const physics::CollisionLayers&, ecs::With<physics::Collider>>;

// The first-person models whose glTF scene is not in the world yet.
using LoadingModels =
    ecs::Query<ecs::Entity, ecs::With<gltf::SceneRoot>, ecs::Without<gltf::SceneSpawned>>;

// One shot of the current weapon while fire is held (or TRWK_AUTOFIRE), past the gates; the
// trigger waits while the model is loading, so every shot leaves from the model's muzzle.
void fire_weapon(ecs::Res<app::GameTime> time, controls::ActionInput input,
                 ecs::Option<ecs::Res<window::CursorOptions>> cursor,
                 ecs::Res<WeaponOptions> options, ecs::Res<player::PlayerState> state,
                 ecs::Query<const ecs::GlobalTransform&, ecs::With<camera::PlayerCamera>> cameras,
                 ecs::Res<physics::PhysicsWorld> physics,
                 ecs::Option<ecs::Res<sound::SoundLibrary>> library, HitColliders hit_colliders,
                 TracedColliders traced, LoadingModels loading, ecs::ResMut<ActiveLoadout> loadout,
                 ecs::ResMut<assets::Assets<assets::Mesh>> meshes,
                 ecs::ResMut<assets::Assets<assets::Material>> materials,
                 ecs::Local<ImpactAssets> impact_assets, ShotMessages messages, ecs::Commands commands);

// Runs the reload timer; starts a reload on the reload binding.
void reload_weapon(ecs::Res<app::GameTime> time, controls::ActionInput input,
                   ecs::ResMut<ActiveLoadout> loadout, ecs::Commands commands);

// Ages the impact markers and despawns the spent ones. The ageing walks the markers alone; their
// entities are looked up only in a frame in which one is spent.
void despawn_impacts(ecs::Res<app::GameTime> time, ecs::Query<Impact&> impacts, ecs::Query<ecs::Entity, const Impact&> aged,
                     ecs::Commands commands);

// ---- switching and the view model ----

// slot1 to slot6 and the fixed keys Digit7 to Digit9: selector k picks slot k.
inline constexpr std::size_t SELECTOR_COUNT = 9;
inline constexpr std::size_t WHEEL_SLOTS = 6;  // the wheel cycles through the first six only
inline constexpr double SOAK_INTERVAL = 2.5;  // seconds between TRWK_SOAK's switches
inline constexpr float RAISE_DEGREES = 40.0f;
inline constexpr float RAISE_SPEED = 200.0f;  // degrees per second
inline constexpr float SWITCH_COOLDOWN = 0.2f;
inline constexpr float SWITCH_VOLUME = 0.8f;

// What one frame asks of the weapon choice.
struct SwitchRequest {
    std::array<bool, SELECTOR_COUNT> pressed{};
    float wheel = 0.0f;  // positive: the previous weapon, negative: the next
    bool soak = false;   // the soak clock crossed its interval: the next weapon, through all slots
};
// The slot the request selects among count slots (count above 0); current when nothing changes.
std::size_t switch_target(const SwitchRequest& request, std::size_t count, std::size_t current);
// True when the clock crossed a multiple of the soak interval in the frame of length dt.
bool soak_tick(double elapsed, double dt);
// The switch sound's library key of a weapon category: "player/ChangeWeaponClip_Primary", ...
std::string switch_sound_key(std::int32_t category);
// The model's transform below the camera: turned half round about +Y to face along -Z, then
// pitched down by raise degrees about the camera's x axis.
ecs::Transform view_model_pose(const UnityVec3& gun_position, float raise_degrees);
// The clip a request plays: "Shoot" goes to the barrel's "Shoot1" or "Shoot2" on models that have them.
std::string_view resolve_clip_request(std::string_view request, const ViewModelAnims& anims, const WeaponDef& def, bool alt_barrel);

// Spawns the slot's model as a child of the camera, on render layer 1; its clips hook up when its
// scene is in the world. The caller keeps the root in ActiveLoadout::view_model.
ecs::Entity spawn_view_model(ecs::Commands& commands, ecs::Entity camera, const assets::AssetServer& server,
                                    assets::Assets<anim::AnimationGraph>& graphs, const WeaponSlot& slot);

// Observer of the model's scene: gives the first animation player below it the model's graph,
// starts "Idle" and logs "view model animations ready: [...]".
void view_model_ready(ecs::World& world, ecs::Entity observed, const gltf::SceneReady& ready);

using PlayerCameras = ecs::Query<ecs::Entity, ecs::With<camera::PlayerCamera>>;

// PostStartup: the view-model camera below the player camera, then the current slot's model.
// Nothing without exactly one player camera.
void spawn_player_view(PlayerCameras cameras, ecs::Option<ecs::ResMut<ActiveLoadout>> loadout,
                       ecs::Res<assets::AssetServer> server,
                       ecs::ResMut<assets::Assets<anim::AnimationGraph>> graphs, ecs::Commands commands);

// Digits, the wheel and TRWK_SOAK pick the slot; a switch cancels a reload, plays the category's
// sound and replaces the model.
void switch_weapon(ecs::Res<app::GameTime> time, controls::ActionInput input,
                   ecs::Option<ecs::Res<window::MouseWheel>> wheel,
                   ecs::Res<WeaponOptions> options, ecs::Option<ecs::Res<sound::SoundLibrary>> library,
                   PlayerCameras cameras, ecs::Res<assets::AssetServer> server,
                   ecs::ResMut<assets::Assets<anim::AnimationGraph>> graphs,
                   ecs::ResMut<ActiveLoadout> loadout, ecs::Commands commands);

using ViewModels = ecs::Query<ecs::Entity, const ViewModelAnims&, ecs::Transform&, ecs::With<ViewModel>>;

// Places the model every frame (the raise after a switch, procedural recoil and reload dip while
// it has no animation player) and plays the requested clip, else loops "Walk" or "Idle".
void drive_view_model_clips(ecs::Res<app::GameTime> time,
                            ecs::Query<const player::Player&> players, ecs::ResMut<ActiveLoadout> loadout,
                            ViewModels models, ecs::Query<anim::AnimationPlayer&> anim_players);

// ---- muzzle flash, zoom and gun glow ----

inline constexpr std::string_view MUZZLE_NODE = "BulletSpawnPoint";
inline constexpr std::string_view FLASH_NODE = "GunFlash";
inline constexpr float ZOOM_EASE = 15.0f;  // share of the way to the target per second, at most all of it
inline constexpr float ZOOM_VOLUME = 0.7f;

// The world camera sees a camera-space point at the same place on screen as the view-model camera
// draws `local` when x and y grow by k = tan(world/2) / tan(view model/2) (fields of view in radians).
float muzzle_scale(float world_fov, float view_model_fov);
glm::vec3 muzzle_point(glm::vec3 local, float k);
// The field of view (radians) after one frame of easing from `fov` toward target degrees.
float eased_fov(float fov, float target_degrees, float dt);

using CameraViews = ecs::Query<const render::PerspectiveProjection*, ecs::With<camera::PlayerCamera>>;
using ViewModelCameras = ecs::Query<const render::PerspectiveProjection*, ecs::With<ViewModelCamera>>;
using ModelNodes = ecs::Query<const ecs::Name&>;
using ModelPlaces = ecs::Query<const ecs::Transform*, const ecs::Parent*>;

// Where the model's "GunFlash" nodes (flash_xs) and its muzzle are in the player camera's space,
// the muzzle as the world camera sees it on screen. Logs both with TRWK_TRACE_FX. The places come
// from the transforms up to the model root (a child of the camera), not the propagated globals,
// so a model that appeared this frame is placed right before its first shot.
void muzzle_flash(ecs::Res<particles::ParticleOptions> options, CameraViews cameras, ViewModelCameras view_model_cameras,
                  ecs::Query<const ecs::Children&> children, ModelNodes nodes, ModelPlaces places,
                  ecs::ResMut<ActiveLoadout> loadout);

// Narrows the field of view while aim is held on a zooming weapon (with its zoom sounds) and
// hides the model while zoomed, dead or paused.
void zoom_weapon(ecs::Res<app::GameTime> time, controls::ActionInput input,
                 ecs::Option<ecs::Res<settings::Settings>> settings,
                 ecs::Option<ecs::Res<player::PlayerState>> state,
                 ecs::Option<ecs::Res<pause_screen::Paused>> paused, ecs::ResMut<ActiveLoadout> loadout,
                 ecs::Query<render::PerspectiveProjection&, ecs::With<camera::PlayerCamera>> projections,
                 ecs::Query<ecs::Visibility&, ecs::With<ViewModel>> models, ecs::Local<bool> was_zoomed,
                 ecs::Commands commands);

using NewMaterials = ecs::Query<ecs::Entity, const assets::MeshMaterial3d&,
                                       ecs::Added<assets::MeshMaterial3d>>;

// Moves every new mesh of a view model to render layer 1 and gives it its own material: glowing
// by TRWK_GUN_GLOW on maps with light probes, unlit on maps without.
void gun_glow(NewMaterials meshes, ecs::Query<const ecs::Parent&> parents,
              ecs::Query<ecs::Entity, ecs::With<ViewModel>> models,
              ecs::Option<ecs::Res<lighting::HasProbes>> probes, ecs::Res<WeaponOptions> options,
              ecs::ResMut<assets::Assets<assets::Material>> materials, ecs::Commands commands);

}  // namespace weapons

// The shot messages as one system parameter, ready while every queue is registered.
template <>
struct ecs::SystemParam<weapons::ShotMessages> {
    using State = NoState;
    template <class T>
    using Writer = SystemParam<MessageWriter<T>>;

    static bool ready(const SystemContext& ctx) {
        return Writer<feel::ShotKick>::ready(ctx) && Writer<feel::HitMark>::ready(ctx) && Writer<feel::ShotImpact>::ready(ctx) &&
               Writer<particles::Burst>::ready(ctx) && Writer<beams::SpawnBeam>::ready(ctx) &&
               Writer<projectiles::SpawnProjectile>::ready(ctx) && Writer<bots::BotDamage>::ready(ctx);
    }
    static std::string missing() { return "a shot message queue is not registered"; }
    static weapons::ShotMessages get(NoState& state, SystemContext& ctx) {
        return {Writer<feel::ShotKick>::get(state, ctx),     Writer<feel::HitMark>::get(state, ctx),
                Writer<feel::ShotImpact>::get(state, ctx),   Writer<particles::Burst>::get(state, ctx),
                Writer<beams::SpawnBeam>::get(state, ctx),   Writer<projectiles::SpawnProjectile>::get(state, ctx),
                Writer<bots::BotDamage>::get(state, ctx)};
    }
};
