#pragma once
// The Team Fight bots on the demo arena's collision, headless, stepped at 1/64 s: the arena's
// markers and navigation mesh, a player and the set-up of the nine bots (or bots placed by hand),
// with the bots' systems of the match.
#include <vector>

#include "bots/tdm_bots_systems.hpp"
#include "shell/engine.hpp"
#include "tests/support/arena_collision.hpp"

namespace tdm_test {

inline constexpr double STEP = 1.0 / 64.0;

// Which of the bots' systems run.
struct Systems {
    bool brain = true;
    bool locomotion = true;
    bool recovery = true;
};

struct TeamArena {
    arena::ArenaCollision arena;
    ecs::Entity player;
    bool loaded = false;

    explicit TeamArena(tdm_bots::TdmBotOptions options = {}, Systems systems = {}) {
        auto& app = arena.app;
        auto& world = app.world();
        app.add_message<bots::BotDamage>();
        app.add_message<bots::PlayerHit>();
        app.add_message<particles::Burst>();
        app.add_message<death_fx::SpawnAngel>();
        app.add_message<feel::HitMark>();
        const auto demo = arena::demo_export();
        world.insert_resource(launch::LaunchOptions{});
        world.insert_resource(options);
        world.insert_resource(player::PlayerState{});
        world.insert_resource(tdm_bots::TdmScores{});
        world.insert_resource(map::MapMarkers{map::read_map_info(demo, "arena").value_or(map::MapInfo{}).markers});
        world.insert_resource(navmesh::load_navmesh(demo, "arena"));
        const glm::vec3 spawn{0.0f, 1.0f, 6.0f};
        player = world.spawn(ecs::Transform{spawn}, player::Player{.spawn_point = spawn});
        loaded = arena.ready();
        world.insert_resource(map::CollisionReady{});
        world.insert_resource(app::GameTime{});
        world.insert_resource(app::FixedTime{});
        using ecs::sys;
        if (systems.brain && systems.locomotion)
            app.add_systems(app::FixedUpdate,
                            ecs::chain(sys<tdm_bots::tdm_bot_brain>, sys<tdm_bots::tdm_bot_locomotion>, sys<tdm_bots::pose_dead_bots>));
        else if (systems.locomotion)
            app.add_systems(app::FixedUpdate, ecs::chain(sys<tdm_bots::tdm_bot_locomotion>, sys<tdm_bots::pose_dead_bots>));
        else if (systems.brain)
            app.add_systems(app::FixedUpdate, sys<tdm_bots::tdm_bot_brain>);
        if (systems.recovery)
            app.add_systems(app::Update, ecs::group(sys<tdm_bots::damage_tdm_bots>, sys<tdm_bots::count_player_death>,
                                                                 sys<tdm_bots::tdm_bot_recover>));
    }
    bool ready() const { return loaded; }
    ecs::World& world() { return arena.world(); }
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) arena.app.update(STEP);
    }
    // The set-up of the match, as the Startup schedule runs it.
    void set_up() {
        ecs::Schedule once("set-up");
        once.add(ecs::sys<tdm_bots::spawn_tdm_bots>);
        once.run(world());
    }
    const tdm_bots::TdmConfig& config() { return world().resource<tdm_bots::TdmConfig>(); }
    // Bot entities in query order.
    std::vector<ecs::Entity> bots() {
        std::vector<ecs::Entity> out;
        for (auto [entity, bot] : world().query<ecs::Entity, const tdm_bots::PlayerBot&>()) out.push_back(entity);
        return out;
    }
    tdm_bots::PlayerBot& bot(ecs::Entity entity) { return *world().get_mut<tdm_bots::PlayerBot>(entity); }
    tdm_bots::BotVitals& vitals(ecs::Entity entity) { return *world().get_mut<tdm_bots::BotVitals>(entity); }
    glm::vec3 position(ecs::Entity entity) { return world().component<ecs::Transform>(entity).translation; }
    void place(ecs::Entity entity, glm::vec3 at) { world().get_mut<ecs::Transform>(entity)->translation = at; }

    // A bot of its own, standing at `at` (already settled), with the set-up's colliders.
    ecs::Entity add_bot(tdm_bots::Team team, glm::vec3 at, tdm_bots::PlayerBot bot = {}) {
        bot.settle_timer = 0.0f;
        bot.goal = at;
        tdm_bots::BotVitals vitals;
        vitals.team = team;
        vitals.rng = 12345;
        const auto body = world().spawn(ecs::Transform{at}, std::move(bot), vitals);
        const auto capsule = world().spawn(ecs::Transform{glm::vec3(0.0f, 0.72f, 0.0f)},
                                           physics::Collider{physics::Capsule{0.32f, 0.45f, physics::Axis::Y}},
                                           physics::CollisionLayers{team == tdm_bots::Team::Blue ? 2u : 4u, 0u},
                                           bots::BotPart{body});
        ecs::set_parent(world(), capsule, body);
        return body;
    }
    // A TdmConfig with the arena's team points and the default tuning, without the set-up.
    void use_config() {
        const auto points = tdm_bots::build_team_points(world().resource<map::MapMarkers>().markers);
        world().insert_resource(tdm_bots::TdmConfig{points.blue, points.red, points.all, nullptr, tdm_bots::DEFAULT_TUNING});
    }
};

}  // namespace tdm_test
