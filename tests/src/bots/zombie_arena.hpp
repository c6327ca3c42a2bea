#pragma once
// The zombie systems on the demo arena's collision, headless, stepped at 1/64 s: the arena's
// markers and navigation mesh, the demo zombie types and a player standing at the arena's spawn.
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "bots/bots.hpp"
#include "bots/bots_options.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "tests/support/arena_collision.hpp"
#include "tests/support/message_inbox.hpp"

namespace bots_test {

inline constexpr double STEP = 1.0 / 64.0;
inline const glm::vec3 PLAYER_SPAWN{0.0f, 1.0f, 6.0f};

using support::Inbox;

inline void add_zombie_messages(app::App& app) {
    app.add_message<bots::BotDamage>();
    app.add_message<bots::PlayerHit>();
    app.add_message<projectiles::SpawnProjectile>();
    app.add_message<feel::HitMark>();
}

// The launch options an arena runs with: the shell's and the zombies' own.
struct ArenaOptions {
    launch::LaunchOptions shell;
    bots::BotOptions bots;
};

struct ZombieArena {
    arena::ArenaCollision arena;
    ecs::Entity player;
    bool loaded = false;

    explicit ZombieArena(const ArenaOptions& options, bool with_brain = false) {
        auto& app = arena.app;
        auto& world = app.world();
        add_zombie_messages(app);
        const auto demo = arena::demo_export();
        world.insert_resource(options.shell);
        world.insert_resource(options.bots);
        world.insert_resource(player::PlayerState{});
        world.insert_resource(bots::Wave{});
        world.insert_resource(map::MapMarkers{map::read_map_info(demo, "arena").value_or(map::MapInfo{}).markers});
        world.insert_resource(navmesh::load_navmesh(demo, "arena"));
        world.insert_resource(bots::read_bot_defs(demo, options.bots.types, world.resource<assets::AssetServer>()));
        player = world.spawn(ecs::Transform{PLAYER_SPAWN}, player::Player{.spawn_point = PLAYER_SPAWN});
        loaded = arena.ready();
        world.insert_resource(map::CollisionReady{});  // counted again from here, so a test sees the waves' wait
        // The clocks start again too: however many frames the load took, runs see the same times.
        world.insert_resource(app::GameTime{});
        world.insert_resource(app::FixedTime{});
        app.add_systems(app::Update, ecs::group(ecs::sys<bots::spawn_waves>, ecs::sys<bots::damage_zombies>,
                                                             ecs::sys<bots::remove_dead_zombies>));
        if (with_brain)
            app.add_systems(app::FixedUpdate, ecs::chain(ecs::sys<bots::bot_ai>, ecs::sys<bots::bot_locomotion>));
    }
    bool ready() const { return loaded; }
    ecs::World& world() { return arena.world(); }
    void step() { arena.app.update(STEP); }
    const bots::Wave& wave() { return world().resource<bots::Wave>(); }
    std::vector<ecs::Entity> zombies() {
        std::vector<ecs::Entity> out;
        for (auto [entity, bot] : world().query<ecs::Entity, const bots::Bot&>()) out.push_back(entity);
        return out;
    }
    std::size_t living() {
        std::size_t count = 0;
        for (auto [bot] : world().query<const bots::Bot&>()) count += bots::alive(bot) ? 1 : 0;
        return count;
    }
    // The zombies' scenes load on the asset workers, and their entities take ids when they come
    // in: with the game clock stopped, frames go by until every zombie's scene is in, so the ids
    // (which the zombies' hashes read) come in the same order in every run.
    void wait_for_zombie_scenes() {
        const auto pending = [&] {
            for (auto [anims] : world().query<const bots::BotAnims&>())
                if (!anims.anim_player) return true;
            return false;
        };
        world().resource_mut<app::GameTime>().paused = true;
        for (int i = 0; i < 1000 && pending(); ++i) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        world().resource_mut<app::GameTime>().paused = false;
    }
    // Steps until the condition holds, at most `limit` steps; gives the steps taken.
    template <class F>
    int step_until(F done, int limit) {
        int steps = 0;
        while (!done() && steps < limit) {
            step();
            ++steps;
        }
        return steps;
    }
};

inline ArenaOptions options_with(std::uint32_t wave_size) {
    ArenaOptions options;
    options.bots.wave_size.value = wave_size;
    return options;
}

}  // namespace bots_test
