// Query iteration against the same update on a plain vector, and spawn/despawn throughput.
// Goal: the two-component query reaches at least a third of the plain loop's entities per ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/ecs/ecs.hpp"

namespace {

using namespace quill::ecs;

constexpr int entity_count = 100'000;
constexpr float dt = 1.0f / 64.0f;

struct Position {
    float x = 0, y = 0, z = 0;
};
struct Velocity {
    float x = 1, y = 2, z = 3;
};

void count_entities(benchmark::State& state) {
    state.counters["entities_per_s"] = benchmark::Counter(entity_count, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainVector(benchmark::State& state) {
    struct Body {
        Position position;
        Velocity velocity;
    };
    std::vector<Body> bodies(entity_count);
    for (auto _ : state) {
        for (auto& body : bodies) {
            body.position.x += body.velocity.x * dt;
            body.position.y += body.velocity.y * dt;
            body.position.z += body.velocity.z * dt;
        }
        benchmark::ClobberMemory();
    }
    count_entities(state);
}
BENCHMARK(BM_PlainVector)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Query(benchmark::State& state) {
    World world;
    for (int i = 0; i < entity_count; ++i) world.spawn(Position{}, Velocity{});
    for (auto _ : state) {
        for (auto [position, velocity] : world.query<Position&, const Velocity&>()) {
            Position& p = *position;
            p.x += velocity.x * dt;
            p.y += velocity.y * dt;
            p.z += velocity.z * dt;
        }
        benchmark::ClobberMemory();
    }
    count_entities(state);
}
BENCHMARK(BM_Query)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SpawnDespawn(benchmark::State& state) {
    World world;
    std::vector<Entity> spawned;
    spawned.reserve(entity_count);
    for (auto _ : state) {
        for (int i = 0; i < entity_count; ++i) spawned.push_back(world.spawn(Position{}, Velocity{}));
        for (Entity e : spawned) world.despawn(e);
        spawned.clear();
    }
    count_entities(state);
}
BENCHMARK(BM_SpawnDespawn)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps each benchmark's median entities per millisecond (the machine may be busy) so the
// summary can compare them.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.aggregate_name != "median") continue;
            auto found = run.counters.find("entities_per_s");
            if (found != run.counters.end()) rates[run.run_name.function_name] = found->second / 1000.0;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double plain = reporter.rates["BM_PlainVector"];
    const double query = reporter.rates["BM_Query"];
    if (plain > 0 && query > 0)
        std::printf("medians: query %.0f entities/ms, plain vector %.0f entities/ms: ratio %.2f (goal >= 0.33); spawn+despawn %.0f entities/ms\n",
                    query, plain, query / plain, reporter.rates["BM_SpawnDespawn"]);
    benchmark::Shutdown();
    return 0;
}
