// The glyph shader: its CPU mirror on a table of inputs, and the GPU held to the mirror by probing
// one glyph column drawn at texel scale.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/material.hpp"
#include "engine/render/gpu_assets.hpp"
#include "engine/ui/ui_gl.hpp"
#include "ngui/glyph_material.hpp"
#include "screen_app.hpp"
#include "shell/engine.hpp"

namespace ngui {
namespace {

// The alpha that makes a linear blend of white over the grey GLYPH_BG look like a gamma-space mix
// at coverage a. The mix a + (1 - a) * GLYPH_BG is raised to 2.2, then background + alpha * (1 -
// background) = mix is solved for alpha. Coverage 0 stays 0 and 1 stays 1; between them the result
// is lower than a.
float gamma_mix_coverage(float a) {
    const float background = std::pow(GLYPH_BG, 2.2f);
    return (std::pow(a + (1.0f - a) * GLYPH_BG, 2.2f) - background) / (1.0f - background);
}

// One input of the fragment function with the alpha it must return. The colour it returns is
// tested separately below.
struct FragmentCase {
    const char* name;
    glm::vec4 sample;
    glm::vec4 color;
    float alpha;
};

class GlyphFragment : public ::testing::TestWithParam<FragmentCase> {};

// Coverage is the sample's alpha times the tint's, so a half-covered white texel and a full one
// tinted to half must give the same result. A dark tint keeps its plain coverage.
TEST_P(GlyphFragment, CorrectsTheFilteredCoverage) {
    const FragmentCase& c = GetParam();
    EXPECT_NEAR(glyph_fragment(c.sample, c.color).a, c.alpha, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GlyphFragment,
    ::testing::Values(FragmentCase{"TransparentTexel", {1, 1, 1, 0}, {1, 1, 1, 1}, 0.0f},
                      FragmentCase{"TransparentTint", {1, 1, 1, 1}, {1, 1, 1, 0}, 0.0f},
                      FragmentCase{"FullCoverage", {1, 1, 1, 1}, {0.8f, 0.3f, 0.6f, 1}, 1.0f},
                      FragmentCase{"DarkKeepsItsCoverage", {1, 1, 1, 0.5f}, {0.1f, 0.1f, 0.1f, 1}, 0.5f},
                      FragmentCase{"WhiteAtHalf", {1, 1, 1, 0.5f}, {1, 1, 1, 1}, gamma_mix_coverage(0.5f)},
                      FragmentCase{"WhiteTintedHalf", {1, 1, 1, 1}, {1, 1, 1, 0.5f}, gamma_mix_coverage(0.5f)},
                      FragmentCase{"WhiteAtAQuarter", {1, 1, 1, 0.25f}, {1, 1, 1, 1}, gamma_mix_coverage(0.25f)}),
    [](const auto& test) { return std::string(test.param.name); });

// A literal number, since the table's expectations come from a helper that uses the same GLYPH_BG
// and would move along with it.
TEST(GlyphFragmentCoverage, WhiteAtHalfCoverageIsAboutAQuarter) {
    EXPECT_NEAR(glyph_fragment({1, 1, 1, 0.5f}, glm::vec4(1.0f)).a, 0.227f, 1e-3f);
}

TEST(GlyphFragmentColour, TheTintedGammaColourComesOutLinear) {
    // A linear sample of 0.5 is gamma 0.5^(1/2.2); tinted by 0.5 and raised to 2.2 again.
    const glm::vec4 out = glyph_fragment({0.5f, 1.0f, 0.0f, 1.0f}, {0.5f, 1.0f, 1.0f, 1.0f});
    // (0.5^(1/2.2) * 0.5)^2.2 is 0.5 * 0.5^2.2, about 0.109. The other two channels pin the ends,
    // where 1 and 0 must come through unchanged.
    EXPECT_NEAR(out.r, 0.5f * std::pow(0.5f, 2.2f), 1e-5f);
    EXPECT_NEAR(out.g, 1.0f, 1e-5f);
    EXPECT_NEAR(out.b, 0.0f, 1e-5f);
}

// ---- On the GPU ------------------------------------------------------------------------------

constexpr int TOLERANCE = 2;
// One alpha per row of the glyph, from nothing to full, so a single column probes the whole
// correction curve.
constexpr std::uint8_t COLUMN[8] = {0, 32, 64, 96, 128, 160, 224, 255};
constexpr float CLEAR = 0.2f;  // sRGB grey under the glyphs

// A 4 x 8 page whose column x = 1 is white with the alphas of COLUMN; the glyph is that column.
FontDef column_font() {
    // The page size and the glyph's cell must agree with column_page: the cell starts at x 1, y 0
    // and is 1 wide and 8 high. The last value is the advance of 2, which leaves one empty pixel
    // between neighbouring glyphs.
    FontDef font;
    font.size = 8.0f;
    font.page = glm::vec2(4.0f, 8.0f);
    font.glyphs["73"] = {1, 0, 1, 8, 0, 0, 2};  // "I"
    return font;
}

// Everything outside the column is transparent black. If glyphs were drawn off the pixel grid,
// linear filtering would mix these texels in and the probed values would drop.
assets::Image column_page() {
    assets::Image page;
    page.width = 4;
    page.height = 8;
    page.data.assign(4 * 8 * 4, 0);
    for (int y = 0; y < 8; ++y) {
        // Four bytes per texel and four texels per row: row 2 starts its column texel at byte (2 *
        // 4 + 1) * 4 = 36.
        std::uint8_t* texel = page.data.data() + (y * 4 + 1) * 4;
        texel[0] = texel[1] = texel[2] = 255;
        texel[3] = COLUMN[y];
    }
    page.sampler = assets::SamplerDescriptor{.mag_filter = assets::FilterMode::Linear, .min_filter = assets::FilterMode::Linear};
    return page;
}

// The byte expected in the frame buffer: glyph and background are mixed in linear light and only
// the result is encoded to sRGB. With alpha 0 this is the clear grey itself, 0.2 * 255 = 51.
int blended_byte(float glyph_linear, float alpha) {
    const float under = assets::srgb_to_linear(CLEAR);
    return static_cast<int>(std::lround(assets::linear_to_srgb(glyph_linear * alpha + under * (1.0f - alpha)) * 255.0f));
}

class GlyphShader : public ui::testing::UiGlTest {};

TEST_F(GlyphShader, AGlyphColumnBlendsAsTheMirrorSaysAndNotAsPlainCoverage) {
    testing::ScreenApp app{{SIZE.x, SIZE.y}};
    NodeDef node = testing::widget("Label", 0, {0, 0, 20, 20});
    node.label.emplace();
    node.label->size = 8.0f;
    node.label->align = Align::Left;
    node.label->text = "IIII";
    NguiScreen screen;
    screen.nodes = {testing::root(), node};
    // The screen is put together by hand, so both entity lists need one slot per node, the root
    // included.
    screen.widget_entities.resize(2);
    screen.hit_entities.resize(2);
    screen.fonts["Column"] = {app.add_image(column_page()), column_font()};
    // The page has to be on the GPU before draw samples it.
    render::sync_images(gpu_, app.world().resource_mut<assets::Assets<assets::Image>>());
    app.add(std::move(screen));
    app.frame();  // the widget entity; its glyphs come with it
    draw(app.ui, glm::vec3(CLEAR));
    EXPECT_EQ(ui_renderer_->draw_calls, 1u) << "the glyphs of one page are one draw";
    // The box's left edge is pixel 22, its top 22; the line of 8 sits 6 below, glyphs 2 apart.
    for (int y = 0; y < 8; ++y) {
        // The mirror gets the same coverage as the shader does for this row, then goes through the
        // same blend, so a difference beyond the tolerance lies in the drawing.
        const float coverage = COLUMN[y] / 255.0f;
        const glm::vec4 out = glyph_fragment({1.0f, 1.0f, 1.0f, coverage}, glm::vec4(1.0f));
        const int expected = blended_byte(out.r, out.a);
        for (int glyph = 0; glyph < 4; ++glyph) {
            const auto seen = pixel(22 + 2 * glyph, 28 + y);
            EXPECT_NEAR(seen.r, expected, TOLERANCE) << "row " << y << " glyph " << glyph;
            EXPECT_NEAR(seen.g, expected, TOLERANCE) << "row " << y;
        }
        // Guards the test itself: in the middle rows plain coverage would give a clearly different
        // byte, so an uncorrected shader cannot pass. Near 0 and 255 the two curves meet, so those
        // rows are left out.
        if (COLUMN[y] > 0 && COLUMN[y] < 224) {
            EXPECT_GT(std::abs(expected - blended_byte(1.0f, coverage)), 4 * TOLERANCE) << "row " << y;
        }
    }
    // Pixel 23 lies between the glyphs at 22 and 24, so it must still be the clear grey.
    EXPECT_NEAR(pixel(23, 32).r, blended_byte(0.0f, 0.0f), TOLERANCE) << "between the glyphs";
}

}  // namespace
}  // namespace ngui
