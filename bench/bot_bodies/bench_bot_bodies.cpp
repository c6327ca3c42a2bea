// The nine Team Fight bots' bodies of the demo export, hooked up and running: a frame of their
// animation, the transform propagation that carries it to every bone and the mirrored-skin fix,
// against the same frame without the bodies' systems (the propagation alone).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bots/tdm_bots_bodies.hpp"
#include "bots/tdm_bots_systems.hpp"
#include "engine/anim/anim.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/gltf/gltf.hpp"
#include "shell/loading_presets.hpp"
#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/work_ledger.hpp"
#include "tests/support/arena_collision.hpp"
#include "world/mirrored_skins.hpp"

namespace {

using namespace quill;

constexpr double DT = 1.0 / 60.0;
// Taken from the team sizes, so a change there changes the load too, while the text of the goal
// line below names the number nine.
constexpr int BODIES = static_cast<int>(tdm_bots::BLUE_BOTS + tdm_bots::RED_BOTS);
const std::string GOAL = "bodies";

// Gives the schedules a plain function of the world to register; both use it, so the propagation
// costs the same code on either side.
void propagate(ecs::World& world) { ecs::propagate_transforms(world); }

// Loads the export once and holds the two schedules that are compared. Both run on the same world,
// so the entities to propagate are the same and the difference is the bodies' systems.
struct Bodies {
    app::App app = app::App::headless();
    ecs::Schedule with_bodies{"with bodies"};
    ecs::Schedule without{"without bodies"};
    int hooked = 0;

    Bodies() {
        const auto demo = arena::demo_export();
        app.add_plugin(assets::AssetsPlugin(demo, 2));
        app.add_plugin(anim::anim_plugin);
        app.add_plugin(gltf::gltf_plugin);
        auto& world = app.world();
        world.insert_resource(tdm_bots::TdmBotOptions{});
        world.insert_resource(tdm_bots::TdmConfig{{}, {}, {}, animator::load_anim_library(demo), tdm_bots::DEFAULT_TUNING});
        // Goes into the app's own Update, which runs only while the bodies are being hooked up.
        // The timed schedules do not contain it.
        app.add_systems(app::Update, ecs::sys<tdm_bots::apply_bot_skins>);
        const auto& server = world.resource<assets::AssetServer>();
        // One handle for all bodies and one for all guns: the files are requested once and each
        // bot gets its own scene instance.
        const auto body = server.load_with_settings<gltf::Gltf>(std::string(tdm_bots::BODY_SCENE), loading_presets::skinned_gltf_settings);
        const auto gun = server.load_with_settings<gltf::Gltf>("weapons/Weapon3/weapon.gltf", loading_presets::skinned_gltf_settings);
        // Bots stand 2 units apart, from x = 0 to x = 16 for nine. Their sideways speed cycles
        // through 0, 1 and 2, so they do not all move in the same direction.
        for (int i = 0; i < BODIES; ++i) {
            const ecs::Entity weapon = world.spawn(ecs::Transform{}, ecs::Visibility::Inherited, gltf::SceneRoot{gun, 0});
            tdm_bots::PlayerBot bot;
            bot.weapon_model = weapon;
            bot.velocity = {static_cast<float>(i % 3), 0.0f, 5.0f};
            bot.grounded = true;
            bot.target = tdm_bots::ThePlayer{};
            bot.aim_pitch = 0.3f;
            world.spawn(ecs::Transform::from_xyz(static_cast<float>(i) * 2.0f, 0.0f, 0.0f), ecs::Visibility::Inherited, bot,
                        tdm_bots::BotVitals{}, tdm_bots::BodyAnim{}, animator::Animator{}, gltf::SceneRoot{body, 0});
        }
        // Hooking up takes several frames, as scenes have to load and spawn first. Waiting for the
        // server before each update keeps frames from being spent on unfinished loads, and the cap
        // of 400 ends the loop when the bodies do not come; main then reports it.
        for (int frame = 0; frame < 400 && hooked < BODIES; ++frame) {
            server.wait_idle();
            app.update(DT);
            hooked = static_cast<int>(world.query<const tdm_bots::Hooked&>().count());
        }
        // The chain fixes the order: propagation must see the pose the animation has just written,
        // and the mirrored-skin fix works on the propagated result.
        with_bodies.add(ecs::chain(ecs::sys<tdm_bots::animate_bot_bodies>, ecs::sys<propagate>,
                                   ecs::sys<mirrored_skins::fix_mirrored_skins>));
        without.add(ecs::sys<propagate>);
    }
    void frame(ecs::Schedule& schedule) {
        // The schedule runs directly, without app.update, so the clock is moved by hand. Each
        // frame is the same 1/60 s long, however fast the benchmark runs.
        auto& time = app.world().resource_mut<app::GameTime>();
        time.delta = DT;
        time.elapsed += DT;
        schedule.run(app.world());
    }
    std::string work() {
        // States the size of the world, which both sides record; a body that failed to hook up or
        // a stray entity would show here.
        return "bodies hooked up: " + std::to_string(hooked) + "\nentities: " + std::to_string(app.world().entities().size()) + "\n";
    }
};

Bodies& bodies() {
    // Built on first use. The check in main comes first, so loading is over before a benchmark
    // starts, and both benchmarks get the same world.
    static Bodies loaded;
    return loaded;
}

void BM_FrameWithBodies(benchmark::State& state) {
    for (auto _ : state) bodies().frame(bodies().with_bodies);
    // Recorded after the loop, outside the timed iterations.
    bench::work_ledger().record(GOAL, "ours", bodies().work());
}
BENCHMARK(BM_FrameWithBodies)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_FrameWithoutBodies(benchmark::State& state) {
    for (auto _ : state) bodies().frame(bodies().without);
    bench::work_ledger().record(GOAL, "floor", bodies().work());
}
BENCHMARK(BM_FrameWithoutBodies)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Without this check the animation would be timed on too few bodies and would look cheaper
    // than it is.
    if (bodies().hooked != BODIES) {
        std::fprintf(stderr, "the demo bodies did not hook up from %s\n", arena::demo_export().string().c_str());
        return 1;
    }
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    // The limit applies to what the bodies add to the floor, not to a ratio: 400 us over nine
    // bodies is about 44 us each.
    const bool figures = bench::print_goal_line({.name = "bots: CPU time a frame of the 9 animated Team Fight bodies",
                                                 .unit = "us",
                                                 .ours = reporter.time("BM_FrameWithBodies", benchmark::kMicrosecond),
                                                 .floor_name = "the same frame without the bodies' systems",
                                                 .floor = reporter.time("BM_FrameWithoutBodies", benchmark::kMicrosecond),
                                                 .target = bench::Target::AddsAtMost,
                                                 .limit = 400.0});
    return bench::finish(reporter, figures);
}
