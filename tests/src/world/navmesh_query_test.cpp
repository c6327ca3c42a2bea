/*
 * Checks the questions asked of a finished navigation mesh: which polygon is at a point, where a
 * point snaps to, and which way leads from start to goal. A path search first places both points
 * on polygons, then crosses links from polygon to polygon and returns the bends followed by the
 * goal, without the start. The heap with its key order is tested directly, because ties must come
 * out the same way on each run. Meshes are built in code, so the expected points can be worked out
 * by hand.
 */
#include <limits>

#include <gtest/gtest.h>

#include "src/world/navmesh_fixtures.hpp"
#include "world/navmesh.hpp"
#include "world/navmesh_heap.hpp"

namespace navmesh {
namespace {

using testing::corridor;
using testing::polygon;
using testing::rect;

// A point is outside once two edges give cross products of opposite sign. For (3, 1) the edge x =
// 2 gives -2 and the edge x = 0 gives 6, so it is out; on an edge the product is 0, which
// conflicts with neither sign. Height plays no part. An outline shrunk to one point gives zeros
// throughout and so accepts any position.
TEST(InsideXz, SameSignOverAllEdgesInEitherWinding) {
    const std::vector<glm::vec3> ccw = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    const std::vector<glm::vec3> cw(ccw.rbegin(), ccw.rend());
    const std::vector<glm::vec3> point = {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}};
    struct Case {
        const std::vector<glm::vec3>* outline;
        glm::vec3 p;
        bool inside;
    };
    const Case cases[] = {
        {&ccw, {1, 50, 1}, true},        {&cw, {1, -50, 1}, true},   {&ccw, {3, 0, 1}, false},
        {&cw, {1, 0, -0.5f}, false},     {&ccw, {2, 0, 1}, true},    {&ccw, {0, 0, 0}, true},
        {&ccw, {2.001f, 0, 1}, false},   {&point, {9, 0, 9}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(inside_xz(*c.outline, c.p), c.inside) << c.p.x << " " << c.p.z;
}

// The centre is (1, 0, 1) and the limit is strict: 2.9 m passes, 3 m does not. Outside the outline
// the distance to the centre decides, so (3, 0, 1) at 2 m is accepted and (4.1, 0, 1) at 3.1 m is
// not.
TEST(NavPolygonAt, HeightWithinThreeMetresOfTheCentre) {
    const std::vector<NavPolygon> polygons = {rect(0, 0, 2, 2)};
    EXPECT_EQ(nav_polygon_at(polygons, {1, 2.9f, 1}), 0u);
    EXPECT_EQ(nav_polygon_at(polygons, {1, -2.9f, 1}), 0u);
    // Off the polygon by height, and the centre is 3 m away: not accepted.
    EXPECT_EQ(nav_polygon_at(polygons, {1, 3, 1}), std::nullopt);
    // Outside the outline but within 3 m of the centre.
    EXPECT_EQ(nav_polygon_at(polygons, {3, 0, 1}), 0u);
    EXPECT_EQ(nav_polygon_at(polygons, {4.1f, 0, 1}), std::nullopt);
}

// Between heights 0 and 2 the switch comes at 1, where the tie goes to polygon 0. Polygons 1 and 2
// are identical, so the lower index wins there too.
TEST(NavPolygonAt, StackedPolygonsPreferTheNearerHeightThenTheLowerIndex) {
    const std::vector<NavPolygon> stacked = {rect(0, 0, 2, 2, 0), rect(0, 0, 2, 2, 2), rect(0, 0, 2, 2, 2)};
    EXPECT_EQ(nav_polygon_at(stacked, {1, 0.9f, 1}), 0u);
    EXPECT_EQ(nav_polygon_at(stacked, {1, 1.1f, 1}), 1u);
    EXPECT_EQ(nav_polygon_at(stacked, {1, 1, 1}), 0u);
    EXPECT_EQ(nav_polygon_at(stacked, {1, 2, 1}), 1u);
}

TEST(SnapToNavmesh, KeepsXAndZAndTakesTheHeightOfThePolygonUnder) {
    NavMesh mesh;
    mesh.polygons = {rect(0, 0, 2, 2, 1), rect(10, 10, 12, 12, 5)};
    EXPECT_EQ(snap_to_navmesh(mesh, {0.3f, 2.5f, 1.7f}), glm::vec3(0.3f, 1, 1.7f));
    // Nothing under the point: the nearest centre itself, however far.
    EXPECT_EQ(snap_to_navmesh(mesh, {100, 0, 100}), glm::vec3(11, 5, 11));
    EXPECT_EQ(snap_to_navmesh(mesh, {1, 4, 1}), glm::vec3(1, 1, 1));
}

// Its centre is NaN, and a distance to it never compares as smaller. It stands first in the list
// on purpose: taking the first polygon as the best so far without a comparison would let NaN win.
TEST(SnapToNavmesh, APolygonWithoutVerticesIsNeverTheNearest) {
    NavMesh mesh;
    mesh.polygons = {polygon({}), rect(10, 10, 12, 12)};
    EXPECT_EQ(snap_to_navmesh(mesh, {0, 0, 0}), glm::vec3(11, 0, 11));
    EXPECT_EQ(nav_polygon_at(mesh.polygons, {0, 0, 0}), std::nullopt);
}

TEST(Queries, AnEmptyMeshAnswersNone) {
    const NavMesh empty;
    EXPECT_EQ(snap_to_navmesh(empty, {}), std::nullopt);
    EXPECT_EQ(nav_polygon_at(empty.polygons, {}), std::nullopt);
    EXPECT_EQ(find_path(empty, {}, {}), std::nullopt);
}

using Path = std::vector<glm::vec3>;

TEST(FindPath, StartAndGoalInOnePolygonGiveTheGoal) {
    NavMesh mesh;
    mesh.polygons = {rect(0, 0, 10, 10)};
    EXPECT_EQ(find_path(mesh, {1, 0, 1}, {9, 0.5f, 9}), (Path{{9, 0.5f, 9}}));
}

// The straight line crosses all nine portals, so none of them adds a point, and the goal keeps its
// own height of 1.2.
TEST(FindPath, AStraightCorridorGivesTheGoalUnchanged) {
    const NavMesh mesh = corridor(10);
    const glm::vec3 goal(9.5f, 1.2f, 0.5f);
    EXPECT_EQ(find_path(mesh, {0.5f, 0, 0.5f}, goal), (Path{goal}));
}

TEST(FindPath, BendsAtTheNarrowedPortalsOfACorner) {
    // An L: 0 -> 1 along x, then 1 -> 2 along z.
    NavMesh mesh;
    mesh.polygons = {
        rect(0, 0, 1, 1, 0, {{1, {1, 0, 0}, {1, 0, 1}}}),
        rect(1, 0, 2, 1, 0, {{0, {1, 0, 0}, {1, 0, 1}}, {2, {1, 0, 1}, {2, 0, 1}}}),
        rect(1, 1, 2, 2, 0, {{1, {1, 0, 1}, {2, 0, 1}}}),
    };
    // The portal into the last square runs from x = 1 to x = 2 and is narrowed to its middle, so
    // the path bends at x = 1.5 and not at the inner corner (1, 0, 1).
    const glm::vec3 goal(1.5f, 0, 1.9f);
    EXPECT_EQ(find_path(mesh, {0.1f, 0, 0.1f}, goal), (Path{{1.5f, 0, 1}, goal}));
}

// Start, landing and goal lie on one line, so ordinary straightening would drop the middle point.
// A jump has to keep it, as the mover must know where to come down.
TEST(FindPath, AJumpAlwaysLandsOnItsLandingPoint) {
    const glm::vec3 landing(6, 0, 0.5f);
    NavMesh mesh;
    mesh.polygons = {rect(0, 0, 1, 1, 0, {{1, landing, landing}}), rect(5, 0, 8, 1)};
    const glm::vec3 goal(7.5f, 0, 0.5f);
    EXPECT_EQ(find_path(mesh, {0.5f, 0, 0.5f}, goal), (Path{landing, goal}));
}

TEST(FindPath, TheFirstStepIsMeasuredFromTheStartPoint) {
    // Two portals from polygon 0 into polygon 1, equally far from 0's centre; the start is near
    // the second one, so only measuring from the start point picks it.
    NavMesh mesh;
    mesh.polygons = {
        rect(0, 0, 10, 10, 0, {{1, {10, 0, 4}, {10, 0, 6}}, {1, {0, 0, 4}, {0, 0, 6}}}),
        rect(0, 10, 10, 20),
    };
    // Starting at x = 1, the left portal is 1 m away and the right one 9 m; starting at x = 9 it
    // is the reverse. Each bend is the middle of the chosen portal.
    const glm::vec3 goal(5, 0, 15);
    EXPECT_EQ(find_path(mesh, {1, 0, 5}, goal), (Path{{0, 0, 5}, goal}));
    EXPECT_EQ(find_path(mesh, {9, 0, 5}, goal), (Path{{10, 0, 5}, goal}));
}

// Polygon 0 links only to 7, which doesn't exist, and the link from 1 to 0 can't be used
// backwards. The other two calls put first the goal and then the start off the mesh.
TEST(FindPath, NoneOffTheMeshOrWithoutARoute) {
    NavMesh mesh;
    mesh.polygons = {rect(0, 0, 1, 1, 0, {{7, {1, 0, 0}, {1, 0, 1}}}), rect(5, 0, 6, 1, 0, {{0, {}, {}}})};
    EXPECT_EQ(find_path(mesh, {0.5f, 0, 0.5f}, {5.5f, 0, 0.5f}), std::nullopt);
    EXPECT_EQ(find_path(mesh, {0.5f, 0, 0.5f}, {50, 0, 0.5f}), std::nullopt);
    EXPECT_EQ(find_path(mesh, {50, 0, 0.5f}, {0.5f, 0, 0.5f}), std::nullopt);
}

TEST(FindPath, GivesUpAfterTwentyThousandExpansions) {
    // Each corridor polygon but the goal's is expanded once.
    std::size_t expansions = 0;
    // The goal lies in the last polygon, with MAX_EXPANSIONS polygons before it, so the search
    // succeeds with its budget exactly used up. One more polygon in the second corridor must tip
    // it over.
    const NavMesh fits = corridor(MAX_EXPANSIONS + 1);
    const auto found = find_path(fits, {0.5f, 0, 0.5f}, {MAX_EXPANSIONS + 0.5f, 0, 0.5f}, expansions);
    ASSERT_TRUE(found);
    EXPECT_EQ(expansions, MAX_EXPANSIONS);

    const NavMesh too_long = corridor(MAX_EXPANSIONS + 2);
    EXPECT_EQ(find_path(too_long, {0.5f, 0, 0.5f}, {MAX_EXPANSIONS + 1.5f, 0, 0.5f}, expansions), std::nullopt);
}

// Equal keys don't leave in the order they were pushed: four of them come out as 0, 2, 1, 3. The
// expected orders pin down how the heap moves its entries, so a different but otherwise correct
// heap would fail here.
TEST(NavHeap, EqualKeysComeOutInTheFixedOrder) {
    struct Case {
        std::vector<float> keys;  // pushed as polygons 0, 1, 2, ...
        std::vector<std::uint32_t> order;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, {0, 2, 1, 3}},
        {{1, 1, 1, 1, 1}, {0, 2, 4, 1, 3}},
        {{3, 1, 2, 1}, {1, 3, 2, 0}},
        {{-0.0f, 0.0f, -1}, {2, 0, 1}},
    };
    for (const Case& c : cases) {
        NavHeap heap;
        for (std::size_t i = 0; i < c.keys.size(); ++i) heap_push(heap, {static_cast<std::uint32_t>(i), c.keys[i]});
        std::vector<std::uint32_t> order;
        while (auto entry = heap_pop(heap)) order.push_back(entry->polygon);
        EXPECT_EQ(order, c.order) << c.keys.size();
    }
}

// Keys run from negative NaN through -infinity, -0 and +0 up to infinity and positive NaN. The
// plain < would call the two zeros equal and answer false for NaN on either side, which gives a
// heap no consistent order. Equal keys are not less than each other.
TEST(NavHeap, KeysFollowTheTotalOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(key_less(-inf, -1));
    EXPECT_TRUE(key_less(-0.0f, 0.0f));
    EXPECT_TRUE(key_less(inf, nan));
    EXPECT_TRUE(key_less(-nan, -inf));
    EXPECT_FALSE(key_less(1, 1));
}

}  // namespace
}  // namespace navmesh
