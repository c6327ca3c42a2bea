/*
 * Checks how a blend tree turns parameter values into weighted clips. eval_blend_tree walks down
 * from a given node, multiplies the incoming weight by each child's share and lists the clips of
 * the leaves it reaches. The tests cover the shares themselves, on one axis and on two, and the
 * walk's handling of bad indices, cycles and shared children. blend_weights_2d is also called
 * directly, since its shares can be checked without a tree.
 */
#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "animator_fixtures.hpp"

namespace {

using namespace animator_fixtures;
using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;

// Compares element by element within 0.00001, and the lengths must match too.
auto near(std::vector<float> expected) { return Pointwise(FloatNear(1e-5f), std::move(expected)); }

// The weights a blend node hands its three leaf children "a", "b", "c".
std::vector<float> leaf_weights(Node blend_node, const Params& params) {
    // A one-axis node fills thresholds and a two-axis node fills positions, so the longer list
    // gives the number of children.
    const std::size_t count = std::max(blend_node.thresholds.size(), blend_node.positions.size());
    std::vector<Node> tree{std::move(blend_node)};
    for (std::size_t i = 0; i < count; ++i) {
        // The blend node sits at index 0, so leaf i lands at index i + 1. Callers pass an empty
        // child list and leave the linking to this loop.
        tree[0].children.push_back(i + 1);
        tree.push_back(leaf(std::string(1, static_cast<char>('a' + i))));
    }
    BlendList blend;
    eval_blend_tree(tree, 0, 1.0f, params, blend);
    std::vector<float> weights(count, 0.0f);
    // The clip's letter gives the slot, so a leaf left out of the blend keeps weight 0 and the
    // result still lines up with the thresholds or positions.
    for (const BlendEntry& entry : blend) weights[static_cast<std::size_t>(entry.clip[0] - 'a')] += entry.weight;
    return weights;
}

struct OneAxisCase {
    std::vector<float> thresholds;
    float value;
    std::vector<float> weights;
};

class OneAxis : public testing::TestWithParam<OneAxisCase> {};

TEST_P(OneAxis, SplitsTheWeightBetweenTheTwoThresholdsAroundTheValue) {
    const OneAxisCase& c = GetParam();
    const Params params{{"speed", c.value}};
    EXPECT_THAT(leaf_weights(blend_1d("speed", c.thresholds, {}), params), near(c.weights));
}

// Between two thresholds the share is linear: value 1 in {0, 4} is a quarter of the way, giving
// 0.75 and 0.25. Values outside the range go wholly to the nearest end. The equal thresholds {1,
// 1} leave a gap of zero width, and the first one takes everything.
INSTANTIATE_TEST_SUITE_P(Cases, OneAxis,
                         testing::Values(OneAxisCase{{0, 1, 2}, 1.5f, {0, 0.5f, 0.5f}},
                                         OneAxisCase{{0, 1, 2}, -1.0f, {1, 0, 0}},
                                         OneAxisCase{{0, 1, 2}, 5.0f, {0, 0, 1}},
                                         OneAxisCase{{0, 1, 2}, 0.25f, {0.75f, 0.25f, 0}},
                                         OneAxisCase{{1, 1}, 1.0f, {1, 0}},
                                         OneAxisCase{{0, 4}, 1.0f, {0.75f, 0.25f}}));

TEST(EvalBlendTree, ANodeWithoutBlendPassesItsFullWeightToEveryChild) {
    const std::vector<Node> tree{parent({1, 2}), leaf("a"), leaf("b")};
    BlendList blend;
    eval_blend_tree(tree, 0, 1.0f, {}, blend);
    ASSERT_EQ(blend.size(), 2u);
    EXPECT_EQ(blend[0].clip, "a");
    EXPECT_EQ(blend[1].clip, "b");
    // The sum is 2 because a node without blend does not divide its weight among its children.
    EXPECT_FLOAT_EQ(blend[0].weight + blend[1].weight, 2.0f);
}

TEST(EvalBlendTree, WeightsMultiplyAlongThePathAndTinyOrClipLessLeavesAreLeftOut) {
    // At v = 0.25 node 1 gets 0.75 and d gets 0.25. With a starting weight of 0.5 that makes 0.375
    // for c, through node 1, and 0.125 for d. Node 4 has no clip and adds no entry.
    const std::vector<Node> tree{blend_1d("v", {0, 1}, {1, 2}), parent({3, 4}), leaf("d"), leaf("c"), Node{}};
    const Params params{{"v", 0.25f}};
    BlendList blend;
    eval_blend_tree(tree, 0, 0.5f, params, blend);
    ASSERT_EQ(blend.size(), 2u);  // depth first: c below node 1, then d
    EXPECT_EQ(blend[0].clip, "c");
    EXPECT_FLOAT_EQ(blend[0].weight, 0.375f);
    EXPECT_EQ(blend[1].clip, "d");
    EXPECT_FLOAT_EQ(blend[1].weight, 0.125f);

    blend.clear();
    // c gets 0.75 * 0.0003 = 0.000225 and stays, so the cut-off lies between that and d's weight.
    eval_blend_tree(tree, 0, 0.0003f, params, blend);
    ASSERT_EQ(blend.size(), 1u);  // d would get 0.000075
    EXPECT_EQ(blend[0].clip, "c");
}

TEST(EvalBlendTree, ChildrenBeyondTheWeightListGetNothing) {
    // One threshold yields one weight, so the second child has no share to take.
    const std::vector<Node> tree{blend_1d({}, {0}, {1, 2}), leaf("a"), leaf("b")};
    BlendList blend;
    eval_blend_tree(tree, 0, 1.0f, {}, blend);
    ASSERT_EQ(blend.size(), 1u);
    EXPECT_EQ(blend[0].clip, "a");
}

TEST(EvalBlendTree, ChildIndicesOutsideTheTreeAreSkipped) {
    const std::vector<Node> tree{parent({7, 1, 99999999999}), leaf("a")};
    BlendList blend;
    eval_blend_tree(tree, 0, 1.0f, {}, blend);
    ASSERT_EQ(blend.size(), 1u);
    EXPECT_EQ(blend[0].clip, "a");
    blend.clear();
    // In an empty tree even the starting index 0 is out of range, which must end the walk before
    // any node is read.
    eval_blend_tree({}, 0, 1.0f, {}, blend);
    EXPECT_TRUE(blend.empty());
}

TEST(EvalBlendTree, ACycleIsCutWhereItReturns) {
    // Node 1 names node 0 and itself, both already on the current path, so those two branches
    // stop. The leaf listed between them is still reached, once.
    const std::vector<Node> tree{parent({1}), parent({0, 2, 1}), leaf("a")};
    BlendList blend;
    eval_blend_tree(tree, 0, 1.0f, {}, blend);
    ASSERT_EQ(blend.size(), 1u);
    EXPECT_EQ(blend[0].clip, "a");
}

TEST(EvalBlendTree, SharedChildrenCannotMultiplyTheWorkWithoutBound) {
    // Each node names the next one twice: 2^40 paths to the leaf.
    std::vector<Node> tree;
    // Each parent passes its full weight on, so weights never shrink and the tiny-weight cut-off
    // cannot end this walk. A separate limit on the work has to.
    for (std::size_t i = 0; i < 40; ++i) tree.push_back(parent({i + 1, i + 1}));
    tree.push_back(leaf("a"));
    BlendList blend;
    eval_blend_tree(tree, 0, 1.0f, {}, blend);
    EXPECT_FALSE(blend.empty());
    EXPECT_LT(blend.size(), 5000u);
}

TEST(BlendWeights2d, CartesianGradientBands) {
    const std::vector<glm::vec2> positions{{0, 0}, {1, 0}, {0, 1}};
    // Halfway from the origin to (1, 0) the two share equally, and (0, 1) gets nothing because the
    // point has not moved towards it. A point lying on a position gives that position everything.
    EXPECT_THAT(blend_weights_2d(positions, 0.5f, 0.0f, false), near({0.5f, 0.5f, 0.0f}));
    EXPECT_THAT(blend_weights_2d(positions, 0.0f, 0.0f, false), near({1.0f, 0.0f, 0.0f}));
    EXPECT_THAT(blend_weights_2d(positions, 0.0f, 1.0f, false), near({0.0f, 0.0f, 1.0f}));
}

TEST(BlendWeights2d, PolarBandsBlendByMagnitudeAndByAngle) {
    const std::vector<glm::vec2> ring{{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    EXPECT_THAT(blend_weights_2d(ring, 0.5f, 0.0f, true), near({0.5f, 0.5f, 0, 0, 0}));
    EXPECT_THAT(blend_weights_2d(ring, 0.0f, 0.0f, true), near({1.0f, 0, 0, 0, 0}));
    EXPECT_THAT(blend_weights_2d(ring, 0.0f, -1.0f, true), near({0, 0, 0, 0, 1.0f}));
    const std::vector<glm::vec2> quarter{{1, 0}, {0, 1}};
    // Makes the point's length 1, the same as both positions, so only the angle decides; 45
    // degrees is midway and gives equal halves.
    const float diagonal = std::sqrt(0.5f);
    EXPECT_THAT(blend_weights_2d(quarter, diagonal, diagonal, true), near({0.5f, 0.5f}));
}

TEST(BlendWeights2d, OnePositionAlwaysTakesEverythingAndNoPositionsGiveNone) {
    for (const bool polar : {false, true}) {
        EXPECT_THAT(blend_weights_2d(std::vector<glm::vec2>{{3, 4}}, -7.0f, 2.0f, polar), ElementsAre(1.0f));
        EXPECT_TRUE(blend_weights_2d({}, 1.0f, 1.0f, polar).empty());
    }
}

// Coinciding positions have no distance to divide by, so neither limits the other and they share
// equally. With a NaN coordinate the result must still be usable weights, exactly 1 for the first
// position, instead of NaN spreading into the blend.
TEST(BlendWeights2d, CoincidingPositionsHaveNoBandAndANaNPointFallsBackToTheFirst) {
    EXPECT_THAT(blend_weights_2d(std::vector<glm::vec2>{{1, 1}, {1, 1}}, 2.0f, 2.0f, false),
                near({0.5f, 0.5f}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const bool polar : {false, true})
        EXPECT_THAT(blend_weights_2d(std::vector<glm::vec2>{{0, 0}, {1, 0}, {0, 1}}, nan, 0.0f, polar),
                    ElementsAre(1.0f, 0.0f, 0.0f));
}

TEST(EvalBlendTree, CartesianAndPolarNodesReadTheirTwoParameters) {
    // The two values differ, so reading the parameters in the wrong order would give the half
    // share to c instead of b.
    const Params params{{"dx", 0.5f}, {"dy", 0.0f}};
    const std::vector<glm::vec2> positions{{0, 0}, {1, 0}, {0, 1}};
    EXPECT_THAT(leaf_weights(blend_2d(BlendKind::Cartesian, "dx", "dy", positions, {}), params), near({0.5f, 0.5f, 0}));
    EXPECT_THAT(leaf_weights(blend_2d(BlendKind::Polar, "dx", "dy", positions, {}), params), near({0.5f, 0.5f, 0}));
}

}  // namespace
