// 200 sounds started in one frame through play_sound against spawning 200 plain entities, both
// through commands applied at the frame's end and despawned again afterwards.
// Goal: play_sound costs at most three times the plain spawn; each side must have had exactly
// 200 entities alive after every round's commands.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio.hpp"
#include "shell/sound.hpp"
#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/work_ledger.hpp"

namespace {

using namespace quill;

constexpr int sound_count = 200;
constexpr const char* goal_name = "200 play_sound calls in one frame";

// The size of a sound's settings, so the floor moves a comparable amount of data.
struct PlainComponent {
    float values[12] = {};
};

std::string spawned_work(std::size_t alive_most, std::size_t alive_least) {
    return std::to_string(alive_most) + " at most and " + std::to_string(alive_least) + " at least alive after each round";
}

// Runs `spawn_all` then despawns what it spawned, each round; records how many lived.
template <class Spawn, class Count>
void rounds(benchmark::State& state, ecs::World& world, const char* side, Spawn&& spawn_all, Count&& count) {
    std::size_t most = 0;
    std::size_t least = SIZE_MAX;
    std::vector<ecs::Entity> spawned;
    for (auto _ : state) {
        {
            ecs::Commands commands(world, "bench");
            spawn_all(commands);
            world.apply_commands();
        }
        state.PauseTiming();
        spawned.clear();
        count(world, spawned);
        most = std::max(most, spawned.size());
        least = std::min(least, spawned.size());
        for (const ecs::Entity entity : spawned) world.despawn(entity);
        state.ResumeTiming();
    }
    bench::work_ledger().record(goal_name, side, spawned_work(most, least));
}

void BM_PlainSpawn(benchmark::State& state) {
    ecs::World world;
    rounds(
        state, world, "floor",
        [](ecs::Commands& commands) {
            for (int i = 0; i < sound_count; ++i) commands.spawn(PlainComponent{});
        },
        [](ecs::World& w, std::vector<ecs::Entity>& out) {
            for (auto [entity, plain] : w.query<ecs::Entity, const PlainComponent&>()) out.push_back(entity);
        });
}
BENCHMARK(BM_PlainSpawn)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlaySound(benchmark::State& state) {
    ecs::World world;
    assets::Assets<assets::AudioClip> clips;
    const std::optional<sound::Clip> clip = clips.add(assets::AudioClip{});
    rounds(
        state, world, "ours",
        [&](ecs::Commands& commands) {
            for (int i = 0; i < sound_count; ++i) sound::play_sound(commands, clip, {}, 0.8f, sound::SPATIAL_SCALE);
        },
        [](ecs::World& w, std::vector<ecs::Entity>& out) {
            for (auto [entity, player] : w.query<ecs::Entity, const audio::AudioPlayer&>()) out.push_back(entity);
        });
}
BENCHMARK(BM_PlaySound)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    const bool figures = bench::print_goal_line({.name = goal_name,
                                                 .unit = "us",
                                                 .ours = reporter.time("BM_PlaySound", benchmark::kMicrosecond),
                                                 .floor_name = "spawning 200 plain entities",
                                                 .floor = reporter.time("BM_PlainSpawn", benchmark::kMicrosecond),
                                                 .target = bench::Target::RatioAtMost,
                                                 .limit = 3.0});
    return bench::finish(reporter, figures);
}
