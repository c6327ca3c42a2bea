// The particles' CPU cost: one headless frame with 600 live particles (each moved, turned to the
// camera and given its colour and tile in its own material) beside one frame of a plain system
// updating 600 entities' transforms (the floor); both frames propagate the same 600 roots. And
// their drawing: the demo arena at 1280 x 720 (its sky, lightmaps, fog and lights, as a match draws
// it) with 600 additive particle quads in view beside the same frames with the quads hidden, in
// alternating rounds.
// Goals: particles within 3x of the floor; the quads add at most 25 % to the frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "combat/particles.hpp"
#include "combat/particles_options.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/window/window.hpp"
#include "player/camera.hpp"
#include "player/camera_entities.hpp"
#include "support/bench_window.hpp"
#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/rasteriser.hpp"
#include "support/work_ledger.hpp"
#include "tests/support/drawn_arena.hpp"
#include "world/lighting.hpp"
#include "world/map.hpp"

namespace {

using namespace quill;
using Clock = std::chrono::steady_clock;

constexpr const char* cpu_goal = "one frame of 600 live particles";
constexpr const char* draw_goal = "arena frame at 1280x720 with 600 additive particle quads, median";
// The goal names and the floor's label in main spell this number out, so they have to change with
// it.
constexpr std::uint32_t COUNT = 600;
constexpr double FRAME = 1.0 / 60.0;
// Six rounds of 40 frames give 240 timed frames for each side of the drawing goal.
constexpr int WIDTH = bench::WINDOW_WIDTH, HEIGHT = bench::WINDOW_HEIGHT, WARMUP = 60, ROUNDS = 6, FRAMES_PER_ROUND = 40;
const glm::vec3 EYE = drawn::ARENA_EYE, TARGET = drawn::ARENA_TARGET;

// A cloud of 600 long-lived, slowly spinning, additive sprites about `centre`, all from one burst.
particles::ParticleEmitter cloud_emitter(assets::Handle<assets::Image> texture) {
    particles::ParticleEmitter emitter;
    auto& s = emitter.settings;
    // A million seconds is over eleven days, so no particle reaches the end of its life during a
    // run and the count stays at COUNT.
    s.life = 1.0e6f;
    s.size = 0.4f;
    s.color = {1.0f, 0.7f, 0.4f, 0.5f};
    s.tiles = {2, 2};
    s.v = 2;
    s.duration = 1.0e6f;
    s.world = true;
    s.speed_range = {0.0f, 0.05f};
    s.spin_range = {-1.0f, 1.0f};
    s.bursts = std::vector<particles::BurstDef>{{0.0f, float(COUNT), float(COUNT), 1, 0.0f}};
    s.shape = particles::Shape{0, 0.0f, 4.0f};
    s.size_curve = std::vector<float>{0.8f, 1.0f};
    s.color_curve = std::vector<particles::Colour>{{1, 1, 1, 1}, {1, 1, 1, 0.5f}};
    emitter.texture = std::move(texture);
    // Comes last, when the settings and the texture are in place.
    particles::restart(emitter, false);
    return emitter;
}

// The chain fixes the order, with particles emitted before the update that moves them in the same
// frame. Callers also insert ParticleOptions and register the Burst message, which this function
// does not do.
void add_particle_chain(app::App& app) {
    app.add_systems(app::Update, ecs::chain(ecs::sys<particles::burst_emitters>, ecs::sys<particles::expire_emitters>,
                                            ecs::sys<particles::emit_particles>, ecs::sys<particles::update_particles>));
}

std::string entity_work(std::size_t count) { return std::to_string(count) + " entities updated per frame\n"; }

void BM_ParticleFrame(benchmark::State& state) {
    app::App app = app::App::headless();
    // The emitter gets an empty texture handle below, so this benchmark loads no image and the
    // temporary directory merely serves as a root.
    app.add_plugin(assets::AssetsPlugin{std::filesystem::temp_directory_path(), 1});
    app.insert_resource(particles::ParticleOptions{});
    app.add_message<particles::Burst>();
    add_particle_chain(app);
    // The particles turn to this camera. It looks at TARGET, where the cloud is spawned.
    app.world().spawn(camera::PlayerCamera{}, camera::look_from(EYE, TARGET));
    app.world().spawn(cloud_emitter({}), ecs::Transform{TARGET});
    // Two frames run untimed, so that spawning the 600 particles is not part of the measured
    // frame.
    app.update(FRAME);
    app.update(FRAME);
    for (auto _ : state) app.update(FRAME);
    // The live particles are counted, not assumed: if fewer than 600 had come up, this text would
    // differ from the floor's.
    bench::work_ledger().record(cpu_goal, "ours", entity_work(app.world().query<const particles::Particle&>().count()));
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// What the floor's system needs for each entity: a velocity in units per second and a spin in
// radians per second.
struct Drifting {
    glm::vec3 velocity{0.0f};
    float spin = 0.0f;
};

// The floor's system: each entity moves, spins about its facing and takes its size.
void drift(ecs::Res<app::GameTime> time, ecs::Query<ecs::Transform&, const Drifting&> entities) {
    const auto dt = static_cast<float>(time->delta);
    for (auto [transform, drifting] : entities) {
        transform->translation += drifting.velocity * dt;
        // Multiplying on the right turns the entity about its own z axis; on the left it would
        // turn about its parent's. With a spin of 0.5 and a 60 Hz frame the step is about 0.008
        // radians.
        transform->rotation = transform->rotation * glm::angleAxis(drifting.spin * dt, glm::vec3(0.0f, 0.0f, 1.0f));
        // Written every frame though it never changes, as the counterpart of the particles' size;
        // 0.4 is also the size in cloud_emitter.
        transform->scale = glm::vec3(0.4f);
    }
}

void BM_TransformLoop(benchmark::State& state) {
    app::App app = app::App::headless();
    app.add_systems(app::Update, ecs::sys<drift>);
    // A grid of 30 by 20 without parents, so all of them are roots: entity 47 starts at x = 17 *
    // 0.1 = 1.7 and z = 0.1.
    for (std::uint32_t i = 0; i < COUNT; ++i)
        app.world().spawn(ecs::Transform{glm::vec3(float(i % 30) * 0.1f, 1.0f, float(i / 30) * 0.1f)},
                          Drifting{glm::vec3(0.0f, 0.01f, 0.0f), 0.5f}, ecs::Visibility::Inherited);
    app.update(FRAME);
    for (auto _ : state) app.update(FRAME);
    bench::work_ledger().record(cpu_goal, "floor", entity_work(app.world().query<const Drifting&>().count()));
}
BENCHMARK(BM_TransformLoop)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Takes its argument by value because it sorts it. With an even count it returns the upper of the
// two middle values, index 120 of 240; an empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Hides the particles themselves and not the emitter, so the particle systems go on running and
// only the drawing drops out.
void set_particles_shown(ecs::World& world, bool shown) {
    for (auto [visibility] : world.query<ecs::Visibility&, ecs::With<particles::Particle>>())
        ecs::set_if_neq(visibility, shown ? ecs::Visibility::Inherited : ecs::Visibility::Hidden);
}

std::size_t shown_particles(ecs::World& world) {
    std::size_t shown = 0;
    for (auto [visibility] : world.query<const ecs::Visibility&, ecs::With<particles::Particle>>()) shown += visibility != ecs::Visibility::Hidden;
    return shown;
}

// What a side's frames drew of the map: every frame's draws and triangles less the particle
// quads it showed (one draw and two triangles each), so both sides must come out the same.
struct MapDrawn {
    // Sets keep the distinct counts in ascending order, so a map drawn alike in every frame leaves
    // one number, and a frame that differed adds a second one to the text.
    std::set<std::uint64_t> draws, triangles;
    std::string text(std::size_t frames, std::size_t live) const {
        std::string out = std::to_string(frames) + " frames at 1280x720, " + std::to_string(live) + " particles simulated\nmap draws per frame:";
        for (const auto count : draws) out += " " + std::to_string(count);
        out += "\nmap triangles per frame:";
        for (const auto count : triangles) out += " " + std::to_string(count);
        return out;
    }
};

std::vector<double> time_frames(app::App& app, int frames, MapDrawn& drawn) {
    std::vector<double> out;
    // Counted once for the whole run of frames, so the visibility must not change until this
    // function returns.
    const std::uint64_t quads = shown_particles(app.world());
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        // The update includes the glFinish registered in time_drawing, so the clock stops only
        // when the GPU is done. The statistics are read after that, outside the timed span.
        app.update(FRAME);
        out.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        const auto& stats = app.world().resource<render::FrameStats>();
        // With 600 quads shown, 900 draws leave 300 for the map; with the quads hidden, nothing is
        // subtracted. A quad counted as shown but not drawn would lower this figure and set it
        // apart from the floor's.
        drawn.draws.insert(stats.draw_calls - quads);
        drawn.triangles.insert(stats.triangles - 2 * quads);
    }
    return out;
}

// The drawing goal; false when the arena or the particles did not come up.
bool time_drawing() {
    const std::filesystem::path data_dir = drawn::demo_export();
    app::App app;
    app.add_plugin(window::WindowPlugin{bench::bench_window("bench_particles")});
    app.add_plugin(assets::AssetsPlugin{data_dir});
    app.add_plugin(gltf::gltf_plugin);
    app.add_plugin(render::RenderPlugin{});
    // Each frame waits for the GPU, so frame times are the whole cost of the frame.
    window::add_frame_drawer(app, [](ecs::World&) { glFinish(); });
    ecs::World& world = app.world();
    world.insert_resource(particles::ParticleOptions{});
    app.add_message<particles::Burst>();
    add_particle_chain(app);
    const ecs::Entity map_root = drawn::add_arena(app, data_dir).map_root;
    // The asset server comes from AssetsPlugin, so this has to follow its registration. The cloud
    // sits at the point the arena's camera looks at, which keeps the quads in view.
    world.spawn(cloud_emitter(world.resource<assets::AssetServer>().load<assets::Image>("maps/arena/smoke.png")), ecs::Transform{TARGET});
    // Runs frames until the map's scene has been spawned, but gives up after 600, so that a map
    // that fails to load ends in the error below and not in an endless loop.
    for (int frame = 0; frame < 600 && !world.has<gltf::SceneSpawned>(map_root); ++frame) app.update(FRAME);
    // More untimed frames, so that what happens only in the first frames after loading stays out
    // of the medians.
    for (int frame = 0; frame < WARMUP; ++frame) app.update(FRAME);
    const std::size_t live = world.query<const particles::Particle&>().count();
    // Refuses to measure an incomplete scene, where cheap frames could meet the goal without the
    // work.
    if (!world.has<gltf::SceneSpawned>(map_root) || live != COUNT) {
        std::fprintf(stderr, "the arena or its %u particles did not come up (%zu particles)\n", COUNT, live);
        return false;
    }
    std::vector<double> shown, hidden;
    std::uint64_t shown_draws = 0, hidden_draws = 0;
    MapDrawn ours, floor;
    // Shown and hidden frames take turns in blocks, so a machine that slows down during the run
    // affects both sides and not just the later one.
    for (int round = 0; round < ROUNDS; ++round) {
        set_particles_shown(world, true);
        // One untimed frame after each switch takes the cost of the change itself, so the timed
        // frames show a steady state.
        app.update(FRAME);
        const auto with = time_frames(app, FRAMES_PER_ROUND, ours);
        shown.insert(shown.end(), with.begin(), with.end());
        shown_draws = world.resource<render::FrameStats>().draw_calls;
        set_particles_shown(world, false);
        app.update(FRAME);
        const auto without = time_frames(app, FRAMES_PER_ROUND, floor);
        hidden.insert(hidden.end(), without.begin(), without.end());
        hidden_draws = world.resource<render::FrameStats>().draw_calls;
    }
    // Counts hidden particles too, so both sides report the same number simulated.
    const std::size_t simulated = world.query<const particles::Particle&>().count();
    bench::work_ledger().record(draw_goal, "ours", ours.text(shown.size(), simulated));
    bench::work_ledger().record(draw_goal, "floor", floor.text(hidden.size(), simulated));
    // The casts fit %llu on every platform, as std::uint64_t is unsigned long on some and unsigned
    // long long on others.
    std::printf("draw calls with the quads %llu, without %llu\n", static_cast<unsigned long long>(shown_draws),
                static_cast<unsigned long long>(hidden_draws));
    // The times are in seconds, hence the factor 1e3. A limit of 1.25 lets the quads add a
    // quarter: over a hidden median of 8 ms, up to 10 ms passes.
    return bench::print_goal_line({.name = draw_goal,
                                   .unit = "ms",
                                   .ours = median(shown) * 1e3,
                                   .floor_name = "the same frames with the quads hidden",
                                   .floor = median(hidden) * 1e3,
                                   .target = bench::Target::RatioAtMost,
                                   .limit = 1.25});
}

}  // namespace

int main(int argc, char** argv) {
    bench::pin_rasteriser_threads();
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    const auto us = [&](const std::string& run) { return reporter.time(run, benchmark::kMicrosecond); };
    bool figures = bench::print_goal_line({.name = cpu_goal,
                                           .unit = "us",
                                           .ours = us("BM_ParticleFrame"),
                                           .floor_name = "a plain system updating 600 entities' transforms",
                                           .floor = us("BM_TransformLoop"),
                                           .target = bench::Target::RatioAtMost,
                                           .limit = 3.0});
    // Uses &= and not &&, so the drawing is measured and printed even when the CPU goal was
    // missed. It runs after the benchmarks, so its window and GPU work do not disturb their times.
    figures &= time_drawing();
    return bench::finish(reporter, figures);
}
