// The cost of one fixed step of the player's move on the demo arena, and of 1,000 ray casts
// against it beside Bullet's own rayTest for the same rays (the floor); the per-sync cost of a
// map's static colliders up to the colliders.json limit, and a player step among boxes of normal
// and of absurd size (those overlap every query in the broadphase).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/ecs/hierarchy.hpp"
#include "engine/physics/bullet_world.hpp"
#include "player/movement.hpp"
#include "tests/support/arena_collision.hpp"

namespace {

using namespace quill;

arena::ArenaCollision& the_arena() {
    static arena::ArenaCollision loaded;
    return loaded;
}

struct Ray {
    glm::vec3 from;
    glm::vec3 to;
};

// Rays from above and inside the arena toward the floor and the walls, the same every run.
const std::vector<Ray>& rays() {
    static const std::vector<Ray> list = [] {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-11.0f, 11.0f), height(0.5f, 6.0f), spread(-1.0f, 1.0f);
        std::vector<Ray> out;
        for (int i = 0; i < 1000; ++i) {
            const glm::vec3 from(across(random), height(random), across(random));
            const glm::vec3 dir = glm::normalize(glm::vec3(spread(random), -1.0f, spread(random)));
            out.push_back(Ray{from, from + dir * 30.0f});
        }
        return out;
    }();
    return list;
}

// Fixed steps of a grounded player walking forward from `at`, in a world whose colliders are synced.
void run_player_steps(benchmark::State& state, ecs::World& world, glm::vec3 at) {
    ecs::Commands commands(world, "bench");
    const ecs::Entity player = player::spawn_player(commands, at);
    world.apply_commands();
    const ecs::Entity collider = world.component<ecs::Children>(player).entities.at(0);
    physics::sync_physics_world(world);
    const ecs::Entity own[2] = {player, collider};
    const auto filter = player::movement_filter(own);
    auto surfaces = world.query<const map::Surface&>();
    const auto& physics = world.resource<physics::PhysicsWorld>();
    player::Player start;
    start.grounded = true;
    for (auto _ : state) {
        player::Player p = start;
        ecs::Transform t{at};
        player::move_player(physics, filter, surfaces, player::MoveIntent{1, 1, true}, 1.0f / 64.0f, 9.81f, p, t);
        benchmark::DoNotOptimize(t);
    }
    world.despawn(collider);
    world.despawn(player);
}

void BM_PlayerMoveStep(benchmark::State& state) { run_player_steps(state, the_arena().world(), glm::vec3(0, 1.01f, 6)); }
BENCHMARK(BM_PlayerMoveStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RayQuery1000(benchmark::State& state) {
    const auto& physics = the_arena().physics();
    const auto kind = state.range(0) == 0 ? physics::RayKind::Hollow : physics::RayKind::Solid;
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& ray : rays()) {
            const auto hit = physics::cast_ray(physics, ray.from, ray.to - ray.from, 30.0f, kind, physics::QueryFilter{1});
            hits += hit.has_value();
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_RayQuery1000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BulletRawRayTest1000(benchmark::State& state) {
    const auto& bullet = the_arena().physics().bullet().world;
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& ray : rays()) {
            btCollisionWorld::ClosestRayResultCallback callback(physics::to_bt(ray.from), physics::to_bt(ray.to));
            callback.m_collisionFilterMask = 1;
            bullet.rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
            hits += callback.hasHit();
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_BulletRawRayTest1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A map's worth of static boxes (a grid on the ground, as colliders.json gives them): one
// sync of the physics world with nothing moved, the work every fixed step and frame repeats.
struct BoxField {
    ecs::World world;
    explicit BoxField(int count, float width) {
        world.insert_resource(physics::PhysicsWorld{});
        ecs::Commands commands(world, "bench");
        map::ColliderDef def;
        def.kind = "box";
        def.size = glm::vec3(width, 1.0f, width);
        for (int i = 0; i < count; ++i) {
            def.name = "box " + std::to_string(i);
            const ecs::Transform at{glm::vec3(float(i % 100) * 3.0f, 0.0f, float(i / 100) * 3.0f)};
            map::spawn_collider(commands, def, at, **map::collider_shape(def));
        }
        world.apply_commands();
        physics::sync_physics_world(world);
    }
};

void BM_SyncStaticBoxes(benchmark::State& state) {
    BoxField field(static_cast<int>(state.range(0)), 2.0f);
    for (auto _ : state) physics::sync_physics_world(field.world);
}
BENCHMARK(BM_SyncStaticBoxes)->Arg(1000)->Arg(map::MAX_COLLIDERS)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_PlayerStepAmongBoxes(benchmark::State& state) {
    BoxField field(static_cast<int>(state.range(0)), static_cast<float>(state.range(1)));
    run_player_steps(state, field.world, glm::vec3(1.5f, 1.51f, 1.5f));
}
BENCHMARK(BM_PlayerStepAmongBoxes)->Args({1000, 2})->Args({1000, 1000000000})->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Keeps each benchmark's median time so the summary can compare the query with the raw call.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.aggregate_name == "median") medians[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!the_arena().ready()) {
        std::fprintf(stderr, "the demo arena did not load from %s\n", arena::demo_export().string().c_str());
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double raw = reporter.medians["BM_BulletRawRayTest1000"];
    const double hollow = reporter.medians["BM_RayQuery1000/0"];
    const double solid = reporter.medians["BM_RayQuery1000/1"];
    if (raw > 0)
        std::printf("medians: 1000 rays: hollow query %.1f us, solid query %.1f us, raw rayTest %.1f us: ratios %.2fx and %.2fx (goal <= 1.3x); "
                    "player_move step %.2f us\n",
                    hollow, solid, raw, hollow / raw, solid / raw, reporter.medians["BM_PlayerMoveStep"]);
    auto& m = reporter.medians;
    const std::string at_limit = "BM_SyncStaticBoxes/" + std::to_string(map::MAX_COLLIDERS);
    if (m[at_limit] > 0)
        std::printf("medians: sync of static colliders: 1000 %.0f us, %d (the colliders.json limit) %.0f us; player step among 1000 boxes "
                    "2 m wide %.2f us, 1e9 m wide %.0f us (reference: player_move step on the arena %.2f us)\n",
                    m["BM_SyncStaticBoxes/1000"], map::MAX_COLLIDERS, m[at_limit], m["BM_PlayerStepAmongBoxes/1000/2"],
                    m["BM_PlayerStepAmongBoxes/1000/1000000000"], m["BM_PlayerMoveStep"]);
    benchmark::Shutdown();
    return 0;
}
