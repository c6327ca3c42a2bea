#pragma once
// The Team Fight bots' bodies on screen: hooked up once their body and weapon scenes are in (the
// animator's bone binding, the weapon in hand, skins, glow, debug masks), moved by their animators
// from their motion and hits, and named by floating tags that walls hide for enemies. The dead
// bodies' poses are pose_dead_bots (tdm_bots_systems.hpp). build_tdm_bots registers the systems.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "bots/tdm_bots.hpp"
#include "bots/tdm_bots_options.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "shell/engine.hpp"

namespace tdm_bots {

// ---- hook-up -------------------------------------------------------------------------------------

// On a bot once apply_bot_skins has hooked it up; it stays for the match (a revived bot keeps its body).
struct Hooked {};

inline constexpr std::string_view BODY_NODE = "Royale_Player_body";  // the body's bone root
inline constexpr std::string_view ARMS_NODE = "Arms_Mesh";           // in the weapon model
inline constexpr std::string_view BODY_ARMS = "rp_arms_mesh";        // the body's own arms, hidden
inline constexpr float DEFAULT_BOT_GLOW = 0.2f;

// What the hook-up makes of one mesh's material, or none when the mesh keeps its own: a mesh under
// the arms is lit; an unlit one stays as it is; the player's ("PLAYER_...") and the arms' meshes
// wear the skin on white; TRWK_BOT_MASK makes it unlit without glow ("parts": flat colours by
// name, no texture); otherwise it glows with its base colour texture times `glow`.
std::optional<assets::Material> bot_material(assets::Material material, std::string_view mesh_name, bool under_arms,
                                                    const std::optional<assets::Handle<assets::Image>>& skin,
                                                    const std::optional<std::string>& mask, float glow);
// The flat colour of TRWK_BOT_MASK=parts: arms red, head green, body blue, legs yellow, the rest magenta.
glm::vec4 mask_colour(std::string_view mesh_name);

// Update: every bot not yet hooked up whose body scene holds "Royale_Player_body" and whose weapon
// model holds "Arms_Mesh": binds its animator to the named nodes below the body node (paths joined
// by "/", their transforms as rest poses), gives every mesh of the body and the weapon its own
// material (bot_material), hides the body's "rp_arms_mesh", takes the weapon model into its hand
// (its child, identity transform) and marks it Hooked. Waits silently for scenes that never come.
void apply_bot_skins(ecs::Res<TdmBotOptions> options,
                     ecs::ResMut<assets::Assets<assets::Material>> materials,
                     ecs::Query<ecs::Entity, const PlayerBot&, animator::Animator&, ecs::Without<Hooked>> bots,
                     ecs::Query<const ecs::Children&> children, ecs::Query<const ecs::Name&> names,
                     ecs::Query<const ecs::Transform&> transforms,
                     ecs::Query<assets::MeshMaterial3d&> meshes, ecs::Commands commands);

// Update, with TRWK_TRACE_VIS, about every 3 s of game time: the first bot's bones ("bone {}: {:.3}
// (from feet)") and meshes ("vis {} alive={} {}: pos {:.2} scale {:.3} inherited={} drawn={} aabb={}";
// drawn: visible with its mesh loaded; the mesh's own box).
void trace_bot_visibility(ecs::Res<app::GameTime> time, ecs::Res<TdmBotOptions> options,
                          ecs::Res<assets::Assets<assets::Mesh>> mesh_store,
                          ecs::Query<ecs::Entity, const ecs::GlobalTransform&, const BotVitals&> bots,
                          ecs::Query<const ecs::Children&> children, ecs::Query<const ecs::Name&> names,
                          ecs::Query<const ecs::GlobalTransform&, const ecs::InheritedVisibility*,
                                            const assets::Mesh3d*> parts);

// ---- name tags ---------------------------------------------------------------------------------------

inline constexpr float TAG_ANCHOR_HEIGHT = 2.486f;  // above the bot's feet
inline constexpr float TAG_RANGE = 60.0f;           // metres from the camera
inline constexpr float TAG_MIN_SIZE = 10.0f;
inline constexpr float TAG_MAX_SIZE = 30.0f;
inline constexpr glm::vec2 FALLBACK_VIEWPORT{1280.0f, 720.0f};

// The player's camera as the tags see it; the viewport in UI pixels.
struct TagCamera {
    render::PerspectiveProjection projection;
    glm::mat4 transform{1.0f};
    glm::vec2 viewport = FALLBACK_VIEWPORT;
};

// A tag's font size d metres from the camera: 0.32 x the viewport's height over
// (tan(half fov) x 2 x d), d at least 0.1, held to 10..30 and rounded.
float name_tag_size(const TagCamera& camera, float distance);

// Where a shown tag goes: the viewport point its label's bottom centre sits on, and its size.
struct TagSpot {
    glm::vec2 anchor{0.0f};
    float size = TAG_MIN_SIZE;
};
// None (hidden) for a dead bot, one 60 m or more away, a Red one that `clear_sight` (camera to
// anchor) finds blocked, or one that does not project; Blue tags show through walls. The sight
// is asked only for living Red bots in range: at most one ray per Red bot.
std::optional<TagSpot> name_tag_spot(const TagCamera& camera, glm::vec3 bot_position, bool alive, Team team,
                                     const std::function<bool(glm::vec3, glm::vec3)>& clear_sight);

// Update: places and sizes every name tag with the player's camera (a match has more cameras than
// one: the view model has its own); nothing without exactly one player camera. A size change is
// written (and the label measured) only when it differs; visibility only when it changes.
void update_name_tags(ecs::Option<ecs::Res<window::WindowSize>> window,
                      ecs::Res<physics::PhysicsWorld> physics,
                      ecs::Query<const render::PerspectiveProjection&, const ecs::GlobalTransform&,
                                        ecs::With<camera::PlayerCamera>>
                          cameras,
                      ecs::Query<const ecs::GlobalTransform&, const BotVitals&> bots,
                      ecs::Query<const NameTag&, ui::Node&, ui::Text&, ecs::Visibility&> tags,
                      ecs::Local<std::shared_ptr<ui::FontLibrary>> fonts);

// ---- body animation ------------------------------------------------------------------------------------

inline constexpr float RUN_SPEED = 7.0f;       // the speed the direction is measured against
inline constexpr float AIRBORNE_STATE = 0.35f;  // s in the air before "State" is 3
inline constexpr float SIMULATED_HIT_EVERY = 0.5f;

// Steps 3 to 8 of a body's frame: move_dir and turn smoothed toward the bot's motion, the seven
// parameters, the "Jump" trigger on leaving the ground upward, one random "TakeDamage" trigger per
// rise of the flinch (TRWK_BOT_HIT raising it every half second), advancing the bot's generator.
void drive_body_parameters(BodyAnim& body, animator::Animator& animator, const PlayerBot& bot, BotVitals& vitals, float dt,
                           double elapsed, bool simulate_hits);

// The bend of a spine-chain bone for the smoothed aim pitch p: 0.35 p / 3 for each of rp_spine_01
// to rp_spine_03, p - 0.35 p held to -25..45 degrees for rp_head_bone, 0 for the others.
float bend_angle(std::string_view bone, float pitch);

// Update: every living bot with a bound animator: its parameters and triggers; then (not with
// TRWK_NOBODYANIM) the animator's step and pose, or TRWK_BOT_CLIP's clip, written to the bones;
// then the spine and head bent toward the aim, with the weapon model (the arms) following the
// upper spine. Traces: TRWK_TRACE_POSE every 2 s ("pose {}: rest {:.2} now {:.2} rot {:.2}" per
// bone more than 0.3 m from rest or not finite), TRWK_TRACE_ANIM every 1 s ("bot anim {}: {}
// speed={:.1} dir={:.2} rotX={:.2} grounded={}").
void animate_bot_bodies(ecs::Res<app::GameTime> time, ecs::Res<TdmBotOptions> options,
                        ecs::Option<ecs::Res<TdmConfig>> config,
                        ecs::Query<const PlayerBot&, BotVitals&, BodyAnim&, animator::Animator&> bodies,
                        ecs::Query<ecs::Transform&> transforms);

}  // namespace tdm_bots
