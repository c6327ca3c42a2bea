#pragma once
// The Arena zombies: their types from bots/, the waves that spawn them, their brain and movement
// in the fixed steps, their damage and death, the player's respawn and the automation aim.
// The messages they exchange with the weapons and effects are in messages/bots.hpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/anim.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/physics/physics.hpp"
#include "match/match_state.hpp"
#include "messages/bots.hpp"
#include "messages/feel.hpp"
#include "messages/projectiles.hpp"
#include "player/player.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"
#include "shell/scene_state.hpp"
#include "shell/sound.hpp"
#include "world/map.hpp"
#include "world/navmesh.hpp"
#include "world/zombie_anim_hookup.hpp"

namespace bots {

// The module's launch options: rows and resource in bots/bots_options.hpp, read once at start-up.
struct BotOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// ---- types (bots/bots.json, bots/<type>/info.json) ----------------------------------------------

// One bots.json record; every key optional.
struct BotDef {
    float health = 0.0f;
    float damagePerHit = 0.0f;
    float attackDistance = 0.0f;
    float attackingSpeed = 0.0f;
    float notAttackingSpeed = 0.0f;
    float detectRadius = 0.0f;
    std::int32_t scorePerKill = 0;
    float agentBaseOffset = 0.0f;
    std::string class_name;  // "class"
    float rangeShootingDistance = 0.0f;
    float speedBullet = 0.0f;
    std::int32_t isProjectileExplosion = 0;
    float radiusExplosion = 0.0f;
    std::optional<std::array<float, 4>> bulletColor;
    float bulletSize = 0.0f;
    std::optional<std::array<float, 4>> head;  // centre x, y, z and radius
    std::optional<std::array<float, 6>> body;  // centre x, y, z and full size x, y, z
};

// One type folder's info.json.
struct BotInfo {
    std::map<std::string, float> animations;  // clip name to length in seconds
    std::vector<std::string> clips;           // in the model's clip order
    std::map<std::string, std::string> sounds;  // sound key to file, relative to the folder
};

struct BotType {
    std::string name;  // the folder name and bots.json key
    BotDef def;
    std::vector<std::string> clips;
    std::string attack_clip;
    std::map<std::string, sound::Clip> sounds;
    float attack_time = 0.0f;  // s, one attack
};

// The types of this match in folder-name order; a zombie names its type by index.
struct BotDefs {
    std::vector<BotType> types;
};

// bots.json: the records by type name (a later repeat wins); none when the text is unusable.
std::optional<std::map<std::string, BotDef>> parse_bot_records(std::string_view text);
std::optional<BotInfo> parse_bot_info(std::string_view text);

// The first clip containing "Attack" or, lower-cased, "shooting"; else "Zombie_Attack".
std::string attack_clip_of(const std::vector<std::string>& clips);
// The attack clip's length when above 0.1 s, else 1.5 s.
float attack_time_of(const BotInfo& info, std::string_view attack_clip);

// The names of the folders below types_folder that hold a bot.gltf, sorted by their bytes.
std::vector<std::string> type_folders(const std::filesystem::path& types_folder);
// The names equal to one of filter's comma-separated, trimmed pieces; all without a filter.
std::vector<std::string> filter_types(std::vector<std::string> names, const std::optional<std::string>& filter);

// The types under data_dir/bots, their sounds requested from the server; logs "bot types: ..."
// or the warning "no bots exported (run export_bots.py)".
BotDefs read_bot_defs(const std::filesystem::path& data_dir, const std::optional<std::string>& filter,
                      const assets::AssetServer& server);

// Startup: inserts BotDefs.
void load_bot_defs(ecs::Res<paths::DataDir> data_dir, ecs::Res<BotOptions> options,
                   ecs::Res<assets::AssetServer> server, ecs::Commands commands);

// ---- zombies ----------------------------------------------------------------------------------

enum class BotState : std::uint8_t { Idle = 0, Chase = 1, Attack = 2, Dead = 3 };
std::string_view state_name(BotState state);

// A zombie's state, on its root.
struct Bot {
    std::vector<glm::vec3> path;  // remaining waypoints toward the current goal
    std::size_t bot_type = 0;     // index into BotDefs
    float slow_factor = 1.0f;
    float slow_time = 0.0f;
    float health = 0.0f;
    glm::vec3 velocity{0.0f};  // x, z: walking; y: falling
    float timer = 0.0f;        // attack countdown while alive, corpse countdown once dead
    glm::vec3 wander_target{0.0f};
    float stuck_time = 0.0f;
    glm::vec3 sidestep_dir{0.0f};
    float sidestep_time = 0.0f;
    float base_offset = 0.0f;  // height of the root above its walking surface
    float repath_time = 0.0f;
    bool grounded = false;
    BotState state = BotState::Idle;
    float bob = 0.0f;  // m: the floating bob the last step added over base_offset, taken off again by the next
};

inline bool alive(const Bot& bot) { return bot.state != BotState::Dead; }

// The player's transform and state, as the zombie systems see it.
using PlayerQuery = ecs::Query<const ecs::Transform&, ecs::With<player::Player>>;

// A zombie of the type standing at the ground point: the root (its scene, animation graph and
// scene-ready observer), then the body and, when the type has one, the head hit collider.
void spawn_zombie(ecs::Commands& commands, const assets::AssetServer& server,
                  assets::Assets<anim::AnimationGraph>& graphs, const BotType& type, std::size_t type_index,
                  glm::vec3 ground);

// Update, every frame: counts the waves and spawns their zombies (Arena only).
void spawn_waves(ecs::Res<app::GameTime> time, ecs::Res<launch::LaunchOptions> shell_options,
                 ecs::Res<BotOptions> options,
                 ecs::Option<ecs::Res<BotDefs>> defs, ecs::Option<ecs::Res<map::MapMarkers>> markers,
                 ecs::Option<ecs::Res<map::CollisionReady>> collision,
                 ecs::Option<ecs::Res<navmesh::NavMesh>> nav, ecs::Res<physics::PhysicsWorld> physics,
                 ecs::Res<assets::AssetServer> server,
                 ecs::ResMut<assets::Assets<anim::AnimationGraph>> graphs,
                 ecs::ResMut<Wave> wave, ecs::Query<const Bot&> zombies, PlayerQuery players,
                 ecs::Commands commands, ecs::Local<float> spawn_gap);

// FixedUpdate: states, attacks and the TRWK_TRACE lines; counts the spawn protection down.
void bot_ai(ecs::Res<app::FixedTime> time, ecs::Res<launch::LaunchOptions> shell_options,
            ecs::Res<BotOptions> options,
            ecs::Option<ecs::Res<BotDefs>> defs, ecs::Option<ecs::ResMut<player::PlayerState>> state,
            ecs::Res<physics::PhysicsWorld> physics, PlayerQuery players,
            ecs::Query<const ecs::Transform&, Bot&> zombies,
            ecs::MessageWriter<projectiles::SpawnProjectile> projectiles, ecs::MessageWriter<PlayerHit> hits,
            ecs::Commands commands);

// FixedUpdate, after bot_ai: walks the zombies on their paths with the move-and-slide.
void bot_locomotion(ecs::Res<app::FixedTime> time, ecs::Option<ecs::Res<BotDefs>> defs,
                    ecs::Option<ecs::Res<navmesh::NavMesh>> nav, ecs::Res<physics::PhysicsWorld> physics,
                    PlayerQuery players,
                    ecs::Query<ecs::Entity, ecs::Transform&, Bot&, const ecs::Children&> zombies,
                    ecs::Query<const physics::Collider&, const ecs::Transform&> colliders);

// Update: the clip that fits each zombie's state.
void animate_zombies(ecs::Option<ecs::Res<BotDefs>> defs,
                     ecs::Query<const Bot&, BotAnims&> zombies, ecs::Query<anim::AnimationPlayer&> players);

// Update: applies BotDamage to living zombies, sends the hit marks, counts score and kills.
void damage_zombies(ecs::Res<app::GameTime> time, ecs::MessageReader<BotDamage> damage,
                    ecs::Option<ecs::Res<BotDefs>> defs,
                    ecs::Query<Bot&, const ecs::GlobalTransform*> zombies,
                    ecs::Option<ecs::ResMut<player::PlayerState>> state,
                    ecs::MessageWriter<feel::HitMark> marks, ecs::Commands commands,
                    ecs::Local<float> sound_gap);

// Update: zombies without health become corpses, lose their hit colliders and go after 2 s.
void remove_dead_zombies(ecs::Res<app::GameTime> time,
                         ecs::Query<ecs::Entity, Bot&, const ecs::Children*> zombies,
                         ecs::Query<ecs::With<BotPart>> hit_colliders, ecs::Commands commands);

inline constexpr float RESPAWN_DELAY = 3.0f;
inline constexpr float TEAM_FIGHT_RESPAWN_DELAY = 10.0f;

// Update: brings a dead player back at the spawn point after 3 s (10 s in a Team Fight); a timer
// that another system set lower is counted down from there.
void respawn_player(ecs::Res<app::GameTime> time, ecs::Res<launch::LaunchOptions> options,
                    ecs::Option<ecs::Res<results::MatchOver>> over,
                    ecs::Option<ecs::ResMut<player::PlayerState>> state,
                    ecs::Query<ecs::Transform&, player::Player&> players);

// The aim point of every zombie: head (when asked for and present), body, or root + 1.2 m.
struct AimCandidate {
    BotState state = BotState::Idle;
    std::optional<glm::vec3> head;
    std::optional<glm::vec3> body;
    glm::vec3 root{0.0f};
};
glm::vec3 aim_point(const AimCandidate& zombie, bool head_aim);
// Folds the candidates into best: a living zombie's point replaces it only when strictly nearer
// to origin.
glm::vec3 fold_autoaim_candidates(std::span<const AimCandidate> zombies, bool head_aim, glm::vec3 origin, glm::vec3 best);

// Update, after the camera: with TRWK_AUTOAIM turns the player camera to the nearest living zombie.
void auto_aim(ecs::Res<BotOptions> options,
              ecs::Query<const Bot&, const ecs::GlobalTransform&, const ecs::Children*> zombies,
              ecs::Query<const ecs::GlobalTransform&, const BotPart&, const BotHead*> hit_colliders,
              ecs::Query<ecs::Transform&, ecs::With<camera::PlayerCamera>> cameras);

// The zombies' part of a match: a fresh Wave, load_bot_defs, the brain and movement chain in
// FixedUpdate and the zombie group in Update.
void add_bot_systems(ecs::World& world);

inline constexpr modules::Module module{
    .name = "bots",
    .launch_options = &LAUNCH_OPTIONS,
    .add_messages = scene::add_scene_messages<BotDamage, PlayerHit>,
    .game_scene = add_bot_systems};

}  // namespace bots
