/*
 * Checks how text is laid out, how fonts load and how sizes are rounded, then draws a glyph and
 * reads its pixels back. The layout tests need no GL: they ask a FontLibrary for an atlas and
 * compare glyph boxes with the metrics stored in it. The drawing test lays the same text out again
 * to learn where to probe the framebuffer.
 */
#include <limits>

#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"
#include "ui_gl.hpp"

namespace quill::ui {
namespace {

// The tests that use it need the font installed at exactly this path.
const std::filesystem::path SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(UiText, GlyphsFollowThePenAndNewlinesStartALine) {
    FontLibrary fonts;
    GlyphAtlas* atlas = fonts.atlas(SANS, 24);
    ASSERT_NE(atlas, nullptr);
    EXPECT_GT(atlas->line_height, 24 * 0.9f);
    const auto one = fonts.lay_out(*atlas, "H");
    const auto row = fonts.lay_out(*atlas, "HH");
    const auto lines = fonts.lay_out(*atlas, "H\nH");
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(row.size(), 2u);
    ASSERT_EQ(lines.size(), 2u);
    const float advance = atlas->glyphs.at(U'H').advance;
    EXPECT_GT(advance, 10);
    EXPECT_FLOAT_EQ(row[1].min.x - row[0].min.x, advance);
    EXPECT_FLOAT_EQ(lines[1].min.x, lines[0].min.x);
    EXPECT_FLOAT_EQ(lines[1].min.y - lines[0].min.y, atlas->line_height);
    // The capital's top sits below the node's top, its baseline at the ascender.
    EXPECT_GT(one[0].min.y, 0);
    EXPECT_FLOAT_EQ(one[0].max.y, atlas->ascender);
    // The box on screen is as large as the glyph's box in the atlas, so texels map one to one to
    // pixels.
    EXPECT_EQ(one[0].max - one[0].min, one[0].texel_max - one[0].texel_min);
    // A glyph is rasterised once: the second text reuses it.
    EXPECT_EQ(atlas->glyphs.size(), 1u);
}

TEST(UiText, AFontThatCannotBeReadIsReportedOnce) {
    support::TempFolder folder;
    const auto broken = folder.path() / "broken.ttf";
    support::write_text(broken, "not a font");
    FontLibrary fonts;
    support::LogCapture log;
    EXPECT_EQ(fonts.atlas(broken, 12), nullptr);
    // Another size of the same broken file adds no second report; with the missing file, three
    // failed calls give two log lines.
    EXPECT_EQ(fonts.atlas(broken, 14), nullptr);
    EXPECT_EQ(fonts.atlas(folder.path() / "missing.ttf", 12), nullptr);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u) << log.text();
    EXPECT_NE(lines[0].find("could not load font"), std::string::npos);
}

TEST(UiText, SizesAreWholePixelsWithinBounds) {
    FontLibrary fonts;
    // Equal pointers: 11.6 rounds to 12, and both calls share one atlas.
    EXPECT_EQ(fonts.atlas(SANS, 11.6f), fonts.atlas(SANS, 12));
    // Sizes are held to 1 to 4096, and NaN, which compares false with every bound, must end at 1
    // too.
    EXPECT_EQ(fonts.atlas(SANS, std::numeric_limits<float>::quiet_NaN())->pixels, 1);
    EXPECT_EQ(fonts.atlas(SANS, -5)->pixels, 1);
    EXPECT_EQ(fonts.atlas(SANS, 1e9f)->pixels, 4096);
}

class UiTextDraw : public testing::UiGlTest {};

TEST_F(UiTextDraw, TextAndItsShadowArePaintedInTheirColours) {
    // The UI's window is as large as the framebuffer, so layout pixels and probed pixels agree.
    testing::UiApp ui{{SIZE.x, SIZE.y}};
    // The full block fills its box, so probes inside it see the text's colour.
    const std::string block = "\u2588";
    const auto node = ui.node(testing::box(8, 8, 48, 48));
    ui.world().insert(node, Text{.value = block, .font = SANS, .size = 32, .srgb = {1, 1, 1, 1},
                                 .shadow = TextShadow{{6, 0}, {1, 0, 0, 1}}});
    draw(ui);
    GlyphAtlas* atlas = fonts_.atlas(SANS, 32);
    ASSERT_NE(atlas, nullptr);
    const auto glyphs = fonts_.lay_out(*atlas, block);
    ASSERT_EQ(glyphs.size(), 1u);
    // Glyph boxes are relative to the node, so its corner at (8, 8) is added.
    const glm::ivec2 centre = glm::ivec2(glm::vec2(8.0f) + (glyphs[0].min + glyphs[0].max) * 0.5f);
    const int right = 8 + static_cast<int>(glyphs[0].max.x);
    const auto text = pixel(centre.x, centre.y);
    EXPECT_GT(text.r, 250);
    EXPECT_GT(text.g, 250);
    // The shadow lies 6 pixels to the right: 2 past the glyph's edge shows only its red, 10 past
    // shows the cleared background.
    const auto shadow = pixel(right + 2, centre.y);
    EXPECT_GT(shadow.r, 250);
    EXPECT_LT(shadow.g, 5);
    EXPECT_LT(pixel(right + 10, centre.y).r, 5) << "beyond the shadow";
}

}  // namespace
}  // namespace quill::ui
