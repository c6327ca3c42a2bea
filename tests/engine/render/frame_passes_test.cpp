/*
 * Checks the pass lists that plan_frame builds from a FrameData, without a GL context: views go
 * in, and the tests compare the kinds, order, reads and writes of the passes that come out. The
 * question of whether an output can be drawn directly, which would need GL, is answered by the
 * srgb_window callback. Passes are linked by the PassTarget one writes and a later one reads, and
 * needed_passes drops those whose result goes nowhere.
 */
#include <gtest/gtest.h>

#include "engine/render/frame_passes.hpp"

namespace quill::render {
namespace {

using Kind = PassTarget::Kind;

constexpr glm::ivec2 WINDOW{320, 180};

// Leaves target.image at its default, which is what makes the planner treat the view as drawing to
// the window.
ViewData window_view(Tonemapping tonemapping = Tonemapping::None) {
    ViewData view;
    view.tonemapping = tonemapping;
    view.target.size = WINDOW;
    return view;
}

ViewData image_view(std::uint64_t image, glm::ivec2 size) {
    ViewData view;
    view.target.image = image;
    // An invented texture name, distinct per image. Planning makes no GL call with it, so no such
    // texture has to exist.
    view.target.texture = static_cast<GLuint>(image + 100);
    view.target.size = size;
    return view;
}

// As GL would answer for a window that stores sRGB with depth: direct unless a view tonemaps;
// images never (their framebuffer has no depth).
bool srgb_window(const FrameOutput& output, const ViewData& first) {
    return output.target.kind == Kind::Window && first.tonemapping == Tonemapping::None;
}

std::vector<PassTarget> only(Kind kind, std::uint64_t key) { return {PassTarget{kind, key}}; }

std::vector<PassKind> kinds(const FramePlan& plan) {
    std::vector<PassKind> out;
    for (const Pass& pass : plan.passes) out.push_back(pass.kind);
    return out;
}

TEST(FramePasses, AFrameWithNothingToPostProcessDrawsStraightIntoTheWindow) {
    FrameData frame;
    frame.views = {window_view(), window_view()};  // the world and the view model over it
    const FramePlan plan = plan_frame(frame, WINDOW, false, srgb_window);
    ASSERT_EQ(plan.passes.size(), 1u);
    EXPECT_EQ(plan.passes[0].kind, PassKind::Views);
    EXPECT_EQ(plan.passes[0].writes, only(Kind::Window, 0));
    EXPECT_TRUE(plan.transient_sizes.empty());
    // Indices into frame.views: both views share one output and one Views pass.
    EXPECT_EQ(plan.outputs[0].views, (std::vector<std::size_t>{0, 1}));
}

TEST(FramePasses, ATonemappedViewDrawsIntoATransientThatIsEncoded) {
    FrameData frame;
    frame.views = {window_view(Tonemapping::AcesFitted)};
    // The tonemapper makes srgb_window answer false, so the view cannot go directly to the window
    // and needs a transient and an Encode pass.
    const FramePlan plan = plan_frame(frame, WINDOW, true, srgb_window);
    EXPECT_EQ(kinds(plan), (std::vector<PassKind>{PassKind::Shadow, PassKind::Views, PassKind::Encode}));
    // This read keeps the Shadow pass in the plan; without a reader it would be dropped.
    EXPECT_EQ(plan.passes[1].reads, only(Kind::ShadowMap, 0));
    EXPECT_EQ(plan.passes[1].writes, only(Kind::Transient, 0));
    EXPECT_EQ(plan.passes[2].reads, only(Kind::Transient, 0));
    EXPECT_EQ(plan.transient_sizes, (std::vector<glm::ivec2>{WINDOW}));
}

TEST(FramePasses, ImagesComeFirstAndOutputsOfOneSizeShareAPooledTarget) {
    FrameData frame;
    // The window is listed first but planned last, so images are finished before the window's
    // views run.
    frame.views = {window_view(), image_view(7, {64, 64}), image_view(8, {64, 64}), image_view(9, {32, 32})};
    const FramePlan plan = plan_frame(frame, WINDOW, false, srgb_window);
    EXPECT_EQ(kinds(plan), (std::vector<PassKind>{PassKind::Views, PassKind::Encode, PassKind::Views, PassKind::Encode,
                                                  PassKind::Views, PassKind::Encode, PassKind::Views}));
    EXPECT_EQ(plan.passes[1].writes, only(Kind::Image, 7));
    EXPECT_EQ(plan.passes.back().writes, only(Kind::Window, 0));
    // The second 64 x 64 image reuses the first one's target; the 32 x 32 one needs its own.
    EXPECT_EQ(plan.transient_slots, (std::vector<std::size_t>{0, 0, 1}));
}

TEST(FramePasses, NothingToDrawRunsNoPassNotEvenTheShadow) {
    FrameData frame;
    // Shadows are requested, but without views there is no output and nothing to read the shadow
    // map.
    const FramePlan plan = plan_frame(frame, WINDOW, true, srgb_window);
    EXPECT_TRUE(plan.passes.empty());
}

TEST(FramePasses, APassWhoseResultNothingReadsIsDropped) {
    // A transient that no pass in the list reads. The shadow map is unread too, so just the window
    // pass remains: its target counts as a result in itself.
    const PassTarget lonely{Kind::Transient, 3};
    std::vector<Pass> passes{Pass{PassKind::Shadow, 0, {}, {PassTarget{Kind::ShadowMap, 0}}},
                             Pass{PassKind::Views, 0, {}, {lonely}},
                             Pass{PassKind::Views, 0, {}, {PassTarget{Kind::Window, 0}}}};
    const auto kept = needed_passes(passes);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].writes, only(Kind::Window, 0));
}

TEST(FramePasses, EffectsOffAddNoPass) {
    FrameData frame;
    frame.views = {window_view(), window_view()};
    // One sample means no multisampling, so neither a transient nor a Resolve pass is called for.
    frame.views[0].post.msaa = 1;  // as a camera with NoPostEffects or no effect at all extracts
    EXPECT_EQ(kinds(plan_frame(frame, WINDOW, false, srgb_window)), (std::vector<PassKind>{PassKind::Views}));
}

TEST(FramePasses, TheArenaSetIsOneViewsPassAndTheBloomChainBeforeTheFusedEncodeAndFxaa) {
    FrameData frame;
    frame.views = {window_view()};
    ViewPost& post = frame.views[0].post;
    // Forces a transient even though srgb_window would allow drawing directly to the window.
    post.hdr = true;
    post.bloom = Bloom{};
    post.grading = ColorGrading{};
    post.fxaa = Fxaa{};
    const FramePlan plan = plan_frame(frame, WINDOW, false, srgb_window);
    EXPECT_EQ(kinds(plan), (std::vector<PassKind>{PassKind::Views, PassKind::Bloom, PassKind::Encode, PassKind::Fxaa}));
    const PassTarget encoded{Kind::Post, post_key(0, PostSlot::Encoded)};
    // Encode reads the scene and the bloom result together, and grading is done within it, which
    // is why no grading pass appears in the list.
    EXPECT_EQ(plan.passes[2].reads, (std::vector<PassTarget>{{Kind::Transient, 0}, {Kind::Post, post_key(0, PostSlot::Bloom)}}));
    // Fxaa works on the encoded picture, so Encode writes to an intermediate target and leaves the
    // window to Fxaa.
    EXPECT_EQ(plan.passes[2].writes, std::vector<PassTarget>{encoded});
    EXPECT_EQ(plan.passes[3].writes, only(Kind::Window, 0));
}

// The world camera's effects run over its own picture before the view model draws over it; the
// final effects are the last camera's.
TEST(FramePasses, SceneEffectsFollowTheirViewAndFinalEffectsTheLastView) {
    FrameData frame;
    frame.views = {window_view(), window_view()};
    frame.views[0].post.ambient_occlusion = AmbientOcclusion{};
    frame.views[0].post.taa = TemporalAntiAliasing{};
    frame.views[1].post.smaa = Smaa{};
    const FramePlan plan = plan_frame(frame, WINDOW, false, srgb_window);
    EXPECT_EQ(kinds(plan), (std::vector<PassKind>{PassKind::Views, PassKind::Prepass, PassKind::AmbientOcclusion, PassKind::Taa,
                                                  PassKind::Views, PassKind::Encode, PassKind::SmaaEdges, PassKind::SmaaWeights,
                                                  PassKind::SmaaBlend}));
    // first and count give the range of views a pass draws. The first view's effects split the
    // range: pass 0 draws view 0 and pass 4 draws view 1, where a frame without effects has one
    // pass for both.
    EXPECT_EQ(plan.passes[0].count, 1u);
    EXPECT_EQ(plan.passes[4].first, 1u);
    EXPECT_EQ(plan.passes[4].count, 1u);
}

TEST(FramePasses, AMultisampledOutputResolvesBeforeItsEffectsAndTakesASlotOfItsOwn) {
    FrameData frame;
    // Both outputs have the same size, so only the sample count can keep them from sharing a
    // target.
    frame.views = {window_view(), image_view(7, WINDOW)};
    frame.views[0].post.msaa = 4;
    frame.views[0].post.motion_blur = MotionBlur{};
    frame.views[1].post.hdr = true;
    const FramePlan plan = plan_frame(frame, WINDOW, false, srgb_window);
    EXPECT_EQ(kinds(plan), (std::vector<PassKind>{PassKind::Views, PassKind::Encode, PassKind::Views, PassKind::Resolve,
                                                  PassKind::Prepass, PassKind::MotionBlur, PassKind::Encode}));
    // Outputs are numbered in plan order, images first: entry 0 is the image with 1 sample, entry
    // 1 the window with 4. Differing samples give them slots 0 and 1.
    EXPECT_EQ(plan.transient_samples, (std::vector<std::uint32_t>{1, 4}));
    EXPECT_EQ(plan.transient_slots, (std::vector<std::size_t>{0, 1}));
}

}  // namespace
}  // namespace quill::render
