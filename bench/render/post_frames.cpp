#include "post_frames.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/frame.hpp"
#include "engine/render/post_effects.hpp"
#include "engine/render/render.hpp"
#include "engine/render/renderer.hpp"
#include "support/goal_line.hpp"

namespace bench {
namespace {

using namespace quill;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The demo arena profile's grading: temperature 6, saturation 10, contrast 8.
render::ColorGrading arena_grading() {
    render::ColorGrading grading;
    grading.temperature = 0.06f;
    for (render::ColorGradingSection* section : {&grading.shadows, &grading.midtones, &grading.highlights}) {
        section->saturation = 1.1f;
        section->contrast = 1.08f;
    }
    return grading;
}

// What the arena's profile gives a single camera with FXAA chosen: HDR, bloom (intensity 2,
// diffusion 6), the grading, FXAA.
void insert_arena_effects(ecs::World& world, ecs::Entity camera) {
    render::Bloom bloom;
    bloom.intensity = 0.24f;
    bloom.high_pass_frequency = 0.6f;
    world.insert(camera, render::Hdr{});
    world.insert(camera, render::Msaa{1});
    world.insert(camera, bloom);
    world.insert(camera, arena_grading());
    world.insert(camera, render::Fxaa{});
}

void remove_arena_effects(ecs::World& world, ecs::Entity camera) {
    world.remove<render::Hdr>(camera);
    world.remove<render::Msaa>(camera);
    world.remove<render::Bloom>(camera);
    world.remove<render::ColorGrading>(camera);
    world.remove<render::Fxaa>(camera);
}

// A frame without draws: the views pass only clears, so the frame is its post passes.
render::FrameData empty_frame(int width, int height, const render::ViewPost& post) {
    render::FrameData frame;
    render::ViewData view;
    view.target.size = {width, height};
    view.post = post;
    frame.views.push_back(view);
    return frame;
}

double time_frames(render::Renderer& renderer, const render::FrameData& frame, int frames) {
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        render::draw_frame(renderer, frame, frame.views[0].target.size, 0);
        glFinish();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return median(times);
}

}  // namespace

PostFigures measure_post(app::App& app, ecs::Entity camera, int width, int height, int rounds, int frames_per_round,
                         const std::function<double(int)>& timed_frames) {
    PostFigures figures;
    ecs::World& world = app.world();
    std::vector<double> with_effects, effects_off;
    // One frame of each first, so that the programs and targets exist before the timing.
    insert_arena_effects(world, camera);
    timed_frames(2);
    remove_arena_effects(world, camera);
    timed_frames(2);
    for (int round = 0; round < rounds; ++round) {
        insert_arena_effects(world, camera);
        app.update(1.0 / 60.0);
        with_effects.push_back(timed_frames(frames_per_round));
        figures.passes_with = world.resource<render::FrameStats>().passes;
        remove_arena_effects(world, camera);
        app.update(1.0 / 60.0);
        effects_off.push_back(timed_frames(frames_per_round));
        figures.passes_off = world.resource<render::FrameStats>().passes;
    }
    figures.with_effects = median(with_effects) * 1e3;
    figures.effects_off = median(effects_off) * 1e3;

    auto renderer = render::create_renderer();
    if (!renderer) return figures;
    render::ViewPost plain;
    plain.hdr = true;
    render::ViewPost fused = plain;
    fused.aberration = render::ChromaticAberration{0.0075f, 8};  // the arena's 0.15
    fused.lens = render::LensDistortion{-0.06f};                // the menu's -12
    fused.grading = arena_grading();
    const render::FrameData plain_frame = empty_frame(width, height, plain);
    const render::FrameData fused_frame = empty_frame(width, height, fused);
    const render::FrameData clear_frame = empty_frame(width, height, render::ViewPost{});
    for (const auto* frame : {&plain_frame, &fused_frame, &clear_frame}) time_frames(**renderer, *frame, 2);
    std::vector<double> plain_times, fused_times, clear_times;
    for (int round = 0; round < rounds; ++round) {
        plain_times.push_back(time_frames(**renderer, plain_frame, frames_per_round));
        fused_times.push_back(time_frames(**renderer, fused_frame, frames_per_round));
        clear_times.push_back(time_frames(**renderer, clear_frame, frames_per_round));
    }
    figures.plain_encode = median(plain_times) * 1e3;
    figures.fused = median(fused_times) * 1e3;
    figures.clear_only = median(clear_times) * 1e3;
    return figures;
}

bool print_post_figures(const PostFigures& f, unsigned passes_before) {
    std::printf("post stack (arena set: HDR, bloom, colour grading, FXAA on the camera):\n");
    const bool arena = print_goal_line({.name = "arena frame at 1280x720 with the arena's effects, median",
                                        .unit = "ms",
                                        .ours = f.with_effects,
                                        .floor_name = "the same frame with every effect off",
                                        .floor = f.effects_off,
                                        .target = Target::RatioAtMost,
                                        .limit = 2.0});
    // The views pass clears the transient in both frames; its cost (the frame with nothing to
    // post-process) is taken off each side, leaving the passes themselves.
    const bool fused = print_goal_line({.name = "fused final pass (aberration, lens, grading, encode) at 1280x720, median",
                                        .unit = "ms",
                                        .ours = f.fused - f.clear_only,
                                        .floor_name = "plain copy-and-encode pass of the same size",
                                        .floor = f.plain_encode - f.clear_only,
                                        .target = Target::RatioAtMost,
                                        .limit = 1.3});
    std::printf("  frames of no draws: fused %.2f ms, plain encode %.2f ms, nothing to post-process %.2f ms\n", f.fused,
                f.plain_encode, f.clear_only);
    std::printf("  passes per frame: with the effects %u, effects off %u, before any effect %u\n", f.passes_with, f.passes_off,
                passes_before);
    const bool no_extra = f.passes_off == passes_before;
    std::printf("goal effects off add no pass: %s\n", no_extra ? "met" : "NOT met");
    return arena && fused && no_extra;
}

}  // namespace bench
