#pragma once
// What the Team Fight bots stand on before any of them is in the world: their tuning file, their
// views of the weapon files, the team spawn points and the spawn rules, the contact helper of
// their movement, and the scoreboard with the rules that change it (hits, kills, duels, team
// scores). The bots' systems call these.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "combat/weapon_sheets.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/json/json.hpp"
#include "match/match_state.hpp"
#include "messages/bots.hpp"
#include "messages/death_fx.hpp"
#include "messages/feel.hpp"
#include "ngui/screen.hpp"
#include "player/animator.hpp"
#include "player/player.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"
#include "shell/sound.hpp"
#include "world/map.hpp"
#include "world/map_collision.hpp"

namespace tdm_bots {

// The module's launch options: rows and resource in bots/tdm_bots_options.hpp, read once at start-up.
struct TdmBotOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// ---- the tuning file bots/player_bot.json ------------------------------------------------------

inline constexpr std::string_view TUNING_FILE = "bots/player_bot.json";

struct Controller {
    float rotationSpeedMin = 0;
    float rotationSpeedMax = 0;
    float dodgingTime = 0;
    float dodgingSpeed = 0;
    float maxMoveDistance = 0;
    bool operator==(const Controller&) const = default;
};

struct Detector {
    float timeBetweenLOSChecks = 0;
    float effectiveFov = 0;  // degrees
    float maxDistToNoticeTarget = 0;
    float aroundDistToTarget = 0;
    float distanceToLoseAwarness = 0;
    bool operator==(const Detector&) const = default;
};

struct Movement {
    float jumpNeededDeltaHeight = 0;
    float jumpWhenPossibleChance = 0;  // percent per second
    float jumpSpeed = 0;
    bool operator==(const Movement&) const = default;
};

struct Tuning {
    Controller AIBotController;
    Detector AIBotTargetDetector;
    Movement PlayerBotMovement;
    bool operator==(const Tuning&) const = default;
};

// Every value that is 0, negative or not a number replaced by its default, one by one.
Tuning with_tuning_defaults(const Tuning& file);
inline const Tuning DEFAULT_TUNING = with_tuning_defaults(Tuning{});

// The effective tuning of data_dir/bots/player_bot.json; a missing or broken file gives all the
// defaults. Never logs.
Tuning load_bot_tuning(const std::filesystem::path& data_dir);

// ---- the scoreboard ----------------------------------------------------------------------------

// The player is always Blue.
enum class Team : std::uint8_t { Blue, Red };
// "Blue" or "Red", the log's words.
std::string_view team_name(Team team);

struct ScoreRow {
    std::string name;
    std::uint32_t kills = 0;
    std::uint32_t deaths = 0;
    Team team = Team::Blue;
    bool is_player = false;
    bool operator==(const ScoreRow&) const = default;
};

// How often the player killed one bot, and how often that bot killed the player.
struct DuelCounts {
    std::uint32_t player_kills = 0;
    std::uint32_t bot_kills = 0;
    bool operator==(const DuelCounts&) const = default;
};

// Row 0 is the player's, then one row per bot in spawn order; no rows when no bots play. Reset at
// every map start.
struct TdmScores {
    std::vector<ScoreRow> rows;
    std::unordered_map<std::size_t, DuelCounts> duels;  // by row index
    std::optional<ecs::Entity> last_attacker;    // the bot whose shot last hurt the player
    std::int32_t blue = 0;                              // Red bots down
    std::int32_t red = 0;                               // Blue bots down plus player deaths
};

// What one bot's hits and death change: a component of each Team Fight bot's body, beside its
// PlayerBot, which holds the rest of the bot's state (no field lives in both).
struct BotVitals {
    float health = player::FULL_HEALTH;  // dead while 0 or less
    std::size_t row = 0;                 // its ScoreRow
    Team team = Team::Blue;
    std::uint32_t rng = 1;               // its own xorshift state
    float flinch_timer = 0.0f;
    float dodge_timer = 0.0f;
    float dodge_sign = 1.0f;
    float respawn_timer = 0.0f;
    glm::vec3 death_pos{0.0f};
    float death_tilt = 0.0f;
};

// The player as a bot's target.
struct ThePlayer {
    bool operator==(const ThePlayer&) const = default;
};
using Target = std::variant<ThePlayer, ecs::Entity>;

// One Team Fight bot's brain, movement and weapon state, on its body entity beside BotVitals.
struct PlayerBot {
    std::optional<Target> target;
    std::vector<glm::vec3> path;  // waypoints toward goal
    std::string weapon;           // the weapon's folder name under weapons/
    std::optional<sound::Clip> shot_sound;
    std::optional<assets::Handle<assets::Image>> skin;
    glm::vec3 detour_dir{0.0f};
    float detour_timer = 0.0f;
    std::optional<ecs::Entity> weapon_model;
    glm::vec3 velocity{0.0f};  // own, without push
    float yaw = 0.0f;          // forward is (sin yaw, 0, cos yaw)
    float aim_pitch = 0.0f;
    float turn_speed = 0.0f;  // rad/s
    float sight_timer = 0.0f;
    glm::vec3 goal{0.0f};
    float repath_timer = 0.0f;
    float fire_cooldown = 1.0f;
    float air_time = 0.0f;
    float decision_timer = 1.0f;
    float reaction_timer = 0.0f;
    float skill = 0.6f;  // 0.6 to 1
    float preferred_distance = 0.0f;
    float stuck_time = 0.0f;
    float settle_timer = 1.0f;  // waits for the ground after a spawn or a move
    glm::vec3 push{0.0f};       // knockback, m/s
    float push_decay = 5.0f;
    float damage = 1.0f;  // one shot, all pellets
    float fire_interval = 0.3f;
    std::uint32_t pellets = 1;
    std::uint32_t burst_left = 0;
    bool grounded = false;
    bool touched_deadly = false;
    bool melee = false;
};

// What the other bot systems share, inserted by the set-up; absent before the first Team Fight.
struct TdmConfig {
    std::vector<glm::vec3> blue_points;
    std::vector<glm::vec3> red_points;
    std::vector<glm::vec3> points;
    std::shared_ptr<const animator::AnimLibrary> body_animator;  // none without anims.json
    Tuning tuning;
};

// A name tag's UI text names its bot's body.
struct NameTag {
    ecs::Entity bot;
};

// What a bot's body animation keeps from frame to frame (the bone binding itself is the body's
// animator::Animator, bound once the body is hooked up). All zero is the start.
struct BodyAnim {
    glm::vec2 move_dir{0.0f};  // smoothed: x along the yaw's (-1, 0, 0), y along its (0, 0, 1)
    float turn = 0.0f;         // smoothed turn, -1..1
    float last_yaw = 0.0f;
    float last_flinch = 0.0f;
    float spine_pitch = 0.0f;  // smoothed aim pitch of the spine and head, radians
    bool was_grounded = false;
};

inline constexpr float FLINCH_TIME = 0.27f;
inline constexpr float BOT_RESPAWN_TIME = 3.0f;
inline constexpr std::int32_t KILL_SCORE = 100;

// One step of the bot's xorshift (13, 17, 5), then (state mod 10000) / 10000.
float next_draw(std::uint32_t& rng);

// Who dealt a hit: the player, or a bot with its row (none when that bot is gone).
struct PlayerAttack {};
struct BotAttack {
    std::optional<std::size_t> row;
};
using Attacker = std::variant<PlayerAttack, BotAttack>;

enum class HitResult : std::uint8_t { Ignored, Hurt, Killed };

// One hit on one bot at `position`: a dead bot takes none; a survivor may flinch and dodge; a
// kill starts the bot's respawn, counts its death, the killer's kill (the player's also in its
// score, kills and duel), the team score, and logs "tdm kill: {team} bot down, score {} : {}".
// Counts saturate.
HitResult damage_tdm_bot(BotVitals& victim, glm::vec3 position, const Attacker& attacker, float damage, TdmScores& scores,
                         player::PlayerState& player);

// The player's death: Red scores, row 0 a death, the killer's row (the last attacker's, when it
// still exists) a kill and a duel win; logs "tdm kill: you died, score {} : {}".
void score_player_death(TdmScores& scores, std::optional<std::size_t> killer_row);

// Update: every BotDamage for a living bot is the player's hit (whatever its team), marked as a
// hit or a kill; messages for anything else are left to their owners.
void damage_tdm_bots(ecs::MessageReader<bots::BotDamage> damages,
                     ecs::Query<const ecs::Transform&, BotVitals&> bodies,
                     ecs::ResMut<TdmScores> scores, ecs::ResMut<player::PlayerState> player,
                     ecs::MessageWriter<feel::HitMark> marks);

// Update: once per death of the player, its angel 1 m below its position and its score.
void count_player_death(ecs::Res<player::PlayerState> player,
                        ecs::Query<const ecs::Transform&, const player::Player&> players,
                        ecs::Query<const BotVitals&> bodies, ecs::ResMut<TdmScores> scores,
                        ecs::MessageWriter<death_fx::SpawnAngel> angels, ecs::Local<bool> was_dead);

// ---- the bots' views of the weapon files -------------------------------------------------------

using WeaponStatsMap = std::map<std::string, weapons::WeaponStats>;

// weapons/weapons.json through the bots' record; empty when the file is missing or unusable.
WeaponStatsMap load_weapon_stats(const std::filesystem::path& data_dir);

// weapons/<id>/info.json through the bots' record; empty when missing, invalid or the id is no
// safe folder name.
weapons::BotWeaponInfo load_bot_weapon_info(const std::filesystem::path& data_dir, std::string_view weapon_id);

// The entries of the weapons folder that hold a weapon.gltf, in listing order (names that are not
// valid UTF-8 get replacement characters); empty when the folder cannot be listed.
std::vector<std::string> weapon_folders_with_models(const std::filesystem::path& weapons_folder);

// The categories a bot may carry, in bucket order.
inline constexpr std::array<std::int32_t, 5> BOT_CATEGORIES{1, 2, 3, 5, 6};
using WeaponBuckets = std::array<std::vector<std::string>, BOT_CATEGORIES.size()>;

// Whether a record may go to a bot: none of the six special kinds and a category of a bucket.
bool usable_by_bots(const weapons::WeaponStats& stats);
// The folders with a model, sorted by their bytes, that weapons.json lists and bots may carry,
// each in its category's bucket.
WeaponBuckets build_weapon_buckets(std::span<const std::string> model_folders, const WeaponStatsMap& stats);

inline constexpr std::string_view FALLBACK_BOT_WEAPON = "Weapon2";

// The weapon of bot `index` (its running number in the match): the category drawn from the
// index's hash, the first non-empty bucket when that one is empty, "Weapon2" when all are.
std::string choose_bot_weapon(std::uint32_t index, const WeaponBuckets& buckets);

// Damage of one shot and pellets: (first damageByTier, or 1) x pellets, pellets the shotgun's
// countShots when at least 2, else 1.
struct ShotDamage {
    float damage = 1.0f;
    std::uint32_t pellets = 1;
    bool operator==(const ShotDamage&) const = default;
};
ShotDamage shot_damage(const weapons::WeaponStats& stats);

inline constexpr float DEFAULT_FIRE_INTERVAL = 0.3f;
// The "Shoot" clip's length (else "Shoot1"'s), at least 0.08 s, when it is above 0.05; else 0.3.
float bot_fire_interval(const weapons::BotWeaponInfo& info);

struct BotWeaponProfile {
    std::string weapon;
    float damage = 1.0f;
    std::uint32_t pellets = 1;
    bool melee = false;
    float fire_interval = DEFAULT_FIRE_INTERVAL;
    std::optional<std::string> shot_sound;  // asset path "weapons/<id>/<file>" of the "shoot" sound
    bool operator==(const BotWeaponProfile&) const = default;
};

// What a bot carrying `weapon_id` takes from the weapon files.
BotWeaponProfile bot_weapon_profile(std::string_view weapon_id, const WeaponStatsMap& stats,
                                    const std::filesystem::path& data_dir);

// A weapon's damage per second as the death window compares it: the slot's weapon in the sheet's
// generic values (first damageByTier, times a shotgun's countShots of at least 2) over the slot's
// fire interval, at least 0.05 s; 1 per shot when the sheet does not list the weapon.
struct WeaponRate {
    std::string id;
    float rate = 0.0f;
    bool operator==(const WeaponRate&) const = default;
};
WeaponRate weapon_damage_rate(const json::Value& weapon_values, std::string_view id, float fire_interval);

// ---- team spawn points -------------------------------------------------------------------------

// Byte-for-byte prefix tests of marker names.
bool is_team1_zone(std::string_view name);
bool is_team2_zone(std::string_view name);
bool is_team_zone(std::string_view name);  // also no "Flag", "Duel" or "COOP" inside
bool is_spawn_marker(std::string_view name);

struct TeamPoints {
    std::vector<glm::vec3> blue;
    std::vector<glm::vec3> red;
    std::vector<glm::vec3> all;
    bool operator==(const TeamPoints&) const = default;
};

// The Command1 and Command2 zones when the map has both; else the team zones (or, without any,
// the spawn markers) split at their mean x, Blue at or above it; both lists all zones when the
// split leaves one empty. `all` is the zones, or Blue then Red without zones.
TeamPoints build_team_points(std::span<const map::Marker> markers);

inline constexpr float SPAWN_CLEARANCE = 3.0f;  // metres, horizontally
inline constexpr float SPAWN_SIDESTEP = 1.5f;

// The smallest horizontal distance to the positions, distances that are not a number skipped;
// the largest finite float when nothing is left.
float nearest_distance(glm::vec3 point, std::span<const glm::vec3> others);
// The points at least SPAWN_CLEARANCE from every other position, in order.
std::vector<glm::vec3> spawn_points_clear_of(std::span<const glm::vec3> points, std::span<const glm::vec3> others);
// The candidate farthest from its nearest position; ties go to the later candidate. Candidates
// must not be empty.
glm::vec3 farthest_spawn_point(std::span<const glm::vec3> candidates, std::span<const glm::vec3> others);
// A clear point picked by r in [0, 1); without one the farthest point moved SPAWN_SIDESTEP along
// the angle (radians about +y); none without points.
std::optional<glm::vec3> choose_spawn_point(std::span<const glm::vec3> points, std::span<const glm::vec3> others, float r,
                                            float angle);

// ---- movement contacts and screen traces -------------------------------------------------------

// What one move-and-slide of a bot touched; cleared before each move, only ever set by contacts.
struct BotContacts {
    bool grounded = false;
    std::optional<glm::vec3> trampoline_normal;
    bool deadly = false;
    bool operator==(const BotContacts&) const = default;
};

inline constexpr float GROUND_NORMAL_Y = 0.5f;

// One contact with a collider (its Surface, when it has one) along `normal`.
void on_bot_contact(BotContacts& contacts, const map::Surface* surface, glm::vec3 normal);

// "{name}={label text}" of every shown node with a label, in node order.
std::vector<std::string> shown_label_entries(const ngui::NguiScreen& screen);

// ---- the build -----------------------------------------------------------------------------------

// At every map start, in every mode: a fresh scoreboard, so that no score outlives its match; in
// a Team Fight with bots (not with TRWK_NOBOTS) also the bots' systems.
void build_tdm_bots(ecs::World& world);

inline constexpr modules::Module module{.name = "tdm_bots", .launch_options = &LAUNCH_OPTIONS, .game_scene = build_tdm_bots};

}  // namespace tdm_bots

template <>
struct json::Codec<tdm_bots::Controller> : json::RecordCodec<tdm_bots::Controller> {
    using R = tdm_bots::Controller;
    static constexpr std::string_view name = "Controller";
    static constexpr auto fields = std::make_tuple(
        field("rotationSpeedMin", &R::rotationSpeedMin), field("rotationSpeedMax", &R::rotationSpeedMax),
        field("dodgingTime", &R::dodgingTime), field("dodgingSpeed", &R::dodgingSpeed),
        field("maxMoveDistance", &R::maxMoveDistance));
};

template <>
struct json::Codec<tdm_bots::Detector> : json::RecordCodec<tdm_bots::Detector> {
    using R = tdm_bots::Detector;
    static constexpr std::string_view name = "Detector";
    static constexpr auto fields = std::make_tuple(
        field("timeBetweenLOSChecks", &R::timeBetweenLOSChecks), field("effectiveFov", &R::effectiveFov),
        field("maxDistToNoticeTarget", &R::maxDistToNoticeTarget), field("aroundDistToTarget", &R::aroundDistToTarget),
        field("distanceToLoseAwarness", &R::distanceToLoseAwarness));
};

template <>
struct json::Codec<tdm_bots::Movement> : json::RecordCodec<tdm_bots::Movement> {
    using R = tdm_bots::Movement;
    static constexpr std::string_view name = "Movement";
    static constexpr auto fields =
        std::make_tuple(field("jumpNeededDeltaHeight", &R::jumpNeededDeltaHeight),
                        field("jumpWhenPossibleChance", &R::jumpWhenPossibleChance), field("jumpSpeed", &R::jumpSpeed));
};

template <>
struct json::Codec<tdm_bots::Tuning> : json::RecordCodec<tdm_bots::Tuning> {
    using R = tdm_bots::Tuning;
    static constexpr std::string_view name = "Tuning";
    static constexpr auto fields =
        std::make_tuple(field("AIBotController", &R::AIBotController), field("AIBotTargetDetector", &R::AIBotTargetDetector),
                        field("PlayerBotMovement", &R::PlayerBotMovement));
};
