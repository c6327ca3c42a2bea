// Query iteration against the same update on a plain vector, and spawn/despawn throughput.
// Goal: the two-component query reaches at least a third of the plain loop's entities per ms; the
// sides take turns, and afterwards every entity on both must have moved once per iteration.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/ecs/ecs.hpp"
#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/work_ledger.hpp"

namespace {

using namespace quill::ecs;

constexpr int entity_count = 100'000;
// A power of two, so the factor itself is exact in a float.
constexpr float dt = 1.0f / 64.0f;

struct Position {
    float x = 0, y = 0, z = 0;
};
// No component is zero, so each step changes all three coordinates and a skipped entity cannot
// pass for a moved one.
struct Velocity {
    float x = 1, y = 2, z = 3;
};

constexpr const char* goal_name = "two-component query over 100,000 entities";

// The rate multiplies the entities by the iterations and divides by the time: 100 iterations in
// 0.1 s give 100 million a second, or 100,000 per ms.
void count_entities(benchmark::State& state) {
    state.counters["entities_per_s"] = benchmark::Counter(entity_count, benchmark::Counter::kIsIterationInvariantRate);
}

// Shared by the plain loop, the query and the expected value, so the three round alike and can be
// compared exactly.
void step(Position& p, const Velocity& v) {
    p.x += v.x * dt;
    p.y += v.y * dt;
    p.z += v.z * dt;
}

// Every entity starts alike, so after n iterations each must sit where n steps put one.
std::string moved_once_per_iteration(const std::vector<Position>& positions, benchmark::IterationCount iterations) {
    Position expected;
    // Repeats the additions instead of multiplying by the iteration count, because the rounding of
    // many small float additions differs from that of one product.
    for (benchmark::IterationCount i = 0; i < iterations; ++i) step(expected, Velocity{});
    const auto moved = std::count_if(positions.begin(), positions.end(), [&](const Position& p) {
        return p.x == expected.x && p.y == expected.y && p.z == expected.z;
    });
    // Leaves out the number of iterations: the sides may run for different counts and must still
    // record the same text.
    return std::to_string(positions.size()) + " entities, " + std::to_string(moved) + " moved once per iteration";
}

void BM_PlainVector(benchmark::State& state) {
    // Keeps position and velocity of an entity side by side, 24 bytes in all, walked in one
    // straight pass.
    struct Body {
        Position position;
        Velocity velocity;
    };
    std::vector<Body> bodies(entity_count);
    for (auto _ : state) {
        for (auto& body : bodies) step(body.position, body.velocity);
        // Makes the compiler treat the memory as read, so the writes of each pass must really take
        // place.
        benchmark::ClobberMemory();
    }
    count_entities(state);
    // Checking happens after the timed loop; the positions are copied out so that both sides go
    // through the same function.
    std::vector<Position> positions;
    for (const auto& body : bodies) positions.push_back(body.position);
    bench::work_ledger().record(goal_name, "floor", moved_once_per_iteration(positions, state.iterations()));
}
BENCHMARK(BM_PlainVector)->MinTime(0.1)->Repetitions(31)->ReportAggregatesOnly(true);

void BM_Query(benchmark::State& state) {
    World world;
    // The world is filled before the loop, so only the iteration is timed and not the spawning.
    for (int i = 0; i < entity_count; ++i) world.spawn(Position{}, Velocity{});
    for (auto _ : state) {
        // The mutable component arrives in a wrapper and is reached through the dereference, the
        // read-only one directly. The cost of that access is part of what is measured.
        for (auto [position, velocity] : world.query<Position&, const Velocity&>()) step(*position, velocity);
        benchmark::ClobberMemory();
    }
    count_entities(state);
    std::vector<Position> positions;
    for (auto [position] : world.query<const Position&>()) positions.push_back(position);
    bench::work_ledger().record(goal_name, "ours", moved_once_per_iteration(positions, state.iterations()));
}
BENCHMARK(BM_Query)->MinTime(0.1)->Repetitions(31)->ReportAggregatesOnly(true);

void BM_SpawnDespawn(benchmark::State& state) {
    World world;
    std::vector<Entity> spawned;
    // Room for one whole round is reserved up front and clear keeps it, so growth of this vector
    // does not enter the time.
    spawned.reserve(entity_count);
    for (auto _ : state) {
        // One entity in the rate stands for a spawn and a despawn together. Each round ends with
        // the world emptied of them, so the next starts from the same count.
        for (int i = 0; i < entity_count; ++i) spawned.push_back(world.spawn(Position{}, Velocity{}));
        for (Entity e : spawned) world.despawn(e);
        spawned.clear();
    }
    count_entities(state);
    // Counted once, after the last round; anything but 0 means that despawning left entities
    // behind.
    std::size_t left = 0;
    for ([[maybe_unused]] auto [position] : world.query<const Position&>()) ++left;
    bench::work_ledger().record_alone("spawn+despawn", std::to_string(left) + " entities left after each round");
}
BENCHMARK(BM_SpawnDespawn)->Repetitions(9)->ReportAggregatesOnly(true);

// The counter is per second and the goal line speaks of milliseconds, hence the division by 1,000.
double per_ms(const bench::MedianReporter& reporter, const char* name) { return reporter.counter(name, "entities_per_s") / 1000.0; }

}  // namespace

int main(int argc, char** argv) {
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    // Higher is better here, so the ratio has a lower limit: against a floor of 300,000 entities
    // per ms the query needs at least 100,000.
    const bool figures = bench::print_goal_line({.name = goal_name,
                                                 .unit = "entities/ms",
                                                 .ours = per_ms(reporter, "BM_Query"),
                                                 .floor_name = "the same update on a plain std::vector",
                                                 .floor = per_ms(reporter, "BM_PlainVector"),
                                                 .target = bench::Target::RatioAtLeast,
                                                 .limit = 1.0 / 3.0});
    // Printed for information; this figure does not enter the result passed to finish.
    std::printf("spawn+despawn (no goal, no floor): %.0f entities/ms median\n", per_ms(reporter, "BM_SpawnDespawn"));
    return bench::finish(reporter, figures);
}
