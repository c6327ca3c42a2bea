/*
 * Measures what the post effects cost, in two comparisons. First the real game alternates between
 * frames with the arena's effects on the camera and frames without them. Then a separate renderer
 * draws frames with no scene, so that its fused final pass can be set against a bare program built
 * from the same shader source, defines and uniforms. Each block leaves a median and a text of the
 * work it did; the texts go to the work ledger, and the medians and pass counts are gathered into
 * one result that is printed and judged at the end.
 */
#include "post_frames.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <span>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/frame.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/post_effects.hpp"
#include "engine/render/post_pass_support.hpp"
#include "engine/render/render.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shader_sources.hpp"
#include "support/fragments.hpp"
#include "support/goal_line.hpp"
#include "support/work_ledger.hpp"

namespace bench {
namespace {

using namespace quill;
namespace gl = render::gl;
using Clock = std::chrono::steady_clock;

constexpr const char* effects_goal = "arena frame at 1280x720 with the arena's effects, median";
constexpr const char* fused_goal = "fused final pass (aberration, lens, grading, encode) at 1280x720, median";
// A colour the grading visibly changes, so that the pictures of the two sides tell their work apart.
constexpr glm::vec3 CLEAR{0.42f, 0.18f, 0.07f};

// Sorts its own copy. An even count gives the upper of the two middle values, and an empty list
// gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The demo arena profile's grading: temperature 6, saturation 10, contrast 8.
render::ColorGrading arena_grading() {
    render::ColorGrading grading;
    grading.temperature = 0.06f;
    // The same values go to all three tonal ranges, so the grading acts evenly from dark to
    // bright. The profile's figures are percentages on top of 1: saturation 10 becomes 1.1 and
    // contrast 8 becomes 1.08.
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

// Has to take off exactly the components insert_arena_effects puts on. One added there and
// forgotten here would stay on the camera and be timed as part of the effects-off side.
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
    view.clear_color = CLEAR;
    view.post = post;
    frame.views.push_back(view);
    return frame;
}

// FNV-1a over the window's pixels after a side's last frame.
std::string picture_of(int width, int height) {
    // Four bytes a pixel: 1280 x 720 needs 3,686,400 bytes.
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    // Reads the window's back buffer, which still holds the last frame because time_frames never
    // swaps. A present in between would leave its contents undefined.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::uint8_t byte : pixels) hash = (hash ^ byte) * 0x100000001b3ull;
    char text[96];
    std::snprintf(text, sizeof text, "picture fingerprint %016llx, first pixel %u %u %u", static_cast<unsigned long long>(hash),
                  pixels[0], pixels[1], pixels[2]);
    return text;
}

// Times frames of `draw`, each waited for; counts the fragments every frame wrote.
struct Timed {
    // In seconds; measure_post converts to milliseconds.
    double median = 0;
    std::string work;
};
Timed time_frames(int width, int height, int frames, const std::function<void()>& draw) {
    FragmentCount count;
    std::vector<double> times;
    std::set<std::uint64_t> fragments;
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        count.begin();
        draw();
        glFinish();
        // The time is taken before count.end(), so that fetching the count is not part of the
        // frame.
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        fragments.insert(count.end());
    }
    std::string work = std::to_string(frames) + " frames\nfragments written per frame:";
    for (const std::uint64_t written : fragments) work += " " + std::to_string(written);
    // The picture is read only after all frames are timed. With the fragment counts it shows
    // whether two sides did the same work: a skipped effect would change the fingerprint even
    // where the counts agree.
    return {median(times), work + "\n" + picture_of(width, height)};
}

// The bare program: the renderer's encode source and uniforms on a full-screen triangle, its
// input an HDR colour and depth target the frame clears, as the views pass clears the transient.
struct BareEncode {
    gl::Program program;
    gl::Texture color, depth;
    gl::Framebuffer framebuffer;
    gl::VertexArray empty;
};

BareEncode make_bare_encode(const render::FrameData& frame) {
    const render::ViewData& view = frame.views.front();
    const render::ViewPost& post = view.post;
    // Without grading the level is 0. It goes into the defines, so it helps choose which variant
    // of the encode shader is compiled.
    const int grading = post.grading ? render::grading_level(*post.grading) : 0;
    auto program = gl::make_program(render::shaders::post_vertex(render::shaders::PostShader::Encode),
                                    render::shaders::post_fragment(render::shaders::PostShader::Encode, render::encode_defines(view.tonemapping, post, grading)));
    if (!program) {
        std::fprintf(stderr, "bare encode program: %s\n", program.error().c_str());
        std::exit(1);
    }
    BareEncode bare;
    bare.program = std::move(*program);
    render::set_encode_uniforms(bare.program.id(), post);
    // The same size as the window, so the full-screen pass covers as many pixels as it has texels
    // to read.
    bare.color = gl::make_texture_2d(GL_RGBA16F, view.target.size.x, view.target.size.y);
    for (const GLenum name : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) glTextureParameteri(bare.color.id(), name, GL_LINEAR);
    for (const GLenum name : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) glTextureParameteri(bare.color.id(), name, GL_CLAMP_TO_EDGE);
    bare.depth = gl::make_texture_2d(GL_DEPTH_COMPONENT24, view.target.size.x, view.target.size.y);
    bare.framebuffer = gl::make_framebuffer();
    glNamedFramebufferTexture(bare.framebuffer.id(), GL_COLOR_ATTACHMENT0, bare.color.id(), 0);
    glNamedFramebufferTexture(bare.framebuffer.id(), GL_DEPTH_ATTACHMENT, bare.depth.id(), 0);
    // The core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes.
    bare.empty = gl::make_vertex_array();
    return bare;
}

void draw_bare_encode(const BareEncode& bare, glm::ivec2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, bare.framebuffer.id());
    glViewport(0, 0, size.x, size.y);
    // The previous call ended with depth writes off, and the depth clear below would then do
    // nothing.
    glDepthMask(GL_TRUE);
    const GLfloat color[4] = {CLEAR.r, CLEAR.g, CLEAR.b, 1.0f}, depth = 1.0f;
    glClearBufferfv(GL_COLOR, 0, color);
    glClearBufferfv(GL_DEPTH, 0, &depth);
    // From here the pass writes to the window and reads the texture just cleared. The viewport is
    // still right because both have the same size.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(bare.program.id());
    glBindTextureUnit(0, bare.color.id());
    glBindVertexArray(bare.empty.id());
    // Three vertices with no buffers behind them: the vertex shader has to make the corners of the
    // covering triangle by itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace

PostFigures measure_post(app::App& app, ecs::Entity camera, int width, int height, int rounds, int frames_per_round,
                         const std::function<FrameRun(int)>& timed_frames) {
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
        // One untimed update after each switch, so the change of components and the first frame
        // with the new set stay out of the figures.
        app.update(1.0 / 60.0);
        const FrameRun with = timed_frames(frames_per_round);
        // One median is kept per round and the median of those is reported, so a single disturbed
        // round out of five cannot move the result far.
        with_effects.push_back(with.median);
        work_ledger().record(effects_goal, "ours", with.work);
        // Read right after the block with effects, while the stats still describe such a frame.
        // The effects-off count is taken the same way below.
        figures.passes_with = world.resource<render::FrameStats>().passes;
        remove_arena_effects(world, camera);
        app.update(1.0 / 60.0);
        const FrameRun off = timed_frames(frames_per_round);
        effects_off.push_back(off.median);
        work_ledger().record(effects_goal, "floor", off.work);
        figures.passes_off = world.resource<render::FrameStats>().passes;
    }
    figures.with_effects = median(with_effects) * 1e3;
    figures.effects_off = median(effects_off) * 1e3;

    // A renderer of its own, so that prepared frames can be drawn without the app. If it cannot be
    // made, the figures gathered so far are returned and the fused ones keep their initial values.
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
    // Built from the very frame the renderer draws, so both sides get the same defines, uniforms
    // and target size.
    const BareEncode bare = make_bare_encode(fused_frame);
    const glm::ivec2 size{width, height};
    // The returned function refers to the frame and does not copy it, so pass only frames that
    // outlive it, as the two locals above do, and never a temporary.
    const auto ours = [&](const render::FrameData& frame) -> std::function<void()> {
        return [&renderer, &frame, size] { render::draw_frame(**renderer, frame, size, 0); };
    };
    const std::function<void()> floor = [&bare, size] { draw_bare_encode(bare, size); };
    // Two untimed frames of each kind first, so that work done on first use does not fall into
    // round one.
    for (const auto& draw : {ours(plain_frame), ours(fused_frame), floor}) time_frames(width, height, 2, draw);
    std::vector<double> plain_times, fused_times, bare_times;
    for (int round = 0; round < rounds; ++round) {
        const Timed a = time_frames(width, height, frames_per_round, ours(fused_frame));
        fused_times.push_back(a.median);
        work_ledger().record(fused_goal, "ours", a.work);
        const Timed b = time_frames(width, height, frames_per_round, floor);
        bare_times.push_back(b.median);
        work_ledger().record(fused_goal, "floor", b.work);
        // Not recorded in the ledger: the plain encode does less work on purpose and serves only
        // as a reference.
        plain_times.push_back(time_frames(width, height, frames_per_round, ours(plain_frame)).median);
    }
    figures.fused = median(fused_times) * 1e3;
    figures.bare_fused = median(bare_times) * 1e3;
    figures.plain_encode = median(plain_times) * 1e3;
    return figures;
}

// passes_before is the pass count of a game frame from before any effect was put on the camera.
bool print_post_figures(const PostFigures& f, unsigned passes_before) {
    std::printf("post stack (arena set: HDR, bloom, colour grading, FXAA on the camera):\n");
    // A ratio again: if the frame without effects takes 3.00 ms, the one with them may take 6.00
    // ms.
    const bool arena = print_goal_line({.name = effects_goal,
                                        .unit = "ms",
                                        .ours = f.with_effects,
                                        .floor_name = "the same frame with every effect off",
                                        .floor = f.effects_off,
                                        .target = Target::RatioAtMost,
                                        .limit = 2.0});
    // Both sides clear the HDR input and run one full-screen pass into the window.
    const bool fused = print_goal_line({.name = fused_goal,
                                        .unit = "ms",
                                        .ours = f.fused,
                                        .floor_name = "the same taps and grading in a bare program",
                                        .floor = f.bare_fused,
                                        .target = Target::RatioAtMost,
                                        .limit = 1.2});
    std::printf("  reference, not a floor: the plain encode of the same size %.2f ms (fused %.2fx of it)\n", f.plain_encode,
                f.fused / f.plain_encode);
    std::printf("  passes per frame: with the effects %u, effects off %u, before any effect %u\n", f.passes_with, f.passes_off,
                passes_before);
    // An exact match is asked for, so a pass that stays behind once the effects are removed fails
    // the goal, as would one that went missing.
    const bool no_extra = f.passes_off == passes_before;
    std::printf("goal effects off add no pass: %s\n", no_extra ? "met" : "NOT met");
    return arena && fused && no_extra;
}

}  // namespace bench
