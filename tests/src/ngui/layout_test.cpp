// Layouts checked against numbers worked out by hand, at a window 720 high (768-unit canvas,
// 0.9375 px per unit, 1365.33 units wide) and one 768 high (1 px per unit, 1024 wide).
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngui/ngui.hpp"
#include "support/case_name.hpp"

namespace ngui {
namespace {

// Both windows have sides that divide evenly into the canvas height of 768 units, so each case can
// be worked out once with fractional pixels per unit and once with one pixel per unit.
const glm::vec2 WINDOW_720{1280.0f, 720.0f};
const glm::vec2 WINDOW_768{1024.0f, 768.0f};
// The canvas is centred on the origin, so these are the distances from the middle to its right
// edge. 1280 / 0.9375 is 1365.33 units, which puts the left edge at -682.67 and the right edge at
// 682.67; in the other window the edges are -512 and 512.
constexpr float HALF_720 = 1365.3334f / 2.0f;
constexpr float HALF_768 = 512.0f;

// Leaves the parent unset, which makes the node the top of a tree. The cases put it first in their
// list, so that child(0, ...) refers to it.
NodeDef top(glm::vec2 pos = glm::vec2(0.0f), glm::vec2 scale = glm::vec2(1.0f)) {
    NodeDef node;
    node.name = "top";
    node.pos = {pos, 0.0f};
    node.scale = scale;
    return node;
}

// The parent is an index into the list that the case builds, so inserting a node before others
// means renumbering the parents, the anchor targets and the index under test.
NodeDef child(std::size_t parent, glm::vec2 pos, glm::vec2 scale = glm::vec2(1.0f)) {
    NodeDef node = top(pos, scale);
    node.name = "child";
    node.parent = parent;
    return node;
}

// Takes the node by value and hands it back, so the builders can be nested around child(). With
// the default arguments the widget has neither anchors nor an aspect, and its size alone decides
// the rectangle.
NodeDef with_widget(NodeDef node, glm::vec2 size, Pivot pivot, std::map<std::string, AnchorDef> anchors = {},
                    std::optional<AspectDef> aspect = std::nullopt) {
    node.widget = WidgetDef{};
    node.widget->w = size.x;
    node.widget->h = size.y;
    node.widget->pivot = pivot;
    node.widget->anchors = std::move(anchors);
    node.widget->aspect = aspect;
    return node;
}

// The clip holds a centre followed by a size, not two corners: {10, 0, 200, 100} is centred 10 to
// the right of the panel and 200 wide.
NodeDef with_panel(NodeDef node, bool clipping, Box clip) {
    node.panel = PanelDef{1.0f, 0, clipping, clip};
    return node;
}

NodeDef with_root(NodeDef node, float manual_height) {
    node.root = RootDef{manual_height};
    return node;
}

// An anchor without a target follows the canvas. The relative part runs from 0 at the left or
// bottom edge to 1 at the right or top edge, and the offset is added to it: (1, -20) lies 20 units
// inside the right edge.
AnchorDef canvas_anchor(float rel, float offset) { return {std::nullopt, rel, offset}; }
AnchorDef node_anchor(NodeIndex target, float rel, float offset) { return {target, rel, offset}; }

// Rectangles are written left, bottom, right, top with y pointing up. A widget of 100 by 50 with
// its top left pivot at (10, 20) therefore gives {10, -30, 110, 20}. The index picks the one node
// whose result is compared.
struct LayoutCase {
    const char* name;
    std::vector<NodeDef> nodes;
    std::size_t node;
    glm::vec4 rect_720;
    glm::vec4 rect_768;
    glm::vec2 pivot_720;
    glm::vec2 pivot_768;
};

class Layout : public testing::TestWithParam<LayoutCase> {};

// The tolerance absorbs float rounding in widths such as 1365.33. The index in the message tells
// which side is off: 0 left, 1 bottom, 2 right, 3 top.
void expect_near(glm::vec4 actual, glm::vec4 wanted) {
    for (glm::length_t i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], wanted[i], 1e-3f) << "component " << i;
}

// Runs the layout twice per case, once for each window, and the trace adds the window height to a
// failure. The two ASSERT lines come before the uses they protect: the canvas is an optional that
// is dereferenced, and the list of layouts is indexed by the case.
TEST_P(Layout, GivesTheHandWorkedRectangles) {
    const LayoutCase& c = GetParam();
    for (const auto& [window, rect, pivot] : {std::tuple{WINDOW_720, c.rect_720, c.pivot_720}, std::tuple{WINDOW_768, c.rect_768, c.pivot_768}}) {
        SCOPED_TRACE(window.y);
        const auto canvas = canvas_for(c.nodes, window);
        ASSERT_TRUE(canvas);
        const auto layouts = layout_nodes(c.nodes, *canvas, {}, {});
        ASSERT_EQ(layouts.size(), c.nodes.size());
        const NodeLayout& out = layouts[c.node];
        EXPECT_TRUE(out.has_rect);
        expect_near(out.rect, rect);
        EXPECT_NEAR(out.pivot_pos.x, pivot.x, 1e-3f);
        EXPECT_NEAR(out.pivot_pos.y, pivot.y, 1e-3f);
    }
}

// In ScalesMultiplyBelowTheTop the pivot is at x 10 + 5 * 2 = 20 and y 4 * 0.5 = 2, and the size
// becomes 20 by 5. A mirrored widget still has left below right: it starts at -10 and reaches 100
// to the left. A single anchor moves the widget, while a pair stretches it. The key "Top" with a
// capital has no effect, so that case keeps its height of 40. For a plain node as target the
// relative part does not count: 40 + 1 = 41. A nested root drops its own position and scale.
const LayoutCase LAYOUT_CASES[] = {
    {"PivotTopLeft", {top(), with_widget(child(0, {10, 20}), {100, 50}, Pivot::TopLeft)}, 1,
     {10, -30, 110, 20}, {10, -30, 110, 20}, {10, 20}, {10, 20}},
    {"PivotBottomRight", {top(), with_widget(child(0, {10, 20}), {100, 50}, Pivot::BottomRight)}, 1,
     {-90, 20, 10, 70}, {-90, 20, 10, 70}, {10, 20}, {10, 20}},
    // The top node's own position and scale do not count; the middle node's scale does.
    {"ScalesMultiplyBelowTheTop",
     {top({500, 500}, {3, 3}), child(0, {10, 0}, {2, 0.5f}),
      with_widget(child(1, {5, 4}), {10, 10}, Pivot::Centre)},
     2, {10, -0.5f, 30, 4.5f}, {10, -0.5f, 30, 4.5f}, {20, 2}, {20, 2}},
    {"NegativeScaleMirrorsButStaysOrdered",
     {top(), child(0, {0, 0}, {-1, 1}), with_widget(child(1, {10, 0}), {100, 50}, Pivot::TopLeft)}, 2,
     {-110, -50, -10, 0}, {-110, -50, -10, 0}, {-10, 0}, {-10, 0}},
    {"LeftAnchorAloneKeepsTheWidth",
     {top(), with_widget(child(0, {0, 0}), {200, 40}, Pivot::Centre, {{"left", canvas_anchor(0, 20)}})}, 1,
     {-HALF_720 + 20, -20, -HALF_720 + 220, 20}, {-492, -20, -292, 20}, {-HALF_720 + 120, 0}, {-392, 0}},
    {"RightAnchorAlone",
     {top(), with_widget(child(0, {0, 0}), {200, 40}, Pivot::Centre, {{"right", canvas_anchor(1, -20)}})}, 1,
     {HALF_720 - 220, -20, HALF_720 - 20, 20}, {292, -20, 492, 20}, {HALF_720 - 120, 0}, {392, 0}},
    {"LeftAndRightSpanTheCanvas",
     {top(), with_widget(child(0, {0, 0}), {10, 40}, Pivot::Centre,
                         {{"left", canvas_anchor(0, 0)}, {"right", canvas_anchor(1, 0)}, {"Top", canvas_anchor(1, 0)}})},
     1, {-HALF_720, -20, HALF_720, 20}, {-HALF_768, -20, HALF_768, 20}, {0, 0}, {0, 0}},
    {"TopAndBottomSpanTheCanvasHeight",
     {top(), with_widget(child(0, {0, 0}), {10, 40}, Pivot::TopLeft,
                         {{"bottom", canvas_anchor(0, 10)}, {"top", canvas_anchor(1, -10)}})},
     1, {0, -374, 10, 374}, {0, -374, 10, 374}, {0, 374}, {0, 374}},
    // The offset is in the parent's units: scale 2 doubles it.
    {"AnchorOffsetTimesParentScale",
     {top(), child(0, {0, 0}, {2, 2}), with_widget(child(1, {0, 0}), {10, 10}, Pivot::BottomLeft, {{"left", canvas_anchor(0, 10)}})},
     2, {-HALF_720 + 20, 0, -HALF_720 + 40, 20}, {-492, 0, -472, 20}, {-HALF_720 + 20, 0}, {-492, 0}},
    // Height follows width: 1365.33 / 2 and 1024 / 2, moved by the pivot's share of the change.
    {"AspectHeightFromWidth",
     {top(), with_widget(child(0, {0, 0}), {10, 100}, Pivot::Centre,
                         {{"left", canvas_anchor(0, 0)}, {"right", canvas_anchor(1, 0)}}, AspectDef{AspectMode::HeightFromWidth, 2})},
     1, {-HALF_720, -HALF_720 / 2, HALF_720, HALF_720 / 2}, {-512, -256, 512, 256}, {0, 0}, {0, 0}},
    {"AspectWidthFromHeight",
     {top(), with_widget(child(0, {0, 0}), {100, 10}, Pivot::BottomLeft,
                         {{"bottom", canvas_anchor(0, 0)}, {"top", canvas_anchor(1, 0)}}, AspectDef{AspectMode::WidthFromHeight, 0.5f})},
     1, {0, -384, 384, 384}, {0, -384, 384, 384}, {0, -384}, {0, -384}},
    {"AspectWithoutAnchorsDoesNothing",
     {top(), with_widget(child(0, {0, 0}), {100, 10}, Pivot::Centre, {}, AspectDef{AspectMode::HeightFromWidth, 1})}, 1,
     {-50, -5, 50, 5}, {-50, -5, 50, 5}, {0, 0}, {0, 0}},
    // A target later in the list: its rectangle from the first pass (x 75..125).
    {"AnchorToALaterNode",
     {top(), with_widget(child(0, {0, 0}), {20, 20}, Pivot::Centre, {{"left", node_anchor(2, 1, 5)}}),
      with_widget(child(0, {100, 0}), {50, 50}, Pivot::Centre)},
     1, {130, -10, 150, 10}, {130, -10, 150, 10}, {140, 0}, {140, 0}},
    // The clip of the panel at x 50: centre 60, 200 wide.
    {"AnchorToAClippingPanel",
     {top(), with_panel(child(0, {50, 0}), true, {10, 0, 200, 100}),
      with_widget(child(1, {0, 0}), {20, 20}, Pivot::Centre, {{"left", node_anchor(1, 0, 0)}, {"right", node_anchor(1, 1, 0)}})},
     2, {-40, -10, 160, 10}, {-40, -10, 160, 10}, {60, 0}, {60, 0}},
    {"AnchorToAPanelWithoutClipFollowsTheCanvas",
     {top(), with_panel(child(0, {50, 0}), false, {10, 0, 200, 100}),
      with_widget(child(1, {0, 0}), {20, 20}, Pivot::BottomLeft, {{"left", node_anchor(1, 0, 0)}})},
     2, {-HALF_720, 0, -HALF_720 + 20, 20}, {-512, 0, -492, 20}, {-HALF_720, 0}, {-512, 0}},
    {"AnchorToAPlainNodeFollowsItsPoint",
     {top(), child(0, {30, 40}), with_widget(child(0, {0, 0}), {20, 20}, Pivot::BottomLeft, {{"bottom", node_anchor(1, 0.5f, 1)}})},
     2, {0, 41, 20, 61}, {0, 41, 20, 61}, {0, 41}, {0, 41}},
    {"RootRestartsAtTheOrigin",
     {top(), with_root(child(0, {70, 70}, {3, 3}), 768),
      with_widget(child(1, {1, 2}), {10, 10}, Pivot::BottomLeft)},
     2, {1, 2, 11, 12}, {1, 2, 11, 12}, {1, 2}, {1, 2}},
};

// The last argument produces the test names, which gtest requires to be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(LayoutPass, Layout, testing::ValuesIn(LAYOUT_CASES), support::CaseName{});

// Without a root the canvas is 768 units high, so 720 pixels give 720 / 768 = 0.9375 pixels per
// unit.
TEST(LayoutPass, TheCanvasFollowsTheFirstRootAndTheWindowHeight) {
    const auto plain = canvas_for(std::vector<NodeDef>{top()}, WINDOW_720);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->height, 768.0f);
    EXPECT_FLOAT_EQ(plain->px_per_unit, 0.9375f);
    EXPECT_NEAR(plain->width, 1365.333f, 1e-3f);

    // Two roots with different heights show that list order decides. The first gives 768 / 1000 =
    // 0.768 pixels per unit and 1024 / 0.768 = 1333.33 units of width; the second would give 500
    // units of height.
    const std::vector<NodeDef> roots{with_root(top(), 1000), with_root(top(), 500)};
    const auto rooted = canvas_for(roots, WINDOW_768);
    ASSERT_TRUE(rooted);
    EXPECT_EQ(rooted->height, 1000.0f);
    EXPECT_FLOAT_EQ(rooted->px_per_unit, 0.768f);
    EXPECT_NEAR(rooted->width, 1333.333f, 1e-3f);
    expect_near(rooted->rect, {-rooted->width / 2, -500, rooted->width / 2, 500});
}

TEST(LayoutPass, AWindowOrCanvasWithoutAreaIsNotLaidOut) {
    const std::vector<NodeDef> nodes{top()};
    EXPECT_FALSE(canvas_for(nodes, {0, 720}));
    EXPECT_FALSE(canvas_for(nodes, {1280, 0}));
    // NaN compares false with everything, so a check of the form "width <= 0" would let it
    // through; the size has to be tested for being positive.
    EXPECT_FALSE(canvas_for(nodes, {std::numeric_limits<float>::quiet_NaN(), 720}));
    // A root height of zero would otherwise be the divisor of the pixels per unit.
    EXPECT_FALSE(canvas_for(std::vector<NodeDef>{with_root(top(), 0)}, WINDOW_720));
}

// Overrides are keyed by node index. The offset takes the place of the node's position and is not
// added to it: the top left pivot lands at (-5, 0), where a sum would give (5, 20). The top node
// has no widget and so no rectangle, but its net scale is still filled in.
TEST(LayoutPass, OverridesReplaceThePositionAndSize) {
    const std::vector<NodeDef> nodes{top(), with_widget(child(0, {10, 20}), {100, 50}, Pivot::TopLeft)};
    LayoutOverrides overrides;
    overrides.offsets[1] = {-5, 0};
    overrides.sizes[1] = {10, 10};
    const auto layouts = layout_nodes(nodes, *canvas_for(nodes, WINDOW_768), overrides, {});
    expect_near(layouts[1].rect, {-5, -10, 5, 0});
    EXPECT_FALSE(layouts[0].has_rect);
    EXPECT_EQ(layouts[0].net_scale, glm::vec2(1.0f));
}

// Glyph keys are decimal character codes as text, so "65" is A. With a font size of 10 and an
// advance of 6, a label of size 20 has a factor of 2 and draws each A 12 units wide.
FontDef test_font() {
    FontDef font;
    font.size = 10;
    font.glyphs["65"] = GlyphMetrics{0, 0, 4, 4, 0, 0, 6};
    return font;
}

// The overflow mode is what makes the label take its size from its text.
LabelDef resizing_label(float size, const char* text) {
    LabelDef label;
    label.text = text;
    label.size = size;
    label.overflow = Overflow::ResizeFreely;
    return label;
}

struct LabelSizeCase {
    const char* name;
    float size;
    const char* text;
    glm::vec2 wanted;
};

class SelfSizingLabel : public testing::TestWithParam<LabelSizeCase> {};

// The text is passed twice because the shown text is separate from the one stored in the label.
// Exact comparison works since the results are whole even numbers.
TEST_P(SelfSizingLabel, TakesTheEvenSizeOfItsText) {
    EXPECT_EQ(self_sized_label(resizing_label(GetParam().size, GetParam().text), GetParam().text, test_font()), GetParam().wanted);
}

// Each axis is at least 2. Empty text still counts as one line, so it keeps the height of 20 while
// its width of 0 is raised to 2.
const LabelSizeCase LABEL_CASES[] = {
    // f = 2: widest line 12 -> 24; two lines of 10 -> 40
    {"TwoLines", 20, "AA\nA", {24, 40}},
    // f = 1.5: 9 and 15 are odd, so one more
    {"OddBecomesEven", 15, "A", {10, 16}},
    {"EmptyTextIsTwoWide", 20, "", {2, 20}},
    {"ZeroSizeIsTwo", 0, "AAA", {2, 2}},
    // 2.5 rounds away from zero to 3, then even
    {"HalfRoundsAwayFromZero", 2.5f, "", {2, 4}},
};

INSTANTIATE_TEST_SUITE_P(LayoutPass, SelfSizingLabel, testing::ValuesIn(LABEL_CASES), support::CaseName{});

// Three sizes compete here: the widget's 100 by 100, the override of 300 by 300 and the measured
// text. The text override "AAA" is the one measured, giving 3 * 12 = 36 by 20, where the stored
// "A" would give 12.
TEST(LayoutPass, ASelfSizingLabelReplacesTheSizeOverrideWithItsShownText) {
    NodeDef node = with_widget(child(0, {0, 0}), {100, 100}, Pivot::BottomLeft);
    node.label = resizing_label(20, "A");
    node.label->font = "unknown";  // falls back to the first font
    const std::vector<NodeDef> nodes{top(), node};
    LayoutOverrides overrides;
    overrides.sizes[1] = {300, 300};
    overrides.label_texts[1] = "AAA";
    const auto layouts = layout_nodes(nodes, *canvas_for(nodes, WINDOW_720), overrides, {{"Dots", test_font()}});
    expect_near(layouts[1].rect, {0, 0, 36, 20});
    // With no font at all the text cannot be measured, so the size override stands.
    const auto without_fonts = layout_nodes(nodes, *canvas_for(nodes, WINDOW_720), overrides, {});
    expect_near(without_fonts[1].rect, {0, 0, 300, 300});
}

}  // namespace
}  // namespace ngui
