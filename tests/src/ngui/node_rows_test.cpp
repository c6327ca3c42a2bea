// The rows a layout gathers from the records: the code's overrides land on their own node only,
// a slider marks its thumb wherever the two are listed, a link beyond the list is none.
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "ngui/ngui.hpp"
#include "screen_app.hpp"

namespace ngui {
namespace {

using testing::bare;
using testing::root;
using testing::widget;

// Position and width differ for each widget, so a value that lands on the wrong row shows up:
// widget 2 sits at (2, -2) and measures 20 by 5.
std::vector<NodeDef> five_widgets() {
    std::vector<NodeDef> nodes{root()};
    for (int i = 1; i < 5; ++i) nodes.push_back(widget("W", 0, {float(i), float(-i), 10.0f * float(i), 5.0f}));
    return nodes;
}

TEST(NodeRows, OverridesLandOnTheirOwnNodesOnly) {
    const std::vector<NodeDef> nodes = five_widgets();
    const std::map<std::size_t, glm::vec2> offsets{{1, {7, 8}}, {3, {-7, -8}}};
    // The entry for node 9 lies beyond the five nodes and must neither add a row nor touch one.
    const std::map<std::size_t, glm::vec2> sizes{{2, {60, 61}}, {4, {80, 81}}, {9, {1, 1}}};
    // Node 0 is the parent of all the others, yet 1, 2 and 4 stay active below: the row flag
    // covers the node alone, not its ancestors.
    const std::map<std::size_t, bool> active{{0, false}, {3, false}};
    const std::vector<NodeRow> rows = node_rows(nodes, offsets, sizes, active);
    ASSERT_EQ(rows.size(), 5u);
    const glm::vec2 locals[] = {{0, 0}, {7, 8}, {2, -2}, {-7, -8}, {4, -4}};
    const glm::vec2 sized[] = {{0, 0}, {10, 5}, {60, 61}, {30, 5}, {80, 81}};
    const bool shown[] = {false, true, true, false, true};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].local, locals[i]) << i;
        EXPECT_EQ(rows[i].size, sized[i]) << i;
        EXPECT_EQ(rows[i].has(ROW_ACTIVE), shown[i]) << i;
    }
}

// Both numbers are positions in the list from `five_widgets`, so they must lie below 5.
struct ThumbCase {
    const char* name;
    NodeIndex slider;
    NodeIndex thumb;
};

class NodeRowThumbs : public ::testing::TestWithParam<ThumbCase> {};

TEST_P(NodeRowThumbs, TheSliderMarksItsThumbListedBeforeOrAfterIt) {
    std::vector<NodeDef> nodes = five_widgets();
    // The slider gets no button while its thumb does, and both rows are expected to carry
    // `ROW_SERVED`.
    nodes[GetParam().slider].slider = SliderDef{.value = 0.5f, .thumb = GetParam().thumb};
    nodes[GetParam().thumb].button.emplace();
    const std::vector<NodeRow> rows = node_rows(nodes, {}, {}, {});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].has(ROW_THUMB), i == GetParam().thumb) << i;
        EXPECT_EQ(rows[i].has(ROW_SERVED), i == GetParam().thumb || i == GetParam().slider) << i;
    }
}

// The slider comes before its thumb in two cases and behind it in one, so marking can't depend on
// the thumb's row being built later.
INSTANTIATE_TEST_SUITE_P(Cases, NodeRowThumbs,
                         ::testing::Values(ThumbCase{"ThumbAfter", 1, 3}, ThumbCase{"ThumbBefore", 4, 2},
                                           ThumbCase{"ThumbRightAfter", 2, 3}),
                         [](const ::testing::TestParamInfo<ThumbCase>& param) { return std::string(param.param.name); });

TEST(NodeRows, LinksBeyondTheListAreNone) {
    // With three nodes, parent 7 and thumb 9 lead nowhere. The rows read them as no link, while
    // the valid parent 0 is kept.
    std::vector<NodeDef> nodes{root(), bare("Lost", 7), bare("Kept", 0)};
    nodes[2].slider = SliderDef{.value = 0.0f, .thumb = 9};
    const std::vector<NodeRow> rows = node_rows(nodes, {}, {}, {});
    EXPECT_EQ(rows[0].parent, NO_PARENT);
    EXPECT_EQ(rows[1].parent, NO_PARENT);
    EXPECT_EQ(rows[2].parent, 0u);
    for (const NodeRow& row : rows) EXPECT_FALSE(row.has(ROW_THUMB));
}

}  // namespace
}  // namespace ngui
