#pragma once
// The armory's preview: a small 3D scene of its own, far below the lobby, where the default
// character holds the weapon the armory selects. Its camera draws only render layer 3 into
// PreviewImage, which the armory shows as a plain image node; the camera is active only while the
// armory screen shows (sync_preview_camera), so a hidden armory costs no drawing.
//
// The armory writes PreviewWeapon::wanted and sets PreviewShoot from its shoot button; the preview
// loads that weapon into the character's "Weapon_point", runs the shooting demo on it (shots,
// reloads, a particles::Burst and the shot sound per shot) and poses it from its own keyframe
// clips (weapons/<id>/profile.json and clips.json). Dragging with the left button in the upper part
// of the picture turns the character. Nothing here logs: missing files leave the hand empty, the
// demo silent or the weapon unposed.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/anim.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/json/json.hpp"
#include "engine/render/render.hpp"
#include "engine/window/window.hpp"
#include "frontend/armory.hpp"
#include "frontend/preview_state.hpp"
#include "match/match_state.hpp"
#include "messages/particles.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"

namespace armory_preview {

// The module's launch options: rows and resource in frontend/armory_preview_options.hpp, read once at start-up.
struct PreviewOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// ---- the scene ---------------------------------------------------------------------------------

inline constexpr int PREVIEW_LAYER = 3;
inline constexpr std::uint32_t IMAGE_WIDTH = 400;
inline constexpr std::uint32_t IMAGE_HEIGHT = 750;
inline constexpr std::string_view CHARACTER_FILE = "characters/default/character.gltf";
inline constexpr std::string_view BACKGROUND_IMAGE = "ui/armory/textures/armory_bg.png";

// On the character's root: every mesh below it goes to layer 3, unlit.
struct PreviewRoot {};

// The character's looping clip: the graph of its first animation and that clip's node.
struct PreviewChar {
    assets::Handle<anim::AnimationGraph> graph;
    anim::AnimationNodeIndex node = 0;
    bool started = false;
};

// ---- the weapon's clips (weapons/<id>/profile.json, clips.json) --------------------------------

// One animated node: its path below the weapon's "_inner" node and its keys, key i at i / fps.
struct Track {
    std::string path;
    std::vector<glm::quat> rotation;
    std::vector<glm::vec3> translation;
    std::vector<glm::vec3> scale;
    bool operator==(const Track&) const = default;
};

struct Profile {
    float length = 0.0f;  // s
    float fps = 0.0f;
    std::vector<Track> tracks;
    bool operator==(const Profile&) const = default;
};

using Clips = std::map<std::string, Profile, std::less<>>;

inline constexpr std::string_view PROFILE_CLIP = "Profile";
inline constexpr std::string_view IDLE_CLIP = "Idle";
inline constexpr std::string_view RELOAD_CLIP = "Reload";

// ---- the shooting demo ---------------------------------------------------------------------------

enum class DemoTag : std::uint32_t { Idle, Starting, Shooting, Reloading, Returning };
enum class ShotClip : std::uint8_t { None, Shoot, Shoot1, Shoot2 };
std::string_view shot_clip_name(ShotClip clip);  // "" for None

// The demo's state; `timer` counts seconds in the state (unused while Idle). A Shooting timer of
// the largest float makes the next shot due on the next frame.
struct PreviewDemoState {
    DemoTag tag = DemoTag::Idle;
    float timer = 0.0f;
    ShotClip clip = ShotClip::None;  // Shooting only
    bool operator==(const PreviewDemoState&) const = default;
};

inline constexpr float SHOT_DUE = 3.4028235e38f;  // the largest float
inline constexpr float START_BLEND = 0.05f;
inline constexpr float RETURN_BLEND = 0.3f;
inline constexpr float MIN_SHOT_WAIT = 0.1f;
inline constexpr float MIN_RELOAD_WAIT = 0.3f;

// (entity, track index) of one clip's tracks whose paths resolved, in track order.
using Binding = std::vector<std::pair<ecs::Entity, std::size_t>>;

// On the held weapon: its demo, sounds, clips and the nodes they drive.
struct HeldWeapon {
    PreviewDemoState state;
    std::optional<assets::Handle<assets::AudioClip>> shoot_sound;
    std::optional<assets::Handle<assets::AudioClip>> reload_sound;
    Clips clips;
    std::map<std::string, Binding, std::less<>> bindings;  // built once the weapon's "_inner" node exists
    std::int32_t clip_size = 0;  // shots per demo magazine; 0: no magazine
    float idle_clock = 0.0f;     // s of "Profile" playback
    std::int32_t ammo = 0;
    std::int32_t reloads = 0;
    std::uint32_t next_alt_shot = 1;  // 1: "Shoot1" next, 2: "Shoot2"
    bool spawn_points_hidden = false;
};

// What a demo step asks the system to do besides the new state.
enum class DemoEvent : std::uint8_t { None, Shot, ReloadStarted };

// One frame of the demo: moves weapon.state on by dt with the request `shoot`, and updates ammo,
// reloads and next_alt_shot. A shot is fired (Shot) after every max(shot clip length, 0.1) s; in
// the first two magazines a reload follows once a third of the magazine is fired, later only when
// it is empty; a weapon without an "Idle" clip skips the start blend.
DemoEvent step_demo(HeldWeapon& weapon, bool shoot, float dt);

// ---- clip playback -------------------------------------------------------------------------------

// One track sampled for its bound node; absent parts are left as the node has them.
struct PosePart {
    ecs::Entity entity;
    std::optional<glm::quat> rotation;
    std::optional<glm::vec3> translation;
    std::optional<glm::vec3> scale;
};
using Pose = std::vector<PosePart>;

// The track's keys at key index i and fraction: each non-empty list interpolates from key
// min(i, n-1) to min(i+1, n-1) (past the end the last key holds); rotations along the shorter arc.
PosePart sample_preview_track(const Track& track, std::uint64_t key, float fraction, ecs::Entity entity);
// The named clip at time: wrapped by its length when looping, else clamped to it; a clip of no
// length samples time 0. Empty when the weapon has no such clip or binding.
Pose sample_preview_clip(const HeldWeapon& weapon, std::string_view name, float time, bool looping);
// `base` moved toward `other` by f in 0..1; a node only `other` drives takes its pose whole.
Pose blend_poses(const Pose& base, const Pose& other, float f);
// What the demo state shows: "Profile" while idle, "Idle" around shots, the shot and reload clips.
Pose demo_pose(const HeldWeapon& weapon);

// Entity names and children, as the path resolution reads them.
using Names = ecs::Query<const ecs::Name&>;
using ChildLinks = ecs::Query<const ecs::Children&>;

// Same length and equal bytes once ASCII letters are lower-cased on both sides.
bool name_matches(std::string_view name, std::string_view text);
// Down from start, one child per segment, each the first child whose name matches.
std::optional<ecs::Entity> walk_child_path(ecs::Entity start, const std::vector<std::string_view>& segments,
                                           const Names& names, const ChildLinks& children);
// A track's "/"-separated path below the inner node: the whole path, else the path below any
// child of inner (the top node may carry another name), else the path without its leading
// segments.
std::optional<ecs::Entity> resolve_track_path(ecs::Entity inner, std::string_view path, const Names& names,
                                              const ChildLinks& children);

// ---- drag to turn --------------------------------------------------------------------------------

inline constexpr float TURN_PER_UNIT = 0.01f;  // radians per unit of horizontal mouse motion

// Whether a left press at the cursor (logical units from the window's top-left) starts a drag:
// strictly inside 0.75..0.95 of the width and 0.10..0.55 of the height.
bool starts_drag(const window::CursorPosition& cursor, glm::vec2 window_size);
// The rotation turned by dx units about the parent's +Y.
glm::quat turned_by_drag(glm::quat rotation, float dx);

// ---- systems --------------------------------------------------------------------------------------

// Every preview camera is active exactly while some armory screen shows; the flag is written only
// when it changes.
void sync_preview_camera(ecs::Query<const armory::Armory&, const ecs::InheritedVisibility&> armories,
                         ecs::Query<render::Camera&, ecs::With<PreviewCamera>> cameras);

// Startup: PreviewImage, the camera (order -1, layer 3, no tonemapping), the background quad
// behind the character and the character with its first clip.
void spawn_armory_preview(ecs::Commands commands, ecs::Res<assets::AssetServer> server, ecs::ResMut<assets::Assets<assets::Image>> images,
                          ecs::ResMut<assets::Assets<assets::Mesh>> meshes,
                          ecs::ResMut<assets::Assets<assets::Material>> materials,
                          ecs::ResMut<assets::Assets<anim::AnimationGraph>> graphs);

// Every new mesh below a PreviewRoot: layer 3 only, and an unlit copy of its material.
void prepare_preview_meshes(ecs::Query<ecs::Entity, const assets::MeshMaterial3d*, ecs::Added<assets::Mesh3d>> meshes,
                            ecs::Query<const ecs::Parent&> parents, ecs::Query<ecs::With<PreviewRoot>> roots,
                            ecs::ResMut<assets::Assets<assets::Material>> materials, ecs::Commands commands);

// Starts the character's clip on repeat on the first animation player below it, once.
void start_preview_animation(ecs::Query<ecs::Entity, PreviewChar&> characters, ChildLinks children,
                             ecs::Query<anim::AnimationPlayer&> players, ecs::Commands commands);

// Hides "Arm_left" and "Arm_right" below the one character, every frame.
void hide_preview_arms(ecs::Query<ecs::Entity, ecs::With<PreviewChar>> characters, ChildLinks children,
                       ecs::Query<const ecs::Name&, ecs::Visibility&> named);

// Loads PreviewWeapon::wanted into the character's "Weapon_point" (its sounds, clips and the
// magazine size from weapons/weapons.json) once that node exists, despawning the weapon shown.
void load_preview_weapon(ecs::ResMut<PreviewWeapon> preview, ecs::Res<paths::DataDir> data_dir,
                         ecs::Res<assets::AssetServer> server, ecs::Query<ecs::Entity, ecs::With<PreviewChar>> characters,
                         ChildLinks children, Names names, ecs::Commands commands);

// Hides the weapon's "BulletSpawnPoint" nodes once its scene is in.
void hide_spawn_points(ecs::Query<ecs::Entity, HeldWeapon&> weapons, ChildLinks children, Names names,
                       ecs::Commands commands);

// PreviewShoot follows the left button (held by TRWK_HOLD_SHOOT), and the one held weapon's demo
// steps: a Burst on the weapon and the shot sound per shot, the reload sound per reload.
void preview_shoot(ecs::Res<window::MouseButtonInput> buttons, ecs::Res<PreviewOptions> options,
                   ecs::Res<app::GameTime> time, ecs::ResMut<PreviewShoot> shoot,
                   ecs::Query<ecs::Entity, HeldWeapon&> weapons, ecs::MessageWriter<particles::Burst> bursts,
                   ecs::Commands commands);

// Binds each held weapon's clips to its nodes once, then writes the demo state's pose into them.
void drive_preview_clips(ecs::Res<app::GameTime> time, ecs::Query<ecs::Entity, HeldWeapon&> weapons,
                         ChildLinks children, Names names, ecs::Query<ecs::Transform&> transforms);

// Left-button drags that start in the upper part of the picture turn the character, while the
// preview camera is active.
void rotate_preview_by_drag(ecs::Res<window::MouseMotion> motion, ecs::Res<window::MouseButtonInput> buttons,
                            ecs::Res<window::CursorPosition> cursor, ecs::Res<window::WindowSize> window,
                            ecs::Option<ecs::Res<app::Windows>> windows,
                            ecs::Query<const render::Camera&, ecs::With<PreviewCamera>> cameras,
                            ecs::Query<ecs::Transform&, ecs::With<PreviewChar>> characters, ecs::Local<bool> dragging);

// The lobby's part: PreviewWeapon and PreviewShoot reset, the scene at Startup, the systems above
// (the camera's switch with them).
void add_armory_preview_systems(ecs::World& world);

inline constexpr modules::Module module{.name = "armory_preview",
                                        .launch_options = &LAUNCH_OPTIONS,
                                        .menu_scene = add_armory_preview_systems};

}  // namespace armory_preview

template <>
struct json::Codec<armory_preview::Track> : json::RecordCodec<armory_preview::Track> {
    using R = armory_preview::Track;
    static constexpr std::string_view name = "Track";
    static constexpr auto fields = std::make_tuple(required("path", &R::path), field("rotation", &R::rotation),
                                                   field("translation", &R::translation), field("scale", &R::scale));
};

template <>
struct json::Codec<armory_preview::Profile> : json::RecordCodec<armory_preview::Profile> {
    using R = armory_preview::Profile;
    static constexpr std::string_view name = "Profile";
    static constexpr auto fields =
        std::make_tuple(required("length", &R::length), required("fps", &R::fps), required("tracks", &R::tracks));
};
