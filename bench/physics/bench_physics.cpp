// The cost of one fixed step of the player's move on the demo arena, and of 1,000 ray casts
// against it beside Bullet's own rayTest for the same rays (the floor), the sides taking turns;
// every ray must hit the same collider at the same distance on both. Also the per-sync cost of a
// map's static colliders up to the colliders.json limit, and a player step among boxes of normal
// and of absurd size (those overlap every query in the broadphase).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/hierarchy.hpp"
#include "engine/physics/bullet_world.hpp"
#include "player/movement.hpp"
#include "world/map.hpp"
#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/work_ledger.hpp"
#include "tests/support/arena_collision.hpp"

namespace {

using namespace quill;

constexpr float ray_length = 30.0f;

// A ray as both sides cast it: the end is the one cast_ray computes from the direction.
struct Ray {
    glm::vec3 from;
    glm::vec3 direction;
    glm::vec3 to;
};

// Rays from above and inside the arena toward the floor and the walls, the same every run. Only
// rays that start in open air: there a solid ray, a hollow one and Bullet's own hit the same.
const std::vector<Ray>& rays() {
    static const std::vector<Ray> list = [] {
        const auto& physics = arena::shared_arena().physics();
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-11.0f, 11.0f), height(0.5f, 6.0f), spread(-1.0f, 1.0f);
        std::vector<Ray> out;
        while (out.size() < 1000) {
            const glm::vec3 from(across(random), height(random), across(random));
            const glm::vec3 direction = glm::normalize(glm::vec3(spread(random), -1.0f, spread(random)));
            const auto inside = physics::cast_ray(physics, from, direction, ray_length, physics::RayKind::Solid, physics::QueryFilter{1});
            if (inside && inside->distance == 0.0f) continue;
            out.push_back(Ray{from, direction, from + glm::normalize(direction) * ray_length});
        }
        return out;
    }();
    return list;
}

// One line per ray: the collider hit and the distance, exactly.
struct RayOutcome {
    bool hit = false;
    ecs::Entity entity;
    float distance = 0;
};

std::string outcome_text(const std::vector<RayOutcome>& outcomes) {
    std::string text;
    int hits = 0;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const RayOutcome& o = outcomes[i];
        char line[96];
        if (o.hit)
            std::snprintf(line, sizeof line, "ray %zu: entity %u/%u at %.9g\n", i, o.entity.index, o.entity.generation, static_cast<double>(o.distance));
        else
            std::snprintf(line, sizeof line, "ray %zu: no hit\n", i);
        text += line;
        hits += o.hit;
    }
    return std::to_string(outcomes.size()) + " rays, " + std::to_string(hits) + " hits\n" + text;
}

constexpr const char* hollow_goal = "1000 hollow ray queries on the demo arena";
constexpr const char* solid_goal = "1000 solid ray queries on the demo arena";

// Fixed steps of a grounded player walking forward from `at`, in a world whose colliders are
// synced; every step starts from the same state, so every run must end in the same place.
void run_player_steps(benchmark::State& state, ecs::World& world, glm::vec3 at, const std::string& what) {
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
    ecs::Transform t;
    for (auto _ : state) {
        player::Player p = start;
        t = ecs::Transform{at};
        player::move_player(physics, filter, surfaces, player::MoveIntent{1, 1, true}, 1.0f / 64.0f, 9.81f, p, t);
        benchmark::DoNotOptimize(t);
    }
    world.despawn(collider);
    world.despawn(player);
    char end[96];
    std::snprintf(end, sizeof end, "%.9g %.9g %.9g", static_cast<double>(t.translation.x), static_cast<double>(t.translation.y),
                  static_cast<double>(t.translation.z));
    bench::work_ledger().record_alone(what, end);
}

void BM_PlayerMoveStep(benchmark::State& state) {
    run_player_steps(state, arena::shared_arena().world(), glm::vec3(0, 1.01f, 6), "player_move step");
}
BENCHMARK(BM_PlayerMoveStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_RayQuery1000(benchmark::State& state) {
    const auto& physics = arena::shared_arena().physics();
    const bool hollow = state.range(0) == 0;
    const auto kind = hollow ? physics::RayKind::Hollow : physics::RayKind::Solid;
    std::vector<RayOutcome> outcomes(rays().size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < rays().size(); ++i) {
            const Ray& ray = rays()[i];
            const auto hit = physics::cast_ray(physics, ray.from, ray.direction, ray_length, kind, physics::QueryFilter{1});
            outcomes[i] = hit ? RayOutcome{true, hit->entity, hit->distance} : RayOutcome{};
        }
        benchmark::DoNotOptimize(outcomes.data());
    }
    bench::work_ledger().record(hollow ? hollow_goal : solid_goal, "ours", outcome_text(outcomes));
}
BENCHMARK(BM_RayQuery1000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The floor: Bullet's rayTest with its own closest-hit callback, accepting what our filter
// accepts (membership against mask 1, whatever a collider's own filter says).
void BM_BulletRawRayTest1000(benchmark::State& state) {
    const auto& bullet = arena::shared_arena().physics().bullet();
    std::vector<RayOutcome> outcomes(rays().size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < rays().size(); ++i) {
            const Ray& ray = rays()[i];
            btCollisionWorld::ClosestRayResultCallback callback(physics::to_bt(ray.from), physics::to_bt(ray.to));
            callback.m_collisionFilterGroup = -1;
            callback.m_collisionFilterMask = 1;
            bullet.world.rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
            outcomes[i] = callback.hasHit()
                              ? RayOutcome{true, bullet.record(callback.m_collisionObject)->entity, callback.m_closestHitFraction * ray_length}
                              : RayOutcome{};
        }
        benchmark::DoNotOptimize(outcomes.data());
    }
    const std::string text = outcome_text(outcomes);
    bench::work_ledger().record(hollow_goal, "floor", text);
    bench::work_ledger().record(solid_goal, "floor", text);
}
BENCHMARK(BM_BulletRawRayTest1000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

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
    run_player_steps(state, field.world, glm::vec3(1.5f, 1.51f, 1.5f), "player step among boxes " + std::to_string(state.range(1)) + " m wide");
}
BENCHMARK(BM_PlayerStepAmongBoxes)->Args({1000, 2})->Args({1000, 1000000000})->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (!arena::shared_arena_ready()) return 1;
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    const double floor = reporter.time("BM_BulletRawRayTest1000", benchmark::kMicrosecond);
    bool figures = true;
    for (const auto& [name, run] : {std::pair{hollow_goal, "BM_RayQuery1000/0"}, std::pair{solid_goal, "BM_RayQuery1000/1"}})
        figures &= bench::print_goal_line({.name = name,
                                           .unit = "us",
                                           .ours = reporter.time(run, benchmark::kMicrosecond),
                                           .floor_name = "Bullet rayTest + ClosestRayResultCallback",
                                           .floor = floor,
                                           .target = bench::Target::RatioAtMost,
                                           .limit = 1.3});
    std::printf("player_move step (no goal, no floor): %.2f us median\n", reporter.time("BM_PlayerMoveStep", benchmark::kMicrosecond));
    const auto us = [&](const std::string& run) { return reporter.time(run, benchmark::kMicrosecond); };
    std::printf("sync of static colliders (no goal, no floor): 1000 %.0f us, %d (the colliders.json limit) %.0f us median\n",
                us("BM_SyncStaticBoxes/1000"), map::MAX_COLLIDERS, us("BM_SyncStaticBoxes/" + std::to_string(map::MAX_COLLIDERS)));
    std::printf("player step among 1000 boxes (no goal, no floor): 2 m wide %.2f us, 1e9 m wide %.0f us median\n",
                us("BM_PlayerStepAmongBoxes/1000/2"), us("BM_PlayerStepAmongBoxes/1000/1000000000"));
    return bench::finish(reporter, figures);
}
