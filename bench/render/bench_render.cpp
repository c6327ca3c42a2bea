// The frame-time harness: the demo arena at 1280 x 720, with its sky, lightmaps and fog, for 300
// frames from a fixed camera, beside two floors drawing the same triangles at the same size: a
// bare program of ours doing the same shading (one draw per material kind), and a bare one-light
// Lambert program. The three take turns in rounds; every game frame must draw as many triangles
// as each floor, and build no shader program once the map is in. A last table weighs the parts
// of the shading by leaving each out of the same-shading floor.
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
#include "engine/render/extract.hpp"
#include "engine/render/gpu_images.hpp"
#include "engine/render/render.hpp"
#include "engine/render/shader_sources.hpp"
#include "engine/window/window.hpp"
#include "lambert_floor.hpp"
#include "post_frames.hpp"
#include "shading_floor.hpp"
#include "support/bench_window.hpp"
#include "support/goal_line.hpp"
#include "support/rasteriser.hpp"
#include "support/work_ledger.hpp"
#include "tests/support/drawn_arena.hpp"
#include "player/camera.hpp"
#include "player/camera_entities.hpp"
#include "world/lighting.hpp"
#include "world/map.hpp"

namespace {

using namespace quill;
using Clock = std::chrono::steady_clock;

constexpr int WIDTH = bench::WINDOW_WIDTH, HEIGHT = bench::WINDOW_HEIGHT, WARMUP = 60, ROUNDS = 5, FRAMES_PER_ROUND = 60;
// Five rounds of 60 frames give 300 samples a side. The table of shading parts and the post
// measurements use half a round, 30 frames, at a time.
constexpr int FRAMES = ROUNDS * FRAMES_PER_ROUND;
// The work ledger and the printed goal line both use this name, and the records of the two sides
// meet under it, so use the constant and never a second copy of the text.
constexpr const char* goal_name = "arena frame at 1280x720, median";
constexpr const char* shading_goal_name = "arena frame at 1280x720 against the same shading, median";
// Only the Lambert floor's matrix is built from these; the game's own camera comes from add_arena.
// The two have to agree, or the floor would draw a different view from the one it is compared
// with.
const glm::vec3 EYE = drawn::ARENA_EYE, TARGET = drawn::ARENA_TARGET;

// All in seconds; the printing code multiplies by 1e3 to get milliseconds.
struct Figures {
    double mean = 0, median = 0, p95 = 0;
};

// Takes its samples by value because it sorts them, which leaves the caller's vector in frame
// order. Needs at least one sample. With 300 samples the median is the element at index 150, the
// upper of the two middle ones, and p95 is the one at 300 * 95 / 100 = 285.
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

// Linux reports ru_maxrss in kilobytes, hence the division by 1024. The figure is a high-water
// mark of the whole process, so memory already given back still counts, and what it covers depends
// on when it is called.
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
        // The visibility component is optional in the query: an entity without one counts as
        // visible.
        if (visibility && !visibility->visible) continue;
        const assets::Mesh* mesh = meshes.get(mesh3d.handle);
        // Positions and normals are read with the same index below, so a mesh that is not loaded,
        // or lacks one normal per position, is left out whole.
        if (!mesh || mesh->normals.size() != mesh->positions.size()) continue;
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale: a
        // scale of (2, 1, 1) multiplies the normal by (0.5, 1, 1). The result is not unit length,
        // which is fine because the fragment shader normalises it.
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(global.matrix)));
        // Indices are expanded into a flat list, so a vertex shared by four triangles is stored
        // four times. The floor can then draw everything with one unindexed call.
        for (const std::uint32_t i : assets::triangle_indices(*mesh)) {
            out.positions.push_back(glm::vec3(global.matrix * glm::vec4(mesh->positions[i], 1.0f)));
            out.normals.push_back(normal_matrix * mesh->normals[i]);
        }
    }
    return out;
}

// Filled by time_game_frames, which appends, so one object can gather several rounds. All times
// are in seconds.
struct GameTimes {
    std::vector<double> frames, ours, submit;
    std::set<std::uint64_t> triangles;  // every count a timed frame drew
    std::set<std::uint32_t> draws;
    std::uint32_t programs_built = 0;
};

// schedules_done has to be a reference: the frame-end hook in main writes it during app.update,
// and a copy would still hold the time from before the call.
void time_game_frames(app::App& app, const Clock::time_point& schedules_done, int frames, GameTimes& out) {
    const ecs::World& world = app.world();
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = Clock::now();
        app.update(1.0 / 60.0);
        const auto end = Clock::now();
        const auto& stats = world.resource<render::FrameStats>();
        out.frames.push_back(std::chrono::duration<double>(end - start).count());
        // CPU time outside the driver: from the start of the update to the end of the schedules,
        // plus the extraction that follows. Submission is kept apart in submit, and the wait for
        // the GPU shows only in frames.
        out.ours.push_back(std::chrono::duration<double>(schedules_done - start).count() + stats.extract_seconds);
        out.submit.push_back(stats.submit_seconds);
        // Sets drop repeats, so a steady scene leaves a single count here, and one frame that drew
        // something else adds a second.
        out.triangles.insert(stats.triangles);
        out.draws.insert(stats.draw_calls);
        out.programs_built += stats.programs_built;
    }
}

// This text is what the ledger holds for each side, so two sides match only with the same number
// of frames and the same triangle counts. A single game frame with a different count adds a number
// to the line and makes it differ from the floor's.
std::string frame_work(std::size_t frames, const std::set<std::uint64_t>& triangles) {
    std::string text = std::to_string(frames) + " frames at " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) + "\ntriangles per frame:";
    for (const std::uint64_t count : triangles) text += " " + std::to_string(count);
    return text;
}

// The CPU copy of every mesh the renderer has on the GPU.
bench::CpuMeshes cpu_meshes(ecs::World& world, const render::GpuAssets& gpu) {
    bench::CpuMeshes out;
    const auto& meshes = world.resource<assets::Assets<assets::Mesh>>();
    // Only meshes found on both sides enter the map. Entities that share a mesh write the same
    // pair again, which changes nothing.
    for (auto [mesh3d] : world.query<const assets::Mesh3d&>())
        if (const render::GpuMesh* on_gpu = render::find_mesh(gpu, mesh3d.handle.id().value))
            if (const assets::Mesh* mesh = meshes.get(mesh3d.handle)) out[on_gpu] = mesh;
    return out;
}

// The parts of the shading the cost table leaves out, one at a time.
struct ShadingPart {
    const char* name;
    bench::FloorOptions options;
};
// The rows overlap and must not be added up: the lightmap row turns off the texture and its
// bicubic filter together, while the row after it turns off the filter alone.
const ShadingPart SHADING_PARTS[] = {
    {"shadow tap", {.features_off = render::shaders::SHADOW}},
    {"probe volume", {.features_off = render::shaders::VOLUME}},
    {"lightmap (bicubic to none)", {.features_off = render::shaders::LIGHTMAP_TEXTURE | render::shaders::LIGHTMAP_BICUBIC}},
    {"bicubic lightmap filter", {.features_off = render::shaders::LIGHTMAP_BICUBIC}},
    {"fog", {.features_off = render::shaders::FOG | render::shaders::FOG_GLOW}},
    {"base colour texture", {.features_off = render::shaders::BASE_TEXTURE}},
    {"ambient term", {.features_off = render::shaders::AMBIENT}},
    {"local lights", {.local_lights = false}},
    {"sky", {.sky = false}},
};

// Each part's saving: the whole floor and the floor without it take turns in rounds.
void print_shading_parts(const render::FrameData& frame, const bench::CpuMeshes& meshes, const bench::ShadingFloor& whole) {
    std::printf("what the same-shading floor saves without each part (median ms, alternating rounds):\n");
    for (const ShadingPart& part : SHADING_PARTS) {
        // Built from the same extracted frame and meshes as the whole floor, so the part left out
        // is the only difference in what is asked for.
        const bench::ShadingFloor without = bench::make_shading_floor(frame, meshes, part.options);
        std::vector<double> with_times, without_times;
        // Five rounds of 30 frames give 150 samples for each of the two.
        for (int round = 0; round < ROUNDS; ++round) {
            const auto a = bench::time_shading_frames(whole, WIDTH, HEIGHT, FRAMES_PER_ROUND / 2);
            const auto b = bench::time_shading_frames(without, WIDTH, HEIGHT, FRAMES_PER_ROUND / 2);
            with_times.insert(with_times.end(), a.begin(), a.end());
            without_times.insert(without_times.end(), b.begin(), b.end());
        }
        // The saving is the difference of two medians, so noise can make it slightly negative for
        // a part that costs next to nothing. Medians of 4.00 and 3.50 ms print as 0.50 ms of 4.00,
        // 12.5 %.
        const double with_ms = summarise(with_times).median * 1e3, without_ms = summarise(without_times).median * 1e3;
        std::printf("  %-28s %6.2f ms of %6.2f (%4.1f %%)\n", part.name, with_ms - without_ms, with_ms,
                    100.0 * (with_ms - without_ms) / with_ms);
    }
}

}  // namespace

int main() {
    bench::pin_rasteriser_threads();
    const std::filesystem::path data_dir = drawn::demo_export();
    app::App app;
    // The first frame-end hook: the schedules of the frame are done.
    Clock::time_point schedules_done;
    // The lambda writes a local of main, which time_game_frames reads back once each update
    // returns.
    app.add_frame_end([&schedules_done](ecs::World&) { schedules_done = Clock::now(); });
    app.add_plugin(window::WindowPlugin{bench::bench_window("bench_render")});
    app.add_plugin(assets::AssetsPlugin{data_dir});
    app.add_plugin(gltf::gltf_plugin);
    app.add_plugin(render::RenderPlugin{});
    // Each frame waits for the GPU, so frame times are the whole cost of the frame.
    window::add_frame_drawer(app, [](ecs::World&) { glFinish(); });

    ecs::World& world = app.world();
    // The map root is polled below for the end of loading; the camera is needed later, when the
    // post measurements put effects on it and take them off.
    const auto [map_root, camera] = drawn::add_arena(app, data_dir);

    std::uint32_t programs_at_load = 0;
    // Used for loading and for warm-up alike, so programs built in either phase count as built at
    // load and not against the timed frames.
    auto load_frame = [&] {
        app.update(1.0 / 60.0);
        programs_at_load += world.resource<render::FrameStats>().programs_built;
    };
    // Loading goes on across frames, so the app has to be updated while waiting. The limit of 600
    // updates ends the run when the map never spawns.
    for (int frame = 0; frame < 600 && !world.has<gltf::SceneSpawned>(map_root); ++frame) load_frame();
    // The loop above ends either because the scene spawned or because the limit ran out; only this
    // second test tells which.
    if (!world.has<gltf::SceneSpawned>(map_root)) {
        std::fprintf(stderr, "the arena did not load from %s\n", data_dir.c_str());
        return 1;
    }
    // Textures, lightmaps and shaders settle; every program the map needs is built by then.
    for (int frame = 0; frame < WARMUP; ++frame) load_frame();

    // Has to follow the loading loop: the triangles are copied once, so meshes that arrive later
    // would be missing from the floor.
    const bench::WorldTriangles triangles = world_triangles(world);
    const float aspect = static_cast<float>(WIDTH) / static_cast<float>(HEIGHT);
    // The inverse of the camera's placement is the view matrix. With the projection on its left, a
    // world position goes to view space first and then to clip space.
    const glm::mat4 view_projection = render::projection_matrix(camera::world_projection(80.0f), aspect) *
                                      glm::inverse(camera::look_from(EYE, TARGET).matrix());
    const bench::LambertFloor floor_program = bench::make_lambert_floor(triangles, view_projection);
    // The times are thrown away; this only warms the floor up with as many frames as the game had.
    bench::time_lambert_frames(floor_program, WIDTH, HEIGHT, WARMUP);
    // The handle is kept in a local until main ends because the mesh map below is keyed by
    // pointers to meshes that these GPU assets own.
    const auto gpu = world.resource<render::SharedGpuAssets>().gpu.lock();
    // One extracted frame is enough for the shading floor, since the camera stays fixed. It is
    // taken after warm-up, when the textures and lightmaps are in.
    const render::FrameData frame = render::extract_frame(world, *gpu, glm::ivec2(WIDTH, HEIGHT));
    const bench::CpuMeshes meshes = cpu_meshes(world, *gpu);
    const bench::ShadingFloor shading_floor = bench::make_shading_floor(frame, meshes);
    bench::time_shading_frames(shading_floor, WIDTH, HEIGHT, WARMUP);

    // The sides take turns in rounds, so that all see the same load on the machine. A last block
    // per round times the clear and present alone, the cost every side shares.
    GameTimes game_times;
    std::vector<double> floor_times, shading_times, clear_times;
    for (int round = 0; round < ROUNDS; ++round) {
        // Appends to the same game_times each round, so its sets and its program count cover all
        // 300 timed frames.
        time_game_frames(app, schedules_done, FRAMES_PER_ROUND, game_times);
        const auto shaded = bench::time_shading_frames(shading_floor, WIDTH, HEIGHT, FRAMES_PER_ROUND);
        shading_times.insert(shading_times.end(), shaded.begin(), shaded.end());
        const auto times = bench::time_lambert_frames(floor_program, WIDTH, HEIGHT, FRAMES_PER_ROUND);
        floor_times.insert(floor_times.end(), times.begin(), times.end());
        const auto bare = bench::time_window_frames(WIDTH, HEIGHT, FRAMES_PER_ROUND, [] {});
        clear_times.insert(clear_times.end(), bare.begin(), bare.end());
    }
    // A copy, taken before the parts table and the post measurements run more frames. Its pass
    // count is the baseline that print_post_figures compares the effects-off frames with, so a
    // reference read later would compare the wrong frame.
    const render::FrameStats stats = world.resource<render::FrameStats>();
    const Figures game = summarise(game_times.frames);
    const Figures cpu = summarise(game_times.ours);
    const Figures floor = summarise(floor_times);
    const Figures shading = summarise(shading_times);
    // Positions are stored three to a triangle: 3000 of them make 1000 triangles.
    const std::size_t floor_triangles = triangles.positions.size() / 3;
    // The game's work is recorded under both goals, each time beside the floor of that goal,
    // because the ledger compares sides within one goal.
    bench::work_ledger().record(goal_name, "ours", frame_work(game_times.frames.size(), game_times.triangles));
    bench::work_ledger().record(goal_name, "floor", frame_work(floor_times.size(), {floor_triangles}));
    bench::work_ledger().record(shading_goal_name, "ours", frame_work(game_times.frames.size(), game_times.triangles));
    bench::work_ledger().record(shading_goal_name, "floor", frame_work(shading_times.size(), {shading_floor.triangles}));
    // Read before the parts table and the post measurements allocate buffers and targets of their
    // own, which would otherwise raise the peak.
    const double rss = peak_rss_mb();

    // Both sides: the same window, clear, glFinish and present, the same frame counts.
    std::printf("arena %dx%d, %d frames a side in %d alternating rounds after %d warm-up, fixed camera, window present included\n",
                WIDTH, HEIGHT, FRAMES, ROUNDS, WARMUP);
    std::printf("window stores %s (the floor stores the same way)\n", bench::window_stores_srgb() ? "sRGB" : "linear");
    // The limit is on the ratio of the medians: with a floor of 5.00 ms the game may take up to
    // 6.00 ms.
    const bool shading_figures = bench::print_goal_line({.name = shading_goal_name,
                                                         .unit = "ms",
                                                         .ours = game.median * 1e3,
                                                         .floor_name = "bare program of the same shading, a draw per material kind",
                                                         .floor = shading.median * 1e3,
                                                         .target = bench::Target::RatioAtMost,
                                                         .limit = 1.2});
    // The wider ratio allows for shading the Lambert program does not do: a floor of 2.00 ms
    // allows 9.00 ms.
    const bool figures = bench::print_goal_line({.name = goal_name,
                                                 .unit = "ms",
                                                 .ours = game.median * 1e3,
                                                 .floor_name = "bare one-light Lambert program",
                                                 .floor = floor.median * 1e3,
                                                 .target = bench::Target::RatioAtMost,
                                                 .limit = 4.5});
    print_times("game frame", game);
    print_times("floor (shading)", shading);
    print_times("floor (Lambert)", floor);
    print_times("clear + present", summarise(clear_times));
    std::printf("  CPU outside driver game mean %6.2f ms   p95 %6.2f ms (schedules + extraction)   floor 0 (no CPU work)\n",
                cpu.mean * 1e3, cpu.p95 * 1e3);
    std::printf("  GL submission      game mean %6.2f ms\n", summarise(game_times.submit).mean * 1e3);
    // The game's number comes from the last frame of the timed rounds. The floor's is counted from
    // its lists, with one more draw when it has a sky.
    std::printf("  draw calls         game %u   same-shading floor %zu   Lambert floor 1\n", stats.draw_calls,
                shading_floor.opaque.size() + shading_floor.transparent.size() + (shading_floor.sky ? 1 : 0));
    std::printf("same-shading floor's draws:\n%s", bench::floor_variants(shading_floor).c_str());
    std::printf("goal no shader program built once the map is in: %u built while loading, %u in the %d timed frames: %s\n",
                programs_at_load, game_times.programs_built, FRAMES, game_times.programs_built == 0 ? "met" : "NOT met");
    std::printf("goal peak resident below 400 MB (no floor; the Lambert program's buffers included): %.1f MB: %s\n", rss,
                rss < 400.0 ? "met" : "NOT met");
    print_shading_parts(frame, meshes, shading_floor);
    // The callback lets measure_post time the real game frames without knowing about the schedule
    // hook. Each call starts with an empty GameTimes, so blocks with effects and blocks without
    // are never mixed.
    const bench::PostFigures post = bench::measure_post(app, camera, WIDTH, HEIGHT, ROUNDS, FRAMES_PER_ROUND / 2, [&](int frames) {
        GameTimes times;
        time_game_frames(app, schedules_done, frames, times);
        // Scene draws join the triangle counts here, so the two sides match only if the effects
        // leave the scene's own drawing unchanged.
        std::string work = frame_work(times.frames.size(), times.triangles) + "\nscene draws per frame:";
        for (const std::uint32_t count : times.draws) work += " " + std::to_string(count);
        return bench::FrameRun{summarise(times.frames).median, work};
    });
    const bool post_figures = bench::print_post_figures(post, stats.passes);
    // The exit status is 0 only when both sides of every goal recorded the same work, the frame
    // and post goals were met and no timed frame built a program.
    return bench::work_ledger().all_same() && figures && shading_figures && post_figures && game_times.programs_built == 0 ? 0 : 1;
}
