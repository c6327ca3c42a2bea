// The Team Fight's set-up at the match start: the player at the Blue start and the nine bots.
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "bots/tdm_bots_systems.hpp"
#include "engine/core/log.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/ui/ui.hpp"
#include "match/collision_layers.hpp"
#include "shell/engine.hpp"
#include "shell/export_files.hpp"
#include "shell/loading_presets.hpp"
#include "world/map_paths.hpp"

namespace tdm_bots {

namespace {

constexpr std::array<std::string_view, 10> NICKNAMES{"Blocky", "Smudger", "Crafty", "Boomer", "Sniperoo",
                                                     "Boxley", "Zapper",  "Rex",    "Nova",   "Tank"};
// Odd multiplier that spreads neighbouring indices far apart before bot_start reduces them to a
// point.
constexpr std::uint32_t INDEX_HASH = 0x9E3779B1u;
constexpr float PLAYER_LIFT = 1.0f;
constexpr float BODY_LIFT = 0.1f;
constexpr float MELEE_DISTANCE = 1.2f;
constexpr float BODY_RADIUS = 0.45f;
constexpr float BODY_SEGMENT = 0.64f;
constexpr glm::vec3 BODY_CENTRE{0.0f, 0.72f, 0.0f};
constexpr float HEAD_SIZE = 0.52f;
// The head box spans 1.49 to 2.01 m. The body capsule reaches 0.32 + 0.45 = 0.77 m from its centre
// at 0.72 m, so it ends at 1.49 m, just where the head begins. Change the sizes and centres
// together.
constexpr glm::vec3 HEAD_CENTRE{0.0f, 1.75f, 0.0f};
constexpr float TAG_SIZE = 14.0f;
constexpr glm::vec4 BLUE_TAG{0.3f, 0.6f, 1.0f, 1.0f};
constexpr glm::vec4 RED_TAG{1.0f, 0.25f, 0.2f, 1.0f};
constexpr ui::TextShadow TAG_SHADOW{{1.5f, 1.5f}, {0.0f, 0.0f, 0.0f, 0.85f}};

// The same steps as next_draw, but it returns the whole state so that bot_personality can chain
// several values from one seed.
std::uint32_t xorshift(std::uint32_t x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Maps a state to 0 to 0.9999 by its last four decimal digits: 123456 gives 0.3456.
float unit(std::uint32_t x) { return static_cast<float>(x % 10000u) / 10000.0f; }

std::uint64_t clock_seed() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    if (since.count() < 0) return 1;
    // The lowest bit is set because shuffle_skins can't work from zero: its shifts would leave
    // zero unchanged.
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) | 1u;
}

// The order differs from run to run because the seed is the clock. Names without an image are
// dropped, so the result may be shorter than the list or empty.
std::vector<assets::Handle<assets::Image>> load_skins(const assets::AssetServer& server, std::vector<std::string> names) {
    shuffle_skins(names, clock_seed());
    std::vector<assets::Handle<assets::Image>> skins;
    const assets::ImageLoaderSettings nearest{assets::SamplerDescriptor{}};
    for (const std::string& name : names)
        if (const auto path = map::asset_path({"characters", "skins", name + ".png"}))
            skins.push_back(server.load_with_settings<assets::Image>(*path, nearest));
    return skins;
}

// The collider is a child of the body, so the centre is relative to it and follows it. BotPart
// names the body, which is how pose_dead_bots gets from a collider to its bot's health. Blue and
// Red bots get different layers: Blue ones are teammates and filter against nothing.
void spawn_hit_collider(ecs::Commands& commands, ecs::Entity body, Team team, glm::vec3 centre, physics::Shape shape, bool head) {
    const physics::CollisionLayers layers = team == Team::Blue ? physics::CollisionLayers{collision::TEAMMATE, collision::NONE}
                                                               : physics::CollisionLayers{collision::HIT_COLLIDER, collision::ALL};
    const ecs::Entity collider = commands.spawn(ecs::Transform{centre}, physics::Collider{std::move(shape)}, layers, bots::BotPart{body});
    if (head) commands.insert(collider, bots::BotHead{});
    commands.set_parent(collider, body);
}

// The entity is created even when the model has no asset path, so the bot has a valid weapon_model
// in either case.
ecs::Entity spawn_weapon_model(ecs::Commands& commands, const assets::AssetServer& server, const std::string& weapon) {
    const ecs::Entity model = commands.spawn(ecs::Name{fmt::format("bot weapon {}", weapon)}, particles::AssetDir{"weapons/" + weapon},
                                             ecs::Transform{}, ecs::Visibility::Inherited);
    if (const auto path = map::asset_path({"weapons", weapon, "weapon.gltf"}))
        commands.insert(model, gltf::SceneRoot{server.load_with_settings<gltf::Gltf>(*path, loading_presets::skinned_gltf_settings), 0});
    return model;
}

// The tag is an entity of its own, tied to the bot by NameTag and not by parenthood. It starts
// hidden, so it doesn't show before it has been given a place on the screen.
void spawn_name_tag(ecs::Commands& commands, ecs::Entity body, std::string_view nickname, Team team,
                    const std::filesystem::path& font) {
    commands.spawn(NameTag{body}, ui::Node{},
                   ui::Text{std::string(nickname), font, TAG_SIZE, team == Team::Blue ? BLUE_TAG : RED_TAG, TAG_SHADOW},
                   ecs::Visibility::Hidden);
}

// The player at the first Blue point, on the mesh, 1 m up.
void move_player_to_blue_start(const std::vector<glm::vec3>& blue_points, const navmesh::NavMesh& nav,
                               ecs::Query<ecs::Transform&, player::Player&>& players) {
    // Without a Blue point or a player, nothing is moved. With several players, only the first is.
    if (blue_points.empty()) return;
    auto first = players.begin();
    if (first == players.end()) return;
    auto [transform, body] = *first;
    const glm::vec3 p = navmesh::snap_to_navmesh(nav, blue_points.front()).value_or(blue_points.front());
    const glm::vec3 start{p.x, p.y + PLAYER_LIFT, p.z};
    transform->translation = start;
    // The spawn point is moved along with the body so that both name the same place.
    body->spawn_point = start;
}

}  // namespace

std::string_view bot_nickname(std::uint32_t index) { return NICKNAMES[index % NICKNAMES.size()]; }

// Depends only on the index and the tuning, so a bot keeps its character from match to match. Each
// trait reads the next state of one chain, and the last state becomes the bot's own random seed,
// so its later draws go on from there.
Personality bot_personality(std::uint32_t index, const Controller& controller, bool melee) {
    const std::uint32_t seed = (index * 7919u + 1u) ^ 0x9E3779B9u;
    const std::uint32_t x1 = xorshift(seed);
    const std::uint32_t x2 = xorshift(x1);
    Personality personality;
    personality.turn_speed = controller.rotationSpeedMin + (controller.rotationSpeedMax - controller.rotationSpeedMin) * unit(x1);
    // Skill lies between 0.6 and just under 1.
    personality.skill = 0.6f + 0.4f * unit(x2);
    personality.rng = x2;
    personality.preferred_distance = MELEE_DISTANCE;
    if (!melee) {
        const std::uint32_t x3 = xorshift(x2);
        personality.rng = x3;
        // Between 7 and just under 16 m: a unit value of 0.5 gives 11.5 m. Melee bots skip this
        // draw and keep 1.2 m.
        personality.preferred_distance = 7.0f + 9.0f * unit(x3);
    }
    return personality;
}

// Picks among the team points clear of the others by a hash of the index, so the choice repeats
// for the same index and the same points.
glm::vec3 bot_start(std::uint32_t index, std::span<const glm::vec3> team_points, std::span<const glm::vec3> others) {
    const std::uint32_t h = index * INDEX_HASH;
    const std::vector<glm::vec3> clear = spawn_points_clear_of(team_points, others);
    if (!clear.empty()) {
        const float n = static_cast<float>(clear.size());
        // Index 1 hashes to 2654435761, whose last three digits give 0.761; with four clear points
        // that is 3.04, so the fourth is taken. Index 0 takes the first.
        const auto pick = static_cast<std::size_t>(std::floor(static_cast<float>(h % 1000u) / 1000.0f * n));
        // Guards against a product that rounds up to the size of the list.
        return clear[std::min(clear.size() - 1, pick)];
    }
    // Without team points the bot starts at the origin.
    if (team_points.empty()) return glm::vec3(0.0f);
    // With no clear point, the bots share the farthest one but step aside in different directions.
    // Index 3 gives 1.11, of which 0.11 of a full turn remains, about 0.69 rad.
    const float t = std::fmod(static_cast<float>(index) * 0.37f, 1.0f) * 2.0f * std::numbers::pi_v<float>;
    return farthest_spawn_point(team_points, others) + glm::vec3(SPAWN_SIDESTEP * std::sin(t), 0.0f, SPAWN_SIDESTEP * std::cos(t));
}

std::vector<std::string> skin_names(const std::filesystem::path& data_dir, const std::optional<std::string>& forced) {
    std::vector<std::string> names;
    if (forced) {
        // A forced skin replaces the list, so skins.json is not read at all.
        names.push_back(*forced);
    } else {
        names = export_files::read_or_default<std::vector<std::string>>(data_dir, data_dir / "characters" / "skins" / "skins.json");
    }
    if (names.empty()) quill::log::warn("bots: no skins (run export_skins.py)");
    return names;
}

// Shuffles in place from the back: each step swaps the last open position with one of the first k
// names. The same seed gives the same order, and lists of none or one are left alone.
void shuffle_skins(std::vector<std::string>& names, std::uint64_t seed) {
    std::uint64_t x = seed;
    for (std::size_t k = names.size(); k >= 2; --k) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::swap(names[k - 1], names[x % k]);
    }
}

// Builds the scores, the bots and finally TdmConfig. The player is moved before any bot is placed,
// and each bot's place is recorded before the next is chosen, so a new bot can keep clear of all
// that came before.
void spawn_tdm_bots(ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server, ecs::Res<TdmBotOptions> options,
                    ecs::Res<map::MapMarkers> markers, ecs::Res<navmesh::NavMesh> nav, ecs::ResMut<TdmScores> scores,
                    ecs::Query<ecs::Transform&, player::Player&> players, ecs::Commands commands) {
    const std::filesystem::path& dir = data_dir->path;
    TeamPoints teams = build_team_points(markers->markers);
    std::shared_ptr<const animator::AnimLibrary> body_animator = animator::load_anim_library(dir);
    const Tuning tuning = load_bot_tuning(dir);
    move_player_to_blue_start(teams.blue, *nav, players);
    // The player must be row 0: credit_killer and score_player_death write to that row by number.
    // The assignment also drops the rows of an earlier match.
    scores->rows = {ScoreRow{"Player", 0, 0, Team::Blue, true}};
    const WeaponStatsMap stats = load_weapon_stats(dir);
    const WeaponBuckets buckets = build_weapon_buckets(weapon_folders_with_models(dir / "weapons"), stats);
    const std::vector<assets::Handle<assets::Image>> skins = load_skins(*server, skin_names(dir, options->bot_skin));
    std::vector<glm::vec3> others;
    // Read after the player was moved, so the list holds the new start.
    for (auto [transform, body] : players) others.push_back(transform.read().translation);
    const std::filesystem::path font = dir / NAME_TAG_FONT;
    // Loaded once; the bots share this one handle.
    const auto body_scene = server->load_with_settings<gltf::Gltf>(BODY_SCENE, loading_presets::skinned_gltf_settings);

    // Runs on across both teams, so Red doesn't repeat Blue's nicknames, weapons and skins from
    // the beginning.
    std::uint32_t index = 0;
    for (const auto& [team, count] : {std::pair{Team::Blue, BLUE_BOTS}, std::pair{Team::Red, RED_BOTS}}) {
        const std::vector<glm::vec3>& team_points = team == Team::Blue ? teams.blue : teams.red;
        for (std::uint32_t n = 0; n < count; ++n, ++index) {
            const std::string_view nickname = bot_nickname(index);
            BotVitals vitals;
            // Taken before the push below, so it is the index that the new row will get.
            vitals.row = scores.read().rows.size();
            vitals.team = team;
            scores->rows.push_back(ScoreRow{std::string(nickname), 0, 0, team, false});

            const BotWeaponProfile profile = bot_weapon_profile(choose_bot_weapon(index, buckets), stats, dir);
            const glm::vec3 position = bot_start(index, team_points, others);
            others.push_back(position);
            const Personality personality = bot_personality(index, tuning.AIBotController, profile.melee);
            // Hands over the non-zero end of the personality chain; next_draw would stand still on
            // a zero state.
            vitals.rng = personality.rng;

            PlayerBot bot;
            bot.weapon = profile.weapon;
            bot.damage = profile.damage;
            bot.pellets = profile.pellets;
            bot.melee = profile.melee;
            bot.fire_interval = profile.fire_interval;
            if (profile.shot_sound) bot.shot_sound = server->load<assets::AudioClip>(*profile.shot_sound);
            // With fewer skins than bots, the list starts again from its front.
            if (!skins.empty()) bot.skin = skins[index % skins.size()];
            bot.turn_speed = personality.turn_speed;
            bot.skill = personality.skill;
            bot.preferred_distance = personality.preferred_distance;
            // The goal is the bot's own place, so it has nowhere to go until something sets
            // another.
            bot.goal = position;

            const ecs::Entity body = commands.spawn(
                ecs::Name{fmt::format("bot {}", nickname)}, ecs::Transform{position + glm::vec3(0.0f, BODY_LIFT, 0.0f)},
                ecs::Visibility::Inherited, physics::RigidBody{physics::BodyKind::Kinematic}, physics::TransformInterpolation{},
                gltf::SceneRoot{body_scene, 0}, BodyAnim{}, animator::Animator{});
            spawn_hit_collider(commands, body, team, BODY_CENTRE, physics::Capsule{BODY_SEGMENT * 0.5f, BODY_RADIUS, physics::Axis::Y},
                               false);
            spawn_hit_collider(commands, body, team, HEAD_CENTRE, physics::Box{glm::vec3(HEAD_SIZE * 0.5f)}, true);
            // Only the Red bots carry this marker.
            if (team == Team::Red) commands.insert(body, bots::BotMarker{});
            bot.weapon_model = spawn_weapon_model(commands, *server, bot.weapon);
            quill::log::info("bot {} ({}): {}, {:.2f} per {:.2f} s", nickname, team_name(team), bot.weapon, bot.damage, bot.fire_interval);
            // The bot is moved from here, so the weapon model and the log line have to read its
            // weapon before this.
            commands.insert(body, std::move(bot));
            commands.insert(body, vitals);
            spawn_name_tag(commands, body, nickname, team, font);
        }
    }
    // Comes last because it moves the point lists that the loop reads by reference.
    // tdm_bot_recover does nothing as long as this resource is absent.
    commands.insert_resource(
        TdmConfig{std::move(teams.blue), std::move(teams.red), std::move(teams.all), std::move(body_animator), tuning});
}

}  // namespace tdm_bots
