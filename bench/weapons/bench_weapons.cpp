// One 8-pellet shot of fire_weapon on the demo arena, aimed down at its floor, beside 8 bare ray
// casts along the same pellet directions (the floor); both must strike the same 8 points. And
// one frame of the arena's world with the weapons' systems, with 640 live impact markers beside
// the same frame with none (the floor); both must run on the same colliders. The headless frame
// runs on the benchmark's thread alone, so its sides are weighed by that thread's CPU time: the
// wall time also holds whatever the machine's other processes took from it.
// Goals: the shot within 1.5x of its rays; the markers add at most 15 %.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "combat/weapons_systems.hpp"
#include "combat/weapons_options.hpp"
#include "combat/weapons_shots.hpp"
#include "match/collision_layers.hpp"
#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/work_ledger.hpp"
#include "tests/support/arena_collision.hpp"
#include "tests/support/shot_world.hpp"

namespace {

using namespace quill;
using namespace weapons;

constexpr const char* shot_goal = "one 8-pellet shot on the demo arena";
constexpr const char* frame_goal = "arena frame with 640 impact markers";
constexpr std::uint32_t PELLETS = 8;
constexpr int MARKERS = 640;
constexpr float SHOT_TIME = 12.5f;  // the clock every shot reads, so every shot's pellets agree
constexpr int CLEANUP_EVERY = 256;  // shots between two untimed removals of their markers
constexpr float MARKER_SECONDS = 1.0e4f;  // outlasts every timed frame; 1/64 s steps stay exact in a float
const glm::vec3 EYE{0.0f, 1.7f, 6.0f};
const glm::quat LOOK_DOWN = glm::angleAxis(glm::radians(-40.0f), glm::vec3(1, 0, 0));

WeaponSlot shotgun() {
    WeaponSlot slot;
    slot.id = "Weapon2";
    slot.def.isShotGun = true;
    slot.def.countShots = PELLETS;
    slot.def.tekKoof = 1.0f;
    slot.def.ammoInClip = 2;
    slot.def.damageByTier = {9};
    return slot;
}

// What the shot and the rays need beside the arena: input, clocks, the camera, the messages.
void prepare_shot_world(app::App& app) {
    ecs::World& world = app.world();
    if (world.contains_resource<ActiveLoadout>()) return;
    support::add_shot_resources(app, true);
    ActiveLoadout loadout;
    loadout.slots = {shotgun()};
    world.insert_resource(std::move(loadout));
    const ecs::Transform eye{EYE, LOOK_DOWN};
    world.spawn(eye, ecs::GlobalTransform{eye.matrix()}, camera::PlayerCamera{});
}

std::string points_text(const std::vector<glm::vec3>& points) {
    std::string text = std::to_string(points.size()) + " points\n";
    for (const glm::vec3 p : points) {
        char line[96];
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", double(p.x), double(p.y), double(p.z));
        text += line;
    }
    return text;
}

void remove_markers(ecs::World& world) {
    std::vector<ecs::Entity> markers;
    for (auto [entity, impact] : world.query<ecs::Entity, const Impact&>()) markers.push_back(entity);
    for (const ecs::Entity entity : markers) world.despawn(entity);
}

void clear_shot_messages(ecs::World& world) {
    world.resource_mut<ecs::Messages<feel::ShotKick>>().clear();
    world.resource_mut<ecs::Messages<feel::ShotImpact>>().clear();
}

void BM_EightPelletShot(benchmark::State& state) {
    app::App& app = arena::shared_arena().app;
    prepare_shot_world(app);
    ecs::World& world = app.world();
    // The frames of the other benchmark move the clock.
    world.resource_mut<app::GameTime>() = app::GameTime{.delta = 0.0, .elapsed = SHOT_TIME, .paused = false};
    const auto fire = ecs::make_system(ecs::sys<fire_weapon>);
    const auto shoot = [&] {
        ActiveLoadout& loadout = world.resource_mut<ActiveLoadout>();
        loadout.cooldown = 0.0f;
        loadout.slots.front().clip = 2;
        loadout.slots.front().spread = 0.0f;
        fire->run(world, "system");
        world.apply_commands();
    };
    int shots = 0;
    for (auto _ : state) {
        shoot();
        if (++shots % CLEANUP_EVERY == 0) {
            state.PauseTiming();
            remove_markers(world);
            clear_shot_messages(world);
            state.ResumeTiming();
        }
    }
    remove_markers(world);
    clear_shot_messages(world);
    shoot();
    std::vector<glm::vec3> points;
    for (auto [transform, impact] : world.query<const ecs::Transform&, const Impact&>()) points.push_back(transform.translation);
    remove_markers(world);
    bench::work_ledger().record(shot_goal, "ours", points_text(points));
}
BENCHMARK(BM_EightPelletShot)->Unit(benchmark::kMicrosecond)->MinTime(0.1)->Repetitions(31)->ReportAggregatesOnly(true);

// The floor: the same eight rays, their directions made beforehand.
void BM_EightRayCasts(benchmark::State& state) {
    const auto& physics = arena::shared_arena().physics();
    const glm::quat rotation = camera_rotation(ecs::Transform{EYE, LOOK_DOWN}.matrix());
    const WeaponSlot slot = shotgun();
    const float spread = shot_spread(slot.def, 0.0f, pellet_count(slot.def));
    std::vector<glm::vec3> directions;
    for (std::uint32_t i = 0; i < PELLETS; ++i) directions.push_back(spread_sample(rotation, spread, SHOT_TIME, i));
    std::vector<glm::vec3> points(PELLETS);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < PELLETS; ++i) {
            const auto hit = physics::cast_ray(physics, EYE, directions[i], HITSCAN_RANGE, physics::RayKind::Solid, {.mask = collision::SHOT_MASK});
            points[i] = hit ? hit->point + 0.01f * hit->normal : glm::vec3(0.0f);
        }
        benchmark::DoNotOptimize(points.data());
    }
    bench::work_ledger().record(shot_goal, "floor", points_text(points));
}
BENCHMARK(BM_EightRayCasts)->Unit(benchmark::kMicrosecond)->MinTime(0.1)->Repetitions(31)->ReportAggregatesOnly(true);

// What the frames did: the colliders synced and the other entities placed are the same on both
// sides; every marker spawned must still live, sit where its transform puts it and have counted
// its time down once per frame (none on the floor, so there it holds for all of none).
std::string frame_work(ecs::World& world, int markers, std::size_t frames) {
    std::size_t others = 0, live = 0, placed = 0, counted = 0;
    const float expected = MARKER_SECONDS - static_cast<float>(frames) / 64.0f;
    for (auto [transform, global, impact] : world.query<const ecs::Transform&, const ecs::GlobalTransform&, const Impact*>()) {
        if (!impact) {
            ++others;
            continue;
        }
        ++live;
        placed += glm::vec3(global.matrix[3]) == transform.translation;
        counted += std::abs(impact->seconds_left - expected) < 0.5f;
    }
    const auto all = [markers](std::size_t count) { return count == static_cast<std::size_t>(markers) ? "all" : "NOT all"; };
    return std::to_string(world.resource<physics::PhysicsWorld>().collider_count()) + " colliders\n" + std::to_string(others) +
           " other entities placed\n" + all(live) + " markers live, " + all(placed) + " placed, " + all(counted) + " counting down\n";
}

// One frame of the arena app with the weapons' per-frame systems; markers that never run out.
void BM_ArenaFrame(benchmark::State& state) {
    app::App& app = arena::shared_arena().app;
    prepare_shot_world(app);
    static const bool systems_added = [&] {
        app.add_systems(app::Update, ecs::group(ecs::sys<despawn_impacts>, ecs::sys<refill_weapons>));
        return true;
    }();
    benchmark::DoNotOptimize(systems_added);
    ecs::World& world = app.world();
    weapons::WeaponOptions options = world.resource<weapons::WeaponOptions>();
    options.autofire = false;  // only the markers differ between the sides
    world.insert_resource(options);
    const auto markers = static_cast<int>(state.range(0));
    auto& meshes = world.resource_mut<assets::Assets<assets::Mesh>>();
    auto& materials = world.resource_mut<assets::Assets<assets::Material>>();
    const auto mesh = meshes.add(assets::icosphere(0.04f, 5));
    const auto material = materials.add(assets::Material{});
    for (int i = 0; i < markers; ++i)
        world.spawn(assets::Mesh3d{mesh}, assets::MeshMaterial3d{material},
                    ecs::Transform{glm::vec3(float(i % 32) * 0.3f - 4.8f, 0.01f, float(i / 32) * 0.3f - 3.0f)}, Impact{MARKER_SECONDS});
    for (auto _ : state) app.update(1.0 / 64.0);
    const std::string work = frame_work(world, markers, static_cast<std::size_t>(state.iterations()));
    remove_markers(world);
    options.autofire = true;
    world.insert_resource(options);
    bench::work_ledger().record(frame_goal, markers ? "ours" : "floor", work);
}
BENCHMARK(BM_ArenaFrame)->Arg(MARKERS)->Arg(0)->Unit(benchmark::kMicrosecond)->Repetitions(31)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (!arena::shared_arena_ready()) return 1;
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    const auto us = [&](const std::string& run) { return reporter.time(run, benchmark::kMicrosecond); };
    bool figures = bench::print_goal_line({.name = shot_goal,
                                           .unit = "us",
                                           .ours = us("BM_EightPelletShot"),
                                           .floor_name = "8 ray casts along the same pellets",
                                           .floor = us("BM_EightRayCasts"),
                                           .target = bench::Target::RatioAtMost,
                                           .limit = 1.5});
    const auto cpu_us = [&](const std::string& run) { return reporter.cpu_time(run, benchmark::kMicrosecond); };
    figures &= bench::print_goal_line({.name = frame_goal,
                                       .unit = "us of CPU",
                                       .ours = cpu_us("BM_ArenaFrame/640"),
                                       .floor_name = "the same frame without markers",
                                       .floor = cpu_us("BM_ArenaFrame/0"),
                                       .target = bench::Target::RatioAtMost,
                                       .limit = 1.15});
    return bench::finish(reporter, figures);
}
