// One fixed step of ten hunting zombies on the demo arena (brain and movement, with the step's
// physics sync) against ten player_move steps on the same map (the floor), the sides taking
// turns; and the worst step, in which every zombie searches a new path at once, against the same
// floor. Every run of a side starts from the same state, so each must end in the same place.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/schedule.hpp"
#include "player/movement.hpp"
#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/work_ledger.hpp"
#include "tests/src/bots/zombie_arena.hpp"

namespace {

using namespace quill;

constexpr int ZOMBIES = 10;
constexpr int STEPS = 32;  // half a second: each zombie searches one path in it
constexpr float DT = 1.0f / 64.0f;

// Ten zombies walking toward the player from around the arena, settled for a second.
struct Horde {
    // Declared first, since the constructor works through it. Its options come from a static
    // function because this initialiser runs before the rest of the object exists.
    bots_test::ZombieArena arena{hunting(), true};
    std::vector<ecs::Entity> zombies;
    // Copies of the settled state, in the same order as zombies: entry i belongs to zombie i.
    std::vector<std::pair<ecs::Transform, bots::Bot>> start;

    static bots_test::ArenaOptions hunting() {
        bots_test::ArenaOptions options;
        options.bots.hunt = true;
        return options;
    }
    Horde() {
        auto& world = arena.world();
        // Set before the first step, so it holds through the settling and the timed runs.
        world.resource_mut<player::PlayerState>().protection = 1e9f;
        const auto& defs = world.resource<bots::BotDefs>();
        ecs::Commands commands(world, "bench");
        for (int i = 0; i < ZOMBIES; ++i) {
            // A row along x from -10 to 9.8, with 2.2 units between neighbours.
            const float x = -10.0f + 2.2f * static_cast<float>(i);
            // Deals the types out in turn: with three of them the zombies get 0, 1, 2, 0 and so
            // on. There must be at least one type for the remainder to exist.
            const std::size_t type = static_cast<std::size_t>(i) % defs.types.size();
            bots::spawn_zombie(commands, world.resource<assets::AssetServer>(), world.resource_mut<assets::Assets<anim::AnimationGraph>>(),
                               defs.types[type], type, glm::vec3(x, 0.0f, -6.0f));
        }
        // Spawning through commands is deferred; the query below finds the zombies only once these
        // have been applied.
        world.apply_commands();
        for (auto [entity, bot] : world.query<ecs::Entity, const bots::Bot&>()) zombies.push_back(entity);
        // 64 steps of 1/64 s make the second of settling. The start state is copied after it, so
        // the timed steps begin with zombies already under way.
        for (int i = 0; i < 64; ++i) step();
        for (const ecs::Entity zombie : zombies)
            start.emplace_back(world.component<ecs::Transform>(zombie), world.component<bots::Bot>(zombie));
    }
    // Moves the fixed clock on by hand and runs the one schedule, so a call is exactly one step,
    // whatever the real time.
    void step() {
        auto& world = arena.world();
        world.resource_mut<app::FixedTime>().elapsed += DT;
        ecs::run_schedule(world, app::FixedUpdate);
    }
    // Back to the settled state; `repath` makes every zombie search a path in the next step.
    void restore(bool repath) {
        auto& world = arena.world();
        for (std::size_t i = 0; i < zombies.size(); ++i) {
            // Puts back the two components copied at the start, the transform and the bot; other
            // state in the world carries on from run to run.
            world.insert(zombies[i], start[i].first);
            // Works on a copy, because the stored state is needed again for the next iteration.
            bots::Bot bot = start[i].second;
            // Zero lies before the 1.0 to which the clock is set below, so the next search is
            // already due for each zombie.
            if (repath) bot.repath_time = 0.0f;
            world.insert(zombies[i], std::move(bot));
        }
        // The clock goes back with the bots, as their stored times refer to it. Settling added 64
        // x 1/64 = 1.0 s.
        world.resource_mut<app::FixedTime>().elapsed = 1.0;
    }
    std::string positions() {
        std::string text;
        for (const ecs::Entity zombie : zombies) {
            const glm::vec3 at = arena.world().component<ecs::Transform>(zombie).translation;
            char line[96];
            // Nine significant digits tell any two different floats apart, so a drift in the last
            // bit already changes the text.
            std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z));
            text += line;
        }
        return text;
    }
};

Horde& horde() {
    // The three benchmarks share this one arena, built when main first asks for it and so before
    // the timing.
    static Horde loaded;
    return loaded;
}

void BM_ZombieSteps(benchmark::State& state) {
    Horde& h = horde();
    for (auto _ : state) {
        // The restore is kept out of the measured time, and doing it in each iteration makes them
        // all walk the same half second.
        state.PauseTiming();
        h.restore(false);
        state.ResumeTiming();
        for (int i = 0; i < STEPS; ++i) h.step();
    }
    // These are the positions after the last iteration, which equal those of any other as long as
    // the steps are deterministic. The label spells out STEPS and should change with it.
    bench::work_ledger().record_alone("32 zombie steps", h.positions());
}
BENCHMARK(BM_ZombieSteps)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ZombieRepathStep(benchmark::State& state) {
    Horde& h = horde();
    for (auto _ : state) {
        state.PauseTiming();
        h.restore(true);
        state.ResumeTiming();
        // A single step, since the searches forced by the restore fall into the first one; more
        // steps would average the worst case away.
        h.step();
    }
    bench::work_ledger().record_alone("zombie step with ten path searches", h.positions());
}
BENCHMARK(BM_ZombieRepathStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The floor: ten player_move steps per zombie step, the players where the zombies stand.
void BM_TenPlayerSteps(benchmark::State& state) {
    Horde& h = horde();
    auto& world = h.arena.world();
    ecs::Commands commands(world, "bench");
    // This player supplies the entities for the filter. The timed moves work on local copies and
    // leave it where it is.
    const ecs::Entity player = player::spawn_player(commands, glm::vec3(0.0f, 1.01f, 0.0f));
    world.apply_commands();
    const ecs::Entity collider = world.component<ecs::Children>(player).entities.at(0);
    // Brings the newly spawned collider into the physics world, which the moves below query. The
    // filter then names the player and that collider as its own.
    physics::sync_physics_world(world);
    const ecs::Entity own[2] = {player, collider};
    const auto filter = player::movement_filter(own);
    auto surfaces = world.query<const map::Surface&>();
    const auto& physics = world.resource<physics::PhysicsWorld>();
    std::vector<ecs::Transform> ends(h.start.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < h.start.size(); ++i) {
            // A fresh player and transform for each move, so every iteration repeats the same ten
            // moves instead of walking on from the last.
            player::Player p;
            p.grounded = true;
            // Takes x and z from the settled zombies but the height from the spawned player, 1.01.
            ecs::Transform t{glm::vec3(h.start[i].first.translation.x, 1.01f, h.start[i].first.translation.z)};
            player::move_player(physics, filter, surfaces, player::MoveIntent{1, 1, true}, DT, 9.81f, p, t);
            ends[i] = t;
        }
        // Without this the compiler could drop moves whose results are not read until after the
        // loop.
        benchmark::DoNotOptimize(ends.data());
    }
    // The benchmarks take turns in the same world, so a player left behind would be there in the
    // zombies' later runs and alter their work.
    world.despawn(collider);
    world.despawn(player);
    std::string text;
    for (const ecs::Transform& t : ends) text += std::to_string(t.translation.x) + " " + std::to_string(t.translation.z) + "\n";
    bench::work_ledger().record_alone("ten player_move steps", text);
}
BENCHMARK(BM_TenPlayerSteps)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // The first call to horde, so the loading and settling happen here and not inside a benchmark.
    if (!horde().arena.ready()) {
        std::fprintf(stderr, "the demo arena did not load from %s\n", arena::demo_export().string().c_str());
        return 1;
    }
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    const double floor = reporter.time("BM_TenPlayerSteps", benchmark::kMicrosecond);
    // The zombie time covers all 32 steps of an iteration and the floor one round of ten moves.
    // Dividing brings both to a single step: 6,400 us would count as 200 us.
    bool figures = bench::print_goal_line({.name = "mean fixed step of 10 hunting zombies on the demo arena",
                                           .unit = "us",
                                           .ours = reporter.time("BM_ZombieSteps", benchmark::kMicrosecond) / STEPS,
                                           .floor_name = "10 player_move steps",
                                           .floor = floor,
                                           .target = bench::Target::RatioAtMost,
                                           .limit = 2.0});
    // The target here is absolute, 1,000 us for the step, with the floor printed for comparison.
    // The compound assignment evaluates the call even when the first line failed, so both lines
    // appear.
    figures &= bench::print_goal_line({.name = "worst zombie step: 10 path searches at once",
                                       .unit = "us",
                                       .ours = reporter.time("BM_ZombieRepathStep", benchmark::kMicrosecond),
                                       .floor_name = "10 player_move steps",
                                       .floor = floor,
                                       .target = bench::Target::OursBelow,
                                       .limit = 1000.0});
    return bench::finish(reporter, figures);
}
