// The frame-time harness: the demo arena at 1280 x 720 for 300 frames from a fixed camera, beside
// the floor of a bare one-light Lambert program drawing the same triangles at the same size; the
// two take turns in rounds, and every game frame must draw as many triangles as the floor's.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/render/render.hpp"
#include "engine/window/window.hpp"
#include "lambert_floor.hpp"
#include "support/goal_line.hpp"
#include "support/work_ledger.hpp"
#include "player/camera.hpp"
#include "player/camera_entities.hpp"
#include "world/lighting.hpp"
#include "world/map.hpp"

namespace {

using namespace quill;
using Clock = std::chrono::steady_clock;

constexpr int WIDTH = 1280, HEIGHT = 720, WARMUP = 60, ROUNDS = 5, FRAMES_PER_ROUND = 60;
constexpr int FRAMES = ROUNDS * FRAMES_PER_ROUND;
constexpr const char* goal_name = "arena frame at 1280x720, median";
const glm::vec3 EYE{0.0f, 6.0f, 14.0f}, TARGET{0.0f, 1.0f, 0.0f};

struct Figures {
    double mean = 0, median = 0, p95 = 0;
};

Figures summarise(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    Figures f;
    f.mean = std::accumulate(seconds.begin(), seconds.end(), 0.0) / static_cast<double>(seconds.size());
    f.median = seconds[seconds.size() / 2];
    f.p95 = seconds[std::min(seconds.size() - 1, seconds.size() * 95 / 100)];
    return f;
}

void print_times(const char* label, const Figures& f) {
    std::printf("  %-18s mean %7.2f ms   median %7.2f ms   p95 %7.2f ms\n", label, f.mean * 1e3, f.median * 1e3, f.p95 * 1e3);
}

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Every drawn triangle of the world in world space, for the floor program.
bench::WorldTriangles world_triangles(ecs::World& world) {
    bench::WorldTriangles out;
    const auto& meshes = world.resource<assets::Assets<assets::Mesh>>();
    for (auto [mesh3d, global, visibility] : world.query<const assets::Mesh3d&, const ecs::GlobalTransform&, const ecs::InheritedVisibility*>()) {
        if (visibility && !visibility->visible) continue;
        const assets::Mesh* mesh = meshes.get(mesh3d.handle);
        if (!mesh || mesh->normals.size() != mesh->positions.size()) continue;
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(global.matrix)));
        for (const std::uint32_t i : assets::triangle_indices(*mesh)) {
            out.positions.push_back(glm::vec3(global.matrix * glm::vec4(mesh->positions[i], 1.0f)));
            out.normals.push_back(normal_matrix * mesh->normals[i]);
        }
    }
    return out;
}

struct GameTimes {
    std::vector<double> frames, ours, submit;
    std::set<std::uint64_t> triangles;  // every count a timed frame drew
};

void time_game_frames(app::App& app, const Clock::time_point& schedules_done, int frames, GameTimes& out) {
    const ecs::World& world = app.world();
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = Clock::now();
        app.update(1.0 / 60.0);
        const auto end = Clock::now();
        const auto& stats = world.resource<render::FrameStats>();
        out.frames.push_back(std::chrono::duration<double>(end - start).count());
        out.ours.push_back(std::chrono::duration<double>(schedules_done - start).count() + stats.extract_seconds);
        out.submit.push_back(stats.submit_seconds);
        out.triangles.insert(stats.triangles);
    }
}

std::string frame_work(std::size_t frames, const std::set<std::uint64_t>& triangles) {
    std::string text = std::to_string(frames) + " frames at " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) + "\ntriangles per frame:";
    for (const std::uint64_t count : triangles) text += " " + std::to_string(count);
    return text;
}

}  // namespace

int main() {
    const std::filesystem::path data_dir = std::filesystem::path(QUILL_BINARY_DIR) / "demo-export";
    app::App app;
    // The first frame-end hook: the schedules of the frame are done.
    Clock::time_point schedules_done;
    app.add_frame_end([&schedules_done](ecs::World&) { schedules_done = Clock::now(); });
    window::WindowSettings settings;
    settings.title = "bench_render";
    settings.width = WIDTH;
    settings.height = HEIGHT;
    settings.vsync = false;
    app.add_plugin(window::WindowPlugin{settings});
    app.add_plugin(assets::AssetsPlugin{data_dir});
    app.add_plugin(gltf::gltf_plugin);
    app.add_plugin(render::RenderPlugin{});
    // Each frame waits for the GPU, so frame times are the whole cost of the frame.
    window::add_frame_drawer(app, [](ecs::World&) { glFinish(); });

    ecs::World& world = app.world();
    world.insert_resource(launch::LaunchOptions{});
    world.insert_resource(paths::DataDir{data_dir});
    world.insert_resource(scene::CurrentMap{"arena"});
    world.insert_resource(map::read_map_info(data_dir, "arena").value_or(map::MapInfo{}));
    const auto map_file = world.resource<assets::AssetServer>().load<gltf::Gltf>("maps/arena/map.gltf");
    const ecs::Entity map_root = world.spawn(gltf::SceneRoot{map_file, 0}, ecs::Transform{}, ecs::Visibility::Inherited);
    world.spawn(render::Camera{}, camera::world_projection(80.0f), camera::look_from(EYE, TARGET), ecs::Visibility::Inherited);
    ecs::Schedule lighting_setup("lighting");
    lighting_setup.add(ecs::group(ecs::sys<lighting::setup_map_lights>, ecs::sys<lighting::setup_map_fog>));
    lighting_setup.run(world);

    for (int frame = 0; frame < 600 && !world.has<gltf::SceneSpawned>(map_root); ++frame) app.update(1.0 / 60.0);
    if (!world.has<gltf::SceneSpawned>(map_root)) {
        std::fprintf(stderr, "the arena did not load from %s\n", data_dir.c_str());
        return 1;
    }
    for (int frame = 0; frame < WARMUP; ++frame) app.update(1.0 / 60.0);  // textures and shaders settle

    const bench::WorldTriangles triangles = world_triangles(world);
    const float aspect = static_cast<float>(WIDTH) / static_cast<float>(HEIGHT);
    const glm::mat4 view_projection = render::projection_matrix(camera::world_projection(80.0f), aspect) *
                                      glm::inverse(camera::look_from(EYE, TARGET).matrix());
    const bench::LambertFloor floor_program = bench::make_lambert_floor(triangles, view_projection);
    bench::time_lambert_frames(floor_program, WIDTH, HEIGHT, WARMUP);

    // The two sides take turns in rounds, so that both see the same load on the machine.
    // A third block per round times the clear and present alone, the cost both sides share.
    GameTimes game_times;
    std::vector<double> floor_times, clear_times;
    for (int round = 0; round < ROUNDS; ++round) {
        time_game_frames(app, schedules_done, FRAMES_PER_ROUND, game_times);
        const auto times = bench::time_lambert_frames(floor_program, WIDTH, HEIGHT, FRAMES_PER_ROUND);
        floor_times.insert(floor_times.end(), times.begin(), times.end());
        const auto bare = bench::time_window_frames(WIDTH, HEIGHT, FRAMES_PER_ROUND, [] {});
        clear_times.insert(clear_times.end(), bare.begin(), bare.end());
    }
    const render::FrameStats stats = world.resource<render::FrameStats>();
    const Figures game = summarise(game_times.frames);
    const Figures cpu = summarise(game_times.ours);
    const Figures floor = summarise(floor_times);
    const std::size_t floor_triangles = triangles.positions.size() / 3;
    bench::work_ledger().record(goal_name, "ours", frame_work(game_times.frames.size(), game_times.triangles));
    bench::work_ledger().record(goal_name, "floor", frame_work(floor_times.size(), {floor_triangles}));
    const double rss = peak_rss_mb();

    // Both sides: the same window, clear, glFinish and present, the same frame counts.
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("arena %dx%d, %d frames a side in %d alternating rounds after %d warm-up, fixed camera, window present included\n",
                WIDTH, HEIGHT, FRAMES, ROUNDS, WARMUP);
    std::printf("LP_NUM_THREADS %s, window stores %s (the floor stores the same way)\n", threads ? threads : "unset",
                bench::window_stores_srgb() ? "sRGB" : "linear");
    const bool figures = bench::print_goal_line({.name = goal_name,
                                                 .unit = "ms",
                                                 .ours = game.median * 1e3,
                                                 .floor_name = "bare one-light Lambert program",
                                                 .floor = floor.median * 1e3,
                                                 .target = bench::Target::RatioAtMost,
                                                 .limit = 1.5});
    print_times("game frame", game);
    print_times("floor (Lambert)", floor);
    print_times("clear + present", summarise(clear_times));
    std::printf("  CPU outside driver game mean %6.2f ms   p95 %6.2f ms (schedules + extraction)   floor 0 (no CPU work)\n",
                cpu.mean * 1e3, cpu.p95 * 1e3);
    std::printf("  GL submission      game mean %6.2f ms\n", summarise(game_times.submit).mean * 1e3);
    std::printf("  draw calls         game %u   floor 1\n", stats.draw_calls);
    std::printf("goal peak resident below 400 MB (no floor; the Lambert program's buffers included): %.1f MB: %s\n", rss,
                rss < 400.0 ? "met" : "NOT met");
    return bench::work_ledger().all_same() && figures ? 0 : 1;
}
