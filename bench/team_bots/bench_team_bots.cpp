// The nine Team Fight bots on the demo arena after four seconds of play: a fixed step with their
// systems (brain, movement, dead bodies) against the same step without them (the physics sync the
// step starts with), the sides taking turns; and the worst step, in which every bot gives up its
// target and path at once and searches new ones, against the same floor. Every run of a side
// starts from the same state, so each must end in the same place.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/ecs/schedule.hpp"
#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/work_ledger.hpp"
#include "tests/src/bots/team_arena.hpp"

namespace {

using namespace quill;

constexpr int STEPS = 32;  // half a second: each bot plans its path once in it
constexpr int WARM_UP = 64 * 4;
constexpr float DT = 1.0f / 64.0f;

struct SavedBot {
    ecs::Entity entity;
    ecs::Transform transform;
    tdm_bots::PlayerBot bot;
    tdm_bots::BotVitals vitals;
};

struct Match {
    tdm_test::TeamArena arena{{}, tdm_test::Systems{false, false, true}};
    ecs::Schedule bots{"team bots"};
    std::vector<SavedBot> start;
    player::PlayerState state;
    tdm_bots::TdmScores scores;

    Match() {
        if (!arena.ready()) return;
        arena.set_up();
        bots.add(ecs::chain(ecs::sys<tdm_bots::tdm_bot_brain>, ecs::sys<tdm_bots::tdm_bot_locomotion>, ecs::sys<tdm_bots::pose_dead_bots>));
        auto& world = arena.world();
        world.resource_mut<player::PlayerState>().protection = 1e9f;
        for (int i = 0; i < WARM_UP; ++i) {
            arena.step();
            bots.run(world);
        }
        for (const ecs::Entity bot : arena.bots())
            start.push_back({bot, world.component<ecs::Transform>(bot), arena.bot(bot), arena.vitals(bot)});
        state = world.resource<player::PlayerState>();
        scores = world.resource<tdm_bots::TdmScores>();
    }
    void floor_step() {
        auto& world = arena.world();
        world.resource_mut<app::FixedTime>().elapsed += DT;
        ecs::run_schedule(world, app::FixedUpdate);
    }
    void bots_step() {
        floor_step();
        bots.run(arena.world());
    }
    // Back to the saved state; `search` makes every living bot choose a new goal and plan its path in the next step.
    void restore(bool search) {
        auto& world = arena.world();
        for (const SavedBot& saved : start) {
            world.insert(saved.entity, saved.transform);
            tdm_bots::PlayerBot bot = saved.bot;
            if (search) {
                bot.target.reset();
                bot.path.clear();
                bot.sight_timer = 1.0f;
                bot.repath_timer = 0.0f;
            }
            world.insert(saved.entity, std::move(bot));
            world.insert(saved.entity, saved.vitals);
        }
        world.insert_resource(state);
        world.insert_resource(scores);
        world.resource_mut<app::FixedTime>().elapsed = 4.0;
    }
    std::string positions() {
        std::string text;
        for (const SavedBot& saved : start) {
            const glm::vec3 at = arena.world().component<ecs::Transform>(saved.entity).translation;
            char line[96];
            std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z));
            text += line;
        }
        return text;
    }
};

Match& match() {
    static Match loaded;
    return loaded;
}

void BM_BotSteps(benchmark::State& state) {
    Match& m = match();
    for (auto _ : state) {
        state.PauseTiming();
        m.restore(false);
        state.ResumeTiming();
        for (int i = 0; i < STEPS; ++i) m.bots_step();
    }
    bench::work_ledger().record_alone("32 steps with the bots", m.positions());
}
BENCHMARK(BM_BotSteps)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_BotSearchStep(benchmark::State& state) {
    Match& m = match();
    for (auto _ : state) {
        state.PauseTiming();
        m.restore(true);
        state.ResumeTiming();
        m.bots_step();
    }
    bench::work_ledger().record_alone("a step in which every bot searches", m.positions());
}
BENCHMARK(BM_BotSearchStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The floor: the same steps from the same state, without the bots' systems.
void BM_StepsWithoutBots(benchmark::State& state) {
    Match& m = match();
    for (auto _ : state) {
        state.PauseTiming();
        m.restore(false);
        state.ResumeTiming();
        for (int i = 0; i < STEPS; ++i) m.floor_step();
    }
    bench::work_ledger().record_alone("32 steps without the bots", m.positions());
}
BENCHMARK(BM_StepsWithoutBots)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_StepWithoutBots(benchmark::State& state) {
    Match& m = match();
    for (auto _ : state) {
        state.PauseTiming();
        m.restore(true);
        state.ResumeTiming();
        m.floor_step();
    }
    bench::work_ledger().record_alone("a step without the bots", m.positions());
}
BENCHMARK(BM_StepWithoutBots)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (!match().arena.ready() || match().start.size() != tdm_bots::BLUE_BOTS + tdm_bots::RED_BOTS) {
        std::fprintf(stderr, "the demo arena or its bots did not load from %s\n", arena::demo_export().string().c_str());
        return 1;
    }
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    bool figures = bench::print_goal_line({.name = "bots: mean fixed step of the 9 Team Fight bots on the demo arena",
                                           .unit = "us",
                                           .ours = reporter.time("BM_BotSteps", benchmark::kMicrosecond) / STEPS,
                                           .floor_name = "the step without the bots' systems",
                                           .floor = reporter.time("BM_StepsWithoutBots", benchmark::kMicrosecond) / STEPS,
                                           .target = bench::Target::AddsAtMost,
                                           .limit = 250.0});
    figures &= bench::print_goal_line({.name = "bots: worst step, every bot searching new paths at once",
                                       .unit = "us",
                                       .ours = reporter.time("BM_BotSearchStep", benchmark::kMicrosecond),
                                       .floor_name = "the step without the bots' systems",
                                       .floor = reporter.time("BM_StepWithoutBots", benchmark::kMicrosecond),
                                       .target = bench::Target::AddsAtMost,
                                       .limit = 2000.0});
    return bench::finish(reporter, figures);
}
