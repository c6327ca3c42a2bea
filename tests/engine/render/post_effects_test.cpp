// The post effects drawn offscreen at 64 x 64: each changes the picture as its values say, against
// the same frame drawn with HDR alone, and leaves alone what it should not touch.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/transform.hpp"
#include "engine/render/extract.hpp"
#include "engine/render/gpu_assets.hpp"
#include "gl_fixture.hpp"
#include "scene_helpers.hpp"

namespace quill::render::testing {
namespace {

constexpr glm::ivec2 SIZE{64, 64};

// A copy of the whole window, so one draw can be probed at many points and compared with a later
// one. Coordinates are not checked, so callers must stay within 0 to 63.
struct Picture {
    std::vector<unsigned char> rgba;  // rows bottom to top
    Rgb at(int x, int y) const {
        // Four bytes a pixel, row after row: (42, 32) starts at (32 * 64 + 42) * 4 = 8360.
        const auto i = static_cast<std::size_t>((y * SIZE.x + x) * 4);
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // Pixels neither black nor white in any channel: what softening makes of a black-white edge.
    int in_between() const {
        int count = 0;
        for (int y = 0; y < SIZE.y; ++y)
            for (int x = 0; x < SIZE.x; ++x) {
                const Rgb p = at(x, y);
                // Red stands in for all three channels, as the scenes counted this way are white
                // on black. The margins of 30 at both ends keep near black and near white out of
                // the count.
                if (p.r > 30 && p.r < 225) ++count;
            }
        return count;
    }
};

// Undoes the sRGB encoding of a stored byte, so that tests can compare light in linear terms. Byte
// 124, for example, is 0.486 encoded and comes back as about 0.2.
float linear_of(int byte) {
    const float c = static_cast<float>(byte) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The colour reaches the target without lighting, so expected pixels follow from it directly. It
// may exceed 1, which the HDR target can hold.
DrawItem unlit(const GpuMesh& mesh, glm::vec3 color, glm::mat4 model = glm::mat4(1.0f)) {
    DrawItem item = draw_of(mesh, model);
    item.material.unlit = true;
    item.material.base_color = glm::vec4(color, 1.0f);
    return item;
}

// From 3 units away with a 60 degree field of view, the half height seen at z 0 is 3 * tan(30) =
// 1.73 units, so one unit there covers about 18.5 pixels. HDR is on from the start, so a frame
// with an effect differs from its plain twin by that effect alone.
ViewData hdr_camera() {
    ViewData view = camera_at({0, 0, 3}, {0, 0, 0});
    view.target.size = SIZE;
    view.post.hdr = true;
    return view;
}

class PostEffectsTest : public GlTest {
protected:
    // Draws and reads back at once, since the next draw writes to the same window. The renderer
    // lives on between calls, so effects that look at the previous frame depend on the order of
    // draws within a test.
    Picture draw(const FrameData& frame) {
        draw_frame(renderer(), frame, SIZE, window.framebuffer.id());
        Picture picture;
        picture.rgba.resize(static_cast<std::size_t>(SIZE.x * SIZE.y * 4));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, window.framebuffer.id());
        glReadPixels(0, 0, SIZE.x, SIZE.y, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
        return picture;
    }

    WindowStandIn window = make_window_stand_in(SIZE);
};

// The scale applies first, about the mesh's own origin, so it does not stretch the offset.
glm::mat4 at(glm::vec3 place, float scale = 1.0f) {
    return glm::scale(glm::translate(glm::mat4(1.0f), place), glm::vec3(scale));
}

TEST_F(PostEffectsTest, BloomLiftsAPixelAFewPixelsFromAnEmissivePatch) {
    const GpuMesh patch = wall_quad(0.2f).upload();
    FrameData frame;
    frame.views.push_back(hdr_camera());
    // At eight times white the patch has plenty of light to spread, while its own pixels still
    // clip to 255 in both pictures.
    frame.draws.push_back(unlit(patch, glm::vec3(8.0f)));
    const Picture plain = draw(frame);
    Bloom bloom;
    bloom.intensity = 0.3f;
    frame.views[0].post.bloom = bloom;
    const Picture bloomed = draw(frame);
    // The patch spans about x 28..36; x 42 is six pixels past its edge.
    EXPECT_EQ(plain.at(42, 32).r, 0);
    EXPECT_GT(bloomed.at(42, 32).r, 20);
    EXPECT_GT(bloomed.at(42, 32).r, bloomed.at(56, 32).r);  // falling off with distance
    EXPECT_EQ(bloomed.at(32, 32).r, 255);
}

TEST_F(PostEffectsTest, ExposurePlusOneDoublesAMidValue) {
    const GpuMesh wall = wall_quad(5.0f).upload();
    FrameData frame;
    frame.views.push_back(hdr_camera());
    frame.draws.push_back(unlit(wall, glm::vec3(0.2f)));
    // Default grading is switched on for the baseline too, so the two draws differ in exposure
    // only.
    frame.views[0].post.grading = ColorGrading{};
    const float neutral = linear_of(draw(frame).at(32, 32).r);
    EXPECT_NEAR(neutral, 0.2f, 0.01f);
    frame.views[0].post.grading->exposure = 1.0f;
    // Exposure counts in stops: 1 means a factor of 2 to the power 1. Dividing by the measured
    // baseline, not by 0.2, keeps its rounding to a byte out of the expected ratio, and the
    // tolerance covers what rounding remains.
    EXPECT_NEAR(linear_of(draw(frame).at(32, 32).r) / neutral, 2.0f, 0.06f);
}

struct GradingCase {
    const char* name;
    std::function<void(ColorGrading&)> set;
    glm::vec3 expected;  // linear, of a (0.4, 0.2, 0.1) wall
};

TEST_F(PostEffectsTest, TheGradingSectionsApplyToEveryLuminance) {
    const GpuMesh wall = wall_quad(5.0f).upload();
    // Shadows, midtones and highlights get the same change, so the expected result does not depend
    // on which section a pixel's luminance falls into.
    const auto all_sections = [](ColorGrading& g, auto&& change) {
        for (ColorGradingSection* s : {&g.shadows, &g.midtones, &g.highlights}) change(*s);
    };
    // Saturation 0 leaves the luminance in every channel: 0.085 + 0.143 + 0.007 = 0.235. Gain
    // multiplies, and gamma 2 raises to the power 1/2, hence the square roots.
    const GradingCase cases[] = {
        {"neutral", [](ColorGrading&) {}, {0.4f, 0.2f, 0.1f}},
        {"saturation 0", [&](ColorGrading& g) { all_sections(g, [](ColorGradingSection& s) { s.saturation = 0.0f; }); },
         glm::vec3(0.4f * 0.2126f + 0.2f * 0.7152f + 0.1f * 0.0722f)},
        {"gain 2", [&](ColorGrading& g) { all_sections(g, [](ColorGradingSection& s) { s.gain = 2.0f; }); }, {0.8f, 0.4f, 0.2f}},
        {"gamma 2", [&](ColorGrading& g) { all_sections(g, [](ColorGradingSection& s) { s.gamma = 2.0f; }); },
         {std::sqrt(0.4f), std::sqrt(0.2f), std::sqrt(0.1f)}},
    };
    for (const GradingCase& c : cases) {
        FrameData frame;
        frame.views.push_back(hdr_camera());
        frame.draws.push_back(unlit(wall, {0.4f, 0.2f, 0.1f}));
        // Each case starts from fresh grading, so no change carries over to the next.
        ColorGrading grading;
        c.set(grading);
        frame.views[0].post.grading = grading;
        const Rgb p = draw(frame).at(32, 32);
        EXPECT_NEAR(linear_of(p.r), c.expected.r, 0.02f) << c.name;
        EXPECT_NEAR(linear_of(p.g), c.expected.g, 0.02f) << c.name;
        EXPECT_NEAR(linear_of(p.b), c.expected.b, 0.02f) << c.name;
    }
}

// A thin white vertical line three eighths of the frame right of the centre.
FrameData line_frame(const GpuMesh& line) {
    FrameData frame;
    frame.views.push_back(hdr_camera());
    // The line lands 1.3 * 18.5 = 24 pixels right of the centre, near column 56, and is 0.06 units
    // or about one pixel wide.
    frame.draws.push_back(unlit(line, glm::vec3(1.0f), glm::scale(at({1.3f, 0, 0}), glm::vec3(0.03f, 1.0f, 1.0f))));
    return frame;
}

// The comparison is strict, so the leftmost of equal columns wins and a black row gives 0.
int brightest_column(const Picture& picture, int y) {
    int best = 0;
    for (int x = 1; x < SIZE.x; ++x)
        if (picture.at(x, y).r + picture.at(x, y).g > picture.at(best, y).r + picture.at(best, y).g) best = x;
    return best;
}

TEST_F(PostEffectsTest, AberrationFringesAWhiteLine) {
    const GpuMesh line = wall_quad(1.0f).upload();
    FrameData frame = line_frame(line);
    const Picture plain = draw(frame);
    frame.views[0].post.aberration = ChromaticAberration{0.1f, 8};
    const Picture fringed = draw(frame);
    auto coloured = [](const Picture& p) {
        int count = 0;
        // White, grey and black have equal red and blue, so only a pixel whose channels were
        // pulled apart counts.
        for (int x = 0; x < SIZE.x; ++x) count += std::abs(p.at(x, 32).r - p.at(x, 32).b) > 20 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(coloured(plain), 0);
    EXPECT_GE(coloured(fringed), 2);
}

TEST_F(PostEffectsTest, LensDistortionMovesAnOffCentreFeature) {
    const GpuMesh line = wall_quad(1.0f).upload();
    FrameData frame = line_frame(line);
    const int plain = brightest_column(draw(frame), 32);
    LensDistortion lens;
    lens.intensity = 0.5f;
    frame.views[0].post.lens = lens;
    const int barrel = brightest_column(draw(frame), 32);
    // Checks that the line was found where it was drawn; a black row would give column 0 and make
    // the next comparison meaningless.
    EXPECT_GT(plain, 50);
    EXPECT_LE(barrel, plain - 3);  // drawn nearer the centre
}

// A white square turned by 20 degrees over black: stair-stepped edges.
FrameData slanted_edge_frame(const GpuMesh& square) {
    FrameData frame;
    frame.views.push_back(hdr_camera());
    // 0.35 radians is about 20 degrees, so no edge runs along the pixel grid.
    frame.draws.push_back(unlit(square, glm::vec3(1.0f), glm::rotate(glm::mat4(1.0f), 0.35f, glm::vec3(0, 0, 1))));
    return frame;
}

struct AntiAliasingCase {
    const char* name;
    std::function<void(ViewPost&)> turn_on;
    // How many frames to draw before judging: TAA blends over time and needs several, while the
    // others finish within one.
    int frames;
};

TEST_F(PostEffectsTest, EachAntiAliasingModeSoftensAHardEdge) {
    const GpuMesh square = wall_quad(0.8f).upload();
    const AntiAliasingCase cases[] = {
        {"msaa", [](ViewPost& p) { p.msaa = 4; }, 1},
        {"fxaa", [](ViewPost& p) { p.fxaa = Fxaa{}; }, 1},
        {"smaa", [](ViewPost& p) { p.smaa = Smaa{}; }, 1},
        {"taa", [](ViewPost& p) { p.taa = TemporalAntiAliasing{}; }, 8},
    };
    FrameData frame = slanted_edge_frame(square);
    const int hard = draw(frame).in_between();
    // With no grey pixels in the baseline, all those counted below come from the mode under test.
    EXPECT_EQ(hard, 0);
    for (const AntiAliasingCase& c : cases) {
        // A new frame for each case keeps the modes from adding up.
        FrameData smoothed = slanted_edge_frame(square);
        c.turn_on(smoothed.views[0].post);
        Picture picture;
        for (int i = 0; i < c.frames; ++i) {
            picture = draw(smoothed);
            // A reset discards the history. It starts out true, so it must be cleared after the
            // first frame, or all eight would start over and nothing would accumulate.
            if (smoothed.views[0].post.taa) smoothed.views[0].post.taa->reset = false;
        }
        // The square's outline is about 4 * 30 = 120 pixels long, so 40 asks for softening along a
        // good part of it.
        EXPECT_GT(picture.in_between(), 40) << c.name;
        EXPECT_EQ(picture.at(32, 32).r, 255) << c.name;  // inside stays white
        EXPECT_EQ(picture.at(2, 2).r, 0) << c.name;      // far outside stays black
    }
}

TEST_F(PostEffectsTest, AmbientOcclusionDarkensAnInsideCorner) {
    const GpuMesh floor = floor_quad(3.0f).upload();
    const GpuMesh wall = wall_quad(3.0f).upload();
    FrameData frame;
    ViewData view = camera_at({0, 1.2f, 1.5f}, {0, 0, -1});
    view.target.size = SIZE;
    view.post.hdr = true;
    frame.views.push_back(view);
    frame.draws.push_back(unlit(floor, glm::vec3(0.5f)));
    frame.draws.push_back(unlit(wall, glm::vec3(0.5f), at({0, 0, -1})));
    // Projects as the renderer does, then maps -1..1 to 0..64. Rows count from the bottom, as in
    // Picture, so no flip is needed.
    auto pixel_of = [&](glm::vec3 world) {
        const glm::vec4 clip = view.projection * view.view * glm::vec4(world, 1.0f);
        return glm::ivec2((glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(SIZE));
    };
    // One point lies on the floor 5 cm from the wall, the other 1.2 units from it, where the wall
    // should no longer darken anything.
    const glm::ivec2 corner = pixel_of({0, 0, -0.95f});
    const glm::ivec2 open_floor = pixel_of({0, 0, 0.2f});
    // Picture does not check its range, so a point outside the view has to stop the test here.
    for (const glm::ivec2 p : {corner, open_floor}) ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < SIZE.x && p.y < SIZE.y);
    const Picture plain = draw(frame);
    frame.views[0].post.ambient_occlusion = AmbientOcclusion{AoQuality::High, 0.25f};
    const Picture occluded = draw(frame);
    EXPECT_LT(occluded.at(corner.x, corner.y).r, plain.at(corner.x, corner.y).r - 15);
    EXPECT_NEAR(occluded.at(open_floor.x, open_floor.y).r, plain.at(open_floor.x, open_floor.y).r, 4);
}

TEST_F(PostEffectsTest, MotionBlurSmearsAMovingQuad) {
    const GpuMesh square = wall_quad(0.5f).upload();
    auto frame_at = [&](float x, bool blurred) {
        FrameData frame;
        frame.views.push_back(hdr_camera());
        if (blurred) frame.views[0].post.motion_blur = MotionBlur{};
        DrawItem item = unlit(square, glm::vec3(1.0f), at({x, 0, 0}));
        // A fixed entity id lets the renderer recognise the quad from one frame to the next and
        // work out its motion.
        item.entity = 7;
        frame.draws.push_back(item);
        return frame;
    };
    draw(frame_at(-0.4f, false));
    const Picture sharp = draw(frame_at(0.4f, false));
    // Puts the quad back on the left, so that the next draw sees the same move of 0.8 units, about
    // 15 pixels, as the sharp pair did.
    draw(frame_at(-0.4f, true));
    const Picture smeared = draw(frame_at(0.4f, true));
    EXPECT_EQ(sharp.in_between(), 0);
    EXPECT_GT(smeared.in_between(), 40);
    // A quad standing still is not blurred.
    draw(frame_at(0.4f, true));
    // The previous draw had the quad in this same place, so there is no motion left to blur.
    EXPECT_EQ(draw(frame_at(0.4f, true)).in_between(), 0);
}

TEST_F(PostEffectsTest, UniformOnlyChangesBuildNothingAndKeepTheTargets) {
    const GpuMesh line = wall_quad(1.0f).upload();
    FrameData frame = line_frame(line);
    frame.views[0].post.aberration = ChromaticAberration{0.02f, 8};
    frame.views[0].post.grading = ColorGrading{};
    frame.views[0].post.bloom = Bloom{};
    // The first draw builds the programs and targets that the loop then expects to find unchanged.
    draw(frame);
    const GLuint transient = renderer().transients.at(0).color.id();
    // Zero is among the values on purpose: an effect turned down to nothing stays set, and must
    // not cause a rebuild either.
    for (const float intensity : {0.04f, 0.06f, 0.0f}) {
        frame.views[0].post.aberration->intensity = intensity;
        frame.views[0].post.grading->exposure = intensity;
        frame.views[0].post.grading->midtones.saturation = 1.0f + intensity;
        draw(frame);
        EXPECT_EQ(renderer().stats.programs_built, 0u);
        EXPECT_EQ(renderer().transients.at(0).color.id(), transient);
    }
}

TEST_F(PostEffectsTest, AViewWithoutEffectsDrawsAsBefore) {
    const GpuMesh square = wall_quad(0.8f).upload();
    FrameData frame = slanted_edge_frame(square);
    // Drops the HDR flag that slanted_edge_frame set, leaving tone mapping as the sole reason for
    // an intermediate target.
    frame.views[0].post = ViewPost{};
    frame.views[0].tonemapping = Tonemapping::Reinhard;  // through the plain encode
    draw(frame);
    EXPECT_EQ(renderer().stats.passes, 2u);  // views, encode
}

TEST(ExtractPost, NoPostEffectsKeepsACameraFreeOfEveryEffect) {
    app::App app = app::App::headless();
    const ecs::Entity plain = app.world().spawn(Camera{}, ecs::GlobalTransform{}, Hdr{}, Bloom{}, Fxaa{}, Msaa{4});
    app.world().spawn(Camera{1, ClearMode::Color, std::nullopt, true, {}}, ecs::GlobalTransform{}, Hdr{}, Bloom{}, Fxaa{}, Msaa{4}, NoPostEffects{});
    // Only the first camera gets TAA; order 1 places the other camera second among the views.
    app.world().insert(plain, TemporalAntiAliasing{});
    const GpuAssets gpu;
    const FrameData frame = extract_frame(app.world(), gpu, SIZE);
    ASSERT_EQ(frame.views.size(), 2u);
    const ViewPost& on = frame.views[0].post;
    EXPECT_TRUE(on.hdr && on.bloom && on.fxaa && on.taa);
    EXPECT_EQ(on.msaa, 4u);
    const ViewPost& off = frame.views[1].post;
    EXPECT_FALSE(off.hdr || off.scene_effects() || off.final_effects());
    // One sample per pixel means multisampling is off.
    EXPECT_EQ(off.msaa, 1u);
    // The history reset is read once.
    EXPECT_TRUE(on.taa->reset);
    // Extraction hands the flag to the view and clears it on the component, so a second extraction
    // would keep the history.
    EXPECT_FALSE(app.world().get<TemporalAntiAliasing>(plain)->reset);
}

}  // namespace
}  // namespace quill::render::testing
