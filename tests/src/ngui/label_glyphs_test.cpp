// Label text as glyph quads: scale, alignment, shrinking and wrapping, effects and gradients, and
// the quads as entities of the layout pass.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngui/glyph_material.hpp"
#include "ngui/label_glyphs.hpp"
#include "ngui/node_methods.hpp"
#include "screen_app.hpp"
#include "shell/engine.hpp"

namespace ngui {
namespace {

using testing::root;
using testing::ScreenApp;

// Feeds label texts to label_quads with a small made-up font and checks the resulting quads, then
// runs the same labels through the layout pass and checks the glyph entities. The helpers build
// the font, a label, a widget and a one-label screen, so a test sets just the fields it is about.
// A quad's pixels are left, top, width and height inside the label's box with y down, and its rect
// is the same in fractions of the font page. Scale is label size over font size 10, so most
// expected numbers follow from the A glyph: 8 x 10, offset 1, advance 10.
constexpr float EPS = 1e-4f;

// Size 10 on a 64 x 64 page: "A" 8 x 10 with an x offset of 1 and advance 10, a space without
// pixels advancing 5, "W" advancing 101.
FontDef test_font() {
    FontDef font;
    font.png = "font.png";
    font.size = 10.0f;
    font.page = glm::vec2(64.0f, 64.0f);
    // Glyphs are keyed by character code written in decimal, 65 being A. The numbers are x, y,
    // width and height on the page, then x and y offset, then advance.
    font.glyphs["65"] = {0, 0, 8, 10, 1, 0, 10};
    font.glyphs["32"] = {0, 0, 0, 0, 0, 0, 5};
    // The advance is odd and far larger than the 8 pixels drawn, which lets the centring test tell
    // a line's width from its glyph's width.
    font.glyphs["87"] = {16, 0, 8, 10, 0, 0, 101};
    return font;
}

LabelDef label(float size, Overflow overflow = Overflow::None) {
    LabelDef made;
    made.size = size;
    made.overflow = overflow;
    return made;
}

WidgetDef widget_at(Pivot pivot = Pivot::Centre) {
    WidgetDef made;
    made.pivot = pivot;
    return made;
}

// Lays out with the test font at a box scale of 1, so box units and pixels agree; tests that need
// another font or scale call label_quads directly.
std::vector<GlyphQuad> quads(const LabelDef& def, std::string_view text, glm::vec2 box, WidgetDef widget = widget_at(),
                             float panel_alpha = 1.0f) {
    return label_quads(def, widget, test_font(), text, {box, 1.0f, panel_alpha});
}

// Compares within EPS since scaled positions such as 0.7 * 8 are not exact in floats; the text
// given as where tells apart several calls in one test.
void expect_pixels(const GlyphQuad& quad, glm::vec4 pixels, const char* where) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(quad.pixels[i], pixels[i], EPS) << where << " component " << i;
}

TEST(LabelQuads, ALabelHalfTheFontSizeDrawsItsGlyphsAtHalfSize) {
    const auto made = quads(label(5.0f), "A", {100, 100}, widget_at(Pivot::TopLeft));
    ASSERT_EQ(made.size(), 1u);
    // The scale is 5 / 10, so the offset of 1 becomes 0.5 and the 8 x 10 glyph becomes 4 x 5,
    // while its rect on the page stays whole.
    expect_pixels(made[0], {0.5f, 0.0f, 4.0f, 5.0f}, "f = 0.5");
    EXPECT_EQ(made[0].rect, glm::vec4(0.0f, 0.0f, 8.0f / 64.0f, 10.0f / 64.0f));
    EXPECT_EQ(made[0].local_z, 1);
}

TEST(LabelQuads, ACentredLineOfOtherParityMovesHalfAGlyphPixel) {
    LabelDef centred = label(10.0f);
    centred.align = Align::Centre;
    const auto made = quads(centred, "W", {200, 20}, widget_at(Pivot::Left));
    ASSERT_EQ(made.size(), 1u);
    // 0.5 * (200 - 101) = 49.5, then half a glyph pixel since 99 and 200 differ in parity.
    expect_pixels(made[0], {50.0f, 5.0f, 8.0f, 10.0f}, "centred");
}

TEST(LabelQuads, OneLineTwiceTooWideIsDrawnAtHalfScale) {
    LabelDef one_line = label(10.0f, Overflow::Shrink);
    // With a single line allowed, the text of 4 * 10 = 40 is scaled by 20 / 40 instead of being
    // wrapped. Each pen step is then 5 and the glyph's offset 0.5.
    one_line.max_lines = 1;
    const auto made = quads(one_line, "AAAA", {20, 100}, widget_at(Pivot::TopLeft));
    ASSERT_EQ(made.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        expect_pixels(made[i], {0.5f + 5.0f * static_cast<float>(i), 0.0f, 4.0f, 5.0f}, "half scale, one line");
}

TEST(LabelQuads, TwoWordsTooWideBreakAfterTheFirstAtTheFirstSizeThatFits) {
    // At size 10 one word of 40 fits the width of 45, but both with the space need 85, so they
    // wrap. Two lines are 16 high at size 8 and 14 at size 7, against a box of 15.
    const auto made = quads(label(10.0f, Overflow::Shrink), "AAAA AAAA", {45, 15});
    // Size 7 is the first whose two lines fit 15 high; the space is dropped.
    ASSERT_EQ(made.size(), 8u);
    expect_pixels(made[0], {8.7f, 1.0f, 5.6f, 7.0f}, "first line");
    expect_pixels(made[4], {8.7f, 8.0f, 5.6f, 7.0f}, "second line starts at the left again");
}

TEST(LabelQuads, AWordThatFitsAtNoSizeIsScaledDownWhole) {
    // A word has no place to break, so even this tall box gets one line. The 80 units are squeezed
    // into 5, which makes the 8 wide glyph 8 * 5 / 80 = 0.5 wide.
    const auto made = quads(label(10.0f, Overflow::Shrink), "AAAAAAAA", {5, 100}, widget_at(Pivot::TopLeft));
    ASSERT_EQ(made.size(), 8u);
    for (const GlyphQuad& quad : made) {
        EXPECT_NEAR(quad.pixels.y, made[0].pixels.y, EPS) << "one line";
        EXPECT_NEAR(quad.pixels.z, 0.5f, EPS) << "scale 5 / 80";
    }
}

TEST(LabelQuads, AHugeShrinkingLabelStartsAtTheTallestSizeThatFits) {
    // The box height of 20 limits the size to 20, at which the text is 80 wide and fits in 400.
    // Trying a million sizes on the way down would take far too long.
    const auto made = quads(label(1e6f, Overflow::Shrink), "AAAA", {400, 20}, widget_at(Pivot::TopLeft));
    ASSERT_EQ(made.size(), 4u);
    expect_pixels(made[0], {2.0f, 0.0f, 16.0f, 20.0f}, "size 20");
}

TEST(LabelQuads, AHugeLabelIsCappedInSize) {
    const auto made = quads(label(1e30f), "A", {100, 100}, widget_at(Pivot::TopLeft));
    ASSERT_EQ(made.size(), 1u);
    // Without shrinking the box sets no limit, so MAX_LABEL_SIZE does. The tolerance is wider than
    // EPS because large floats are coarser.
    EXPECT_NEAR(made[0].pixels.z, 8.0f * MAX_LABEL_SIZE / 10.0f, 1e-2f);
}

TEST(LabelQuads, AFontWithoutSizeOrABoxWithoutScaleDrawsNothing) {
    FontDef sizeless = test_font();
    // Scale is label size over font size, so a font size of zero has no usable scale; the result
    // must be empty rather than infinite or NaN positions.
    sizeless.size = 0.0f;
    EXPECT_TRUE(label_quads(label(10.0f, Overflow::Shrink), widget_at(), sizeless, "AA", {{100, 100}, 1.0f, 1.0f}).empty());
    EXPECT_TRUE(label_quads(label(10.0f, Overflow::Shrink), widget_at(), test_font(), "AA", {{100, 100}, 0.0f, 1.0f}).empty());
}

TEST(LabelQuads, ASpaceMakesNoQuadButAdvancesThePen) {
    const auto made = quads(label(10.0f), "A A", {100, 100}, widget_at(Pivot::TopLeft));
    ASSERT_EQ(made.size(), 2u);
    // The second A starts after the first advance of 10 and the space's 5, plus its own offset of
    // 1.
    EXPECT_NEAR(made[1].pixels.x, 16.0f, EPS);
}

TEST(LabelQuads, MarkupColoursAndPanelAlpha) {
    WidgetDef translucent = widget_at(Pivot::TopLeft);
    translucent.color = {1.0f, 1.0f, 1.0f, 0.5f};
    // The colour in the markup replaces the widget's and stays fully opaque. After [-] the
    // widget's own colour is back, its alpha of 0.5 multiplied by the panel's 0.5.
    const auto made = quads(label(10.0f), "[ff0000]A[-]A", {100, 100}, translucent, 0.5f);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].colour, Colour(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(made[1].colour, Colour(1.0f, 1.0f, 1.0f, 0.25f));
}

// An effect with the number of copies it draws beneath each glyph.
struct EffectCase {
    const char* name;
    Effect effect;
    std::size_t copies;
};

class LabelEffects : public ::testing::TestWithParam<EffectCase> {};

TEST_P(LabelEffects, CopiesUnderEachGlyphThenTheGlyph) {
    LabelDef def = label(10.0f);
    def.effect = GetParam().effect;
    def.effect_dist = {1.0f, 1.0f};
    def.effect_color = {0.0f, 0.0f, 0.0f, 0.5f};
    const auto made = quads(def, "AA", {100, 100}, widget_at(Pivot::TopLeft), 0.5f);
    const std::size_t per_glyph = GetParam().copies + 1;
    ASSERT_EQ(made.size(), 2 * per_glyph);
    for (std::size_t i = 0; i < made.size(); ++i) {
        // Quads come in groups of the copies followed by their glyph: with four copies, indices 4
        // and 9 are the glyphs. The copies' local_z of 0 keeps them beneath glyphs at 1, and their
        // alpha is 0.5 * 0.5.
        const bool glyph = i % per_glyph == GetParam().copies;
        EXPECT_EQ(made[i].local_z, glyph ? 1 : 0) << i;
        if (!glyph) {
            EXPECT_EQ(made[i].colour, Colour(0.0f, 0.0f, 0.0f, 0.25f)) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, LabelEffects,
                         ::testing::Values(EffectCase{"None", Effect::None, 0}, EffectCase{"Shadow", Effect::Shadow, 1},
                                           EffectCase{"Outline", Effect::Outline, 4},
                                           EffectCase{"Outline8", Effect::Outline8, 8}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(LabelQuads, OutlineCopiesSitAtTheCornersAndOctants) {
    LabelDef def = label(10.0f);
    def.effect = Effect::Outline;
    def.effect_dist = {2.0f, 3.0f};
    auto made = quads(def, "A", {100, 100}, widget_at(Pivot::TopLeft));
    ASSERT_EQ(made.size(), 5u);
    const glm::vec2 glyph(made[4].pixels);
    // The distance is applied per axis with both signs, so the corners are 2 across and 3 down or
    // up from the glyph, which is the fifth quad.
    const glm::vec2 expected[4] = {{2, 3}, {-2, 3}, {2, -3}, {-2, -3}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(glm::vec2(made[i].pixels) - glyph, expected[i]) << i;
    // The points go round in steps of 45 degrees: index 2 is at 90 degrees, (0, 1), and index 5 at
    // 225, where x is -0.7071.
    const auto points = octant_points({1.0f, 1.0f});
    ASSERT_EQ(points.size(), 8u);
    EXPECT_NEAR(points[2].x, 0.0f, EPS);
    EXPECT_NEAR(points[2].y, 1.0f, EPS);
    EXPECT_NEAR(points[5].x, -0.70710677f, EPS);
}

TEST(LabelQuads, AGradientMakesFourBandsTopToBottom) {
    LabelDef def = label(10.0f);
    def.gradient = true;
    def.gradient_top = {1.0f, 1.0f, 1.0f, 1.0f};
    def.gradient_bottom = {0.0f, 0.0f, 0.0f, 1.0f};
    const auto made = quads(def, "A", {100, 100}, widget_at(Pivot::TopLeft));
    ASSERT_EQ(made.size(), 4u);
    // Each band takes the colour at its middle: the first of four is 0.125 of the way from white
    // to black, so 0.875. The rect is cut along with the pixels, or each band would show the whole
    // glyph.
    const float shade[4] = {0.875f, 0.625f, 0.375f, 0.125f};
    for (std::size_t band = 0; band < 4; ++band) {
        EXPECT_EQ(made[band].colour, Colour(shade[band], shade[band], shade[band], 1.0f)) << band;
        expect_pixels(made[band], {1.0f, 2.5f * static_cast<float>(band), 8.0f, 2.5f}, "band");
        EXPECT_NEAR(made[band].rect.y, 2.5f * static_cast<float>(band) / 64.0f, EPS);
        EXPECT_NEAR(made[band].rect.w, 2.5f / 64.0f, EPS);
    }
}

TEST(LabelQuads, LerpColorMixesEveryComponent) {
    EXPECT_EQ(lerp_color({0, 0, 0, 0}, {1, 2, 4, 8}, 0.25f), Colour(0.25f, 0.5f, 1.0f, 2.0f));
}

// ---- As entities of the layout pass ----------------------------------------------------------

NguiScreen label_screen(ScreenApp& app, std::string text) {
    NodeDef node = testing::widget("Label", 0, {0, 0, 40, 20});
    node.label = label(10.0f);
    node.label->text = std::move(text);
    NguiScreen screen;
    screen.nodes = {root(), node};
    // The entity lists run parallel to the nodes, one slot for each, so they must have the same
    // length.
    screen.widget_entities.resize(2);
    screen.hit_entities.resize(2);
    assets::Image page;
    page.width = 64;
    page.height = 64;
    page.data.assign(64 * 64 * 4, 255);
    // A font is stored as its page image and its definition, under the name Font.
    screen.fonts["Font"] = {app.add_image(std::move(page)), test_font()};
    return screen;
}

// The widget must already have an entity, since the optional is dereferenced unchecked; one
// without children gives an empty list.
std::vector<ecs::Entity> glyphs_of(ScreenApp& app, ecs::Entity screen, std::size_t node) {
    const auto* children = app.world().get<ecs::Children>(*app.widget(screen, node));
    return children ? children->entities : std::vector<ecs::Entity>{};
}

TEST(LabelEntities, GlyphQuadsAreGlyphMaterialChildrenOfTheWidget) {
    ScreenApp app;
    const auto entity = app.add(label_screen(app, "AA"));
    app.frame();
    const auto quads_made = glyphs_of(app, entity, 1);
    ASSERT_EQ(quads_made.size(), 2u);
    for (const ecs::Entity quad : quads_made) {
        EXPECT_TRUE(app.world().has<Glyphs>(quad));
        EXPECT_TRUE(app.world().has<ui::PassThrough>(quad));
        const auto& material = app.world().component<ui::UiMaterial>(quad);
        EXPECT_EQ(material.fragment.text(), glyph_shader());
        // Every quad shares the one text, so the UI frame tells their codes apart by a pointer.
        EXPECT_EQ(material.fragment.shared, app.world().component<ui::UiMaterial>(quads_made[0]).fragment.shared);
        EXPECT_EQ(material.image, app.world().component<NguiScreen>(entity).fonts.at("Font").first);
        // The first parameter carries the glyph's rect on the page; the second carries its colour,
        // as the rebuild test checks.
        EXPECT_EQ(material.params[0], glm::vec4(0.0f, 0.0f, 8.0f / 64.0f, 10.0f / 64.0f));
    }
    // Centred in a 40 x 20 box: the line of 20 starts at 10, the glyph one unit on.
    EXPECT_EQ(app.world().component<ui::Node>(quads_made[0]), (ui::Node{ui::px(11), ui::px(5), ui::px(8), ui::px(10)}));
}

TEST(LabelEntities, OnlyANewTextOrBoxSizeRebuildsTheQuads) {
    ScreenApp app;
    const auto entity = app.add(label_screen(app, "AA"));
    app.frame();
    const auto first = glyphs_of(app, entity, 1);
    set_color(app.screen(entity), 1, {1.0f, 0.0f, 0.0f, 1.0f});
    app.screen(entity).dirty = true;
    app.frame();
    EXPECT_EQ(glyphs_of(app, entity, 1), first) << "a colour alone keeps the quads";
    // No dirty flag is set by hand here: set_text asks for the layout itself. The old quads are
    // despawned, and the new ones take the red set earlier.
    set_text(app.screen(entity), 1, "AAA");
    app.frame();
    const auto rebuilt = glyphs_of(app, entity, 1);
    EXPECT_EQ(rebuilt.size(), 3u);
    EXPECT_FALSE(app.world().alive(first[0]));
    EXPECT_EQ(app.world().component<ui::UiMaterial>(rebuilt[0]).params[1], glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST(LabelEntities, AScreenWithoutFontsLeavesTheLabelEmpty) {
    ScreenApp app;
    NguiScreen screen = label_screen(app, "AA");
    // The widget itself still gets an entity, which glyphs_of relies on; it just has no glyph
    // children.
    screen.fonts.clear();
    const auto entity = app.add(std::move(screen));
    app.frame();
    EXPECT_TRUE(glyphs_of(app, entity, 1).empty());
}

}  // namespace
}  // namespace ngui
