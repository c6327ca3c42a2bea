/*
 * Checks the steps that turn raw navigation data into a walkable mesh, then the whole build. Index
 * lists become polygons with centres, trampoline boxes take out the polygons whose centre lies on
 * them, the remaining ones are renumbered, and jump links join separate parts that a jump can
 * bridge. Removal and jump linking edit the polygon vector in place, so the tests make a fresh
 * scene before each such call. The jump tests share one scene: a source square and a thin target
 * strip at a chosen distance and height.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "src/world/navmesh_fixtures.hpp"
#include "world/navmesh.hpp"

namespace navmesh {
namespace {

using testing::rect;

// The polygon lists its vertices backwards, so the result must follow the index list and not the
// order of the vertex array. The centre is the plain mean of the corners: x (0 + 2 + 2 + 0) / 4 =
// 1, y (0 + 1 + 2 + 3) / 4 = 1.5, z (0 + 0 + 2 + 2) / 4 = 1.
TEST(BuildNavPolygons, GathersVerticesInOrderAndAveragesThem) {
    NavFile file;
    file.verts = {{0, 0, 0}, {2, 1, 0}, {2, 2, 2}, {0, 3, 2}};
    file.polys = {{3, 2, 1, 0}};
    file.links = {{NavLink{0, {1, 0, 0}, {1, 0, 1}}}};
    const auto polygons = build_nav_polygons(file);
    ASSERT_TRUE(polygons.ok()) << polygons.error();
    ASSERT_EQ(polygons->size(), 1u);
    const NavPolygon& p = polygons->front();
    EXPECT_EQ(p.vertices, (std::vector<glm::vec3>{{0, 3, 2}, {2, 2, 2}, {2, 1, 0}, {0, 0, 0}}));
    EXPECT_EQ(p.centre, glm::vec3(1, 1.5f, 1));
    ASSERT_EQ(p.links.size(), 1u);
    EXPECT_EQ(p.links[0].b, glm::vec3(1, 0, 1));
}

// Five outlines meet four link lists, so the fifth outline is dropped without an error.
TEST(BuildNavPolygons, TheShorterListDecidesThePolygonCount) {
    NavFile file;
    file.verts = {{0, 0, 0}};
    file.polys = {{0}, {0}, {0}, {0}, {0}};
    file.links = {{}, {}, {}, {}};
    const auto polygons = build_nav_polygons(file);
    ASSERT_TRUE(polygons.ok()) << polygons.error();
    EXPECT_EQ(polygons->size(), 4u);
}

// The mean of no vertices is 0 / 0, which is NaN. The build still succeeds, so later steps must
// cope with such a centre; a comparison with NaN is false, which keeps it from matching a box or a
// distance limit.
TEST(BuildNavPolygons, APolygonWithoutVerticesHasNoValidCentre) {
    NavFile file;
    file.polys = {{}};
    file.links = {{}};
    const auto polygons = build_nav_polygons(file);
    ASSERT_TRUE(polygons.ok()) << polygons.error();
    EXPECT_TRUE(std::isnan(polygons->front().centre.y));
}

// The message gives the polygon, the offending index and the count it had to stay below: index 2
// with 2 vertices is one past the end.
TEST(BuildNavPolygons, RefusesIndicesOutOfRange) {
    NavFile bad_vertex;
    bad_vertex.verts = {{0, 0, 0}, {1, 0, 0}};
    bad_vertex.polys = {{0, 1, 2}};
    bad_vertex.links = {{}};
    const auto vertex = build_nav_polygons(bad_vertex);
    ASSERT_FALSE(vertex.ok());
    EXPECT_EQ(vertex.error(), "polygon 0 names vertex 2 of 2");

    // Polygon 1 exists in `polys` only, so it is not part of the mesh.
    NavFile bad_link;
    bad_link.verts = {{0, 0, 0}};
    bad_link.polys = {{0}, {0}};
    bad_link.links = {{NavLink{1, {}, {}}}};
    const auto link = build_nav_polygons(bad_link);
    ASSERT_FALSE(link.ok());
    EXPECT_EQ(link.error(), "polygon 0 links to polygon 1 of 1");
}

// The world matrix is column-major and starts as the identity; elements 12 to 14 hold the
// translation. Center and size keep their defaults unless a test sets them.
NavCollider box_record(NavColliderKind kind, std::optional<std::string> tag) {
    NavCollider record;
    record.kind = kind;
    record.tag = std::move(tag);
    record.world = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return record;
}

TEST(IsTrampolineBox, TakesBoxesWhoseTagIsExactlyTrampoline) {
    struct Case {
        NavColliderKind kind;
        std::optional<std::string> tag;
        bool expected;
    };
    using enum NavColliderKind;
    const Case cases[] = {
        {Box, "Trampoline", true},
        {Other, "Trampoline", false},
        {Box, "trampoline", false},
        {Box, std::nullopt, false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_trampoline_box(box_record(c.kind, c.tag)), c.expected) << c.tag.value_or("none");
}

TEST(TrampolineBox, TransformsTheCornersAsAffinePoints) {
    NavCollider record = box_record(NavColliderKind::Box, "Trampoline");
    // A quarter turn about y (local x goes to world -z), scaled by 2, moved to (10, 1, 5);
    // the fourth row is nonsense on purpose: it is ignored, nothing is divided.
    record.world = {0, 0, -2, 7, 0, 2, 0, 7, 2, 0, 0, 7, 10, 1, 5, 9};
    // Local x runs 0 to 2, y -2 to 2 and z -3 to 3. World x is 10 + 2z, giving 4 to 16; y is 1 +
    // 2y, giving -3 to 5; z is 5 - 2x, giving 1 to 5. The negative height must still end in an
    // ordered min and max.
    record.center = {1, 0, 0};
    record.size = glm::vec3(2, -4, 6);
    const Box box = trampoline_box(record);
    EXPECT_EQ(box.min, glm::vec3(4, -3, 1));
    EXPECT_EQ(box.max, glm::vec3(16, 5, 5));
}

TEST(TrampolineBox, WithoutSizeIsAUnitCube) {
    NavCollider record = box_record(NavColliderKind::Box, "Trampoline");
    // Element 12 is the x translation, so the unit cube is centred on x = 3 and spans 2.5 to 3.5.
    record.world[12] = 3;
    const Box box = trampoline_box(record);
    EXPECT_EQ(box.min, glm::vec3(2.5f, -0.5f, -0.5f));
    EXPECT_EQ(box.max, glm::vec3(3.5f, 0.5f, 0.5f));
}

// The box is 0 to 1 high, and a centre counts from 1 m below it (-1) to 1.5 m above it (2.5),
// limits included. X and z have no margin. A NaN centre fails the comparisons and is not on any
// box.
TEST(OnTrampoline, BoundsAreInclusiveWithHeightMargins) {
    const Box boxes[] = {{{0, 0, 0}, {2, 1, 2}}};
    struct Case {
        glm::vec3 centre;
        bool expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{1, 0.5f, 1}, true},   {{0, 0.5f, 1}, true},   {{2, 0.5f, 1}, true},   {{1, 0.5f, 0}, true},
        {{1, 0.5f, 2}, true},   {{1, -1, 1}, true},     {{1, 2.5f, 1}, true},   {{1, -1.01f, 1}, false},
        {{1, 2.51f, 1}, false}, {{2.01f, 0, 1}, false}, {{1, 0, -0.01f}, false}, {{nan, nan, nan}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(on_trampoline(c.centre, boxes), c.expected) << c.centre.x << " " << c.centre.y << " " << c.centre.z;
}

// The box covers x 1.2 to 1.8, which holds the middle centre at 1.5 but not those at 0.5 and 2.5;
// overlap with an outline is not what counts. Old polygon 2 becomes 1, so the link from 0 to 2
// must be rewritten to 1, while links to the removed polygon vanish.
TEST(RemoveTrampolinePolygons, RenumbersAndDropsLinksToRemovedPolygons) {
    std::vector<NavPolygon> polygons = {
        rect(0, 0, 1, 1, 0, {{1, {1, 0, 0}, {1, 0, 1}}, {2, {}, {}}}),
        rect(1, 0, 2, 1, 0, {{0, {1, 0, 0}, {1, 0, 1}}, {2, {2, 0, 0}, {2, 0, 1}}}),
        rect(2, 0, 3, 1, 0, {{1, {2, 0, 0}, {2, 0, 1}}, {0, {}, {}}}),
    };
    const Box boxes[] = {{{1.2f, -1, 0}, {1.8f, 1, 1}}};
    EXPECT_EQ(remove_trampoline_polygons(polygons, boxes), 1u);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].centre.x, 0.5f);
    ASSERT_EQ(polygons[0].links.size(), 1u);
    EXPECT_EQ(polygons[0].links[0].neighbour, 1u);
    ASSERT_EQ(polygons[1].links.size(), 1u);
    EXPECT_EQ(polygons[1].links[0].neighbour, 0u);
}

// Parts are numbered in polygon order, each starting from the first polygon without a part.
// Polygon 3 links to 2, which already has part 1, so 3 opens part 2 on its own. The link to 99
// names no polygon and is passed over.
TEST(NavParts, FollowsLinksOnlyInTheirOwnDirection) {
    // 0 -> 1 and 3 -> 2: 0 reaches 1, but 2 does not reach 3.
    const std::vector<NavPolygon> polygons = {
        rect(0, 0, 1, 1, 0, {{1, {}, {}}}), rect(1, 0, 2, 1), rect(5, 0, 6, 1), rect(6, 0, 7, 1, 0, {{2, {}, {}}}),
        rect(9, 0, 10, 1, 0, {{99, {}, {}}}),
    };
    EXPECT_EQ(nav_parts(polygons), (std::vector<std::uint32_t>{0, 0, 1, 2, 3}));
}

// A source square [0,1]^2 at height 0 and a thin target strip across the probe line of the
// edge x = 1, placed so that only probe `step` lands in it.
std::vector<NavPolygon> probe_scene(int step, float target_height) {
    // Probes lie 0.75 m apart and the strip is 0.2 m wide, so it catches one of them; step 2 puts
    // it around x = 2.5.
    const float x = 1 + 0.75f * static_cast<float>(step);
    return {rect(0, 0, 1, 1), rect(x - 0.1f, -1, x + 0.1f, 2, target_height)};
}

// Looks in one direction only, source to strip, because the strip may have its own jump back.
std::optional<NavLink> jump_from_source(const std::vector<NavPolygon>& polygons) {
    for (const NavLink& link : polygons[0].links)
        if (link.neighbour == 1) return link;
    return std::nullopt;
}

// The cases sit on either side of each limit. On the flat, step 5 (3.75 m) is reached and step 6
// (4.5 m) is not; 2 m down, step 7 (5.25 m) still works. A rise of 1.3 m fails even at the nearest
// probe, and so does a drop of 8 m, where 7.9 m passes.
TEST(AddJumpLinks, ReachLimitsAtEarthGravity) {
    struct Case {
        int step;
        float dy;
        bool jumps;
    };
    const Case cases[] = {
        {5, 0, true},   {6, 0, false},   {7, -2, true},    {8, -2, false}, {3, 1.2f, true},
        {4, 1.2f, false}, {1, 1.3f, false}, {1, -7.9f, true}, {1, -8, false}, {12, -7.9f, false},
    };
    for (const Case& c : cases) {
        auto polygons = probe_scene(c.step, c.dy);
        add_jump_links(polygons, 9.81f);
        EXPECT_EQ(jump_from_source(polygons).has_value(), c.jumps) << "step " << c.step << " dy " << c.dy;
    }
}

TEST(AddJumpLinks, LandsBeyondTheProbeAtTheTargetHeightOneWay) {
    // 3 m down: the target cannot jump back on its own, so any reverse link would be made up.
    auto polygons = probe_scene(2, -3);
    EXPECT_EQ(add_jump_links(polygons, 9.81f), 1u);
    const auto jump = jump_from_source(polygons);
    ASSERT_TRUE(jump);
    // The landing point is the edge's midpoint moved out by two probes (1.5 m) and a further 0.6
    // m, at the strip's height. Both portal ends are equal, which marks the link as a jump to one
    // point.
    const glm::vec3 landing(1 + 1.5f + 0.6f, -3, 0.5f);
    EXPECT_EQ(jump->a, landing);
    EXPECT_EQ(jump->b, landing);
    EXPECT_TRUE(polygons[1].links.empty());
}

TEST(AddJumpLinks, WeakerGravityReachesFurther) {
    // Step 8 is 6 m on the flat, beyond the 4.5 m that already fails at 9.81.
    auto polygons = probe_scene(8, 0);
    add_jump_links(polygons, 5.0f);
    EXPECT_TRUE(jump_from_source(polygons));
}

TEST(AddJumpLinks, EdgesCarryingAPortalOrShorterThanHalfAMetreGetNone) {
    // The source's edge x = 1 holds a portal to a third polygon in the source's part.
    std::vector<NavPolygon> portal_edge = probe_scene(1, 0);
    portal_edge[0].links.push_back({2, {1, 0, 0.3f}, {1, 0, 0.7f}});
    portal_edge.push_back(rect(-5, 0, -4, 1));
    add_jump_links(portal_edge, 9.81f);
    EXPECT_FALSE(jump_from_source(portal_edge));

    // The edge facing the strip is 0.45 m long. The strip is centred on x = 1.75, exactly the
    // first probe, so distance is not what stops the jump.
    std::vector<NavPolygon> short_edge = {rect(0, 0, 1, 0.45f), rect(1.65f, -1, 1.85f, 2)};
    add_jump_links(short_edge, 9.81f);
    EXPECT_FALSE(jump_from_source(short_edge));
}

TEST(AddJumpLinks, NoneWithinOnePart) {
    auto polygons = probe_scene(1, 0);
    // The link points lie at (5, 0, 5), away from both outlines, so no edge counts as carrying a
    // portal. Being in one part is then the only reason for finding no jump, and the returned
    // count is checked because a link to polygon 1 already exists.
    polygons[0].links.push_back({1, {5, 0, 5}, {5, 0, 5}});
    polygons[1].links.push_back({0, {5, 0, 5}, {5, 0, 5}});
    EXPECT_EQ(add_jump_links(polygons, 9.81f), 0u);
}

TEST(BuildNavmesh, WithoutTrampolineBoxesKeepsEverythingAndAddsNoJumps) {
    const NavBuild build = build_navmesh(probe_scene(1, 0), {}, 9.81f);
    EXPECT_FALSE(build.mesh.has_trampolines);
    EXPECT_FALSE(build.left_out);
    EXPECT_EQ(build.jumps, 0u);
    EXPECT_EQ(build.mesh.polygons.size(), 2u);
    EXPECT_TRUE(build.mesh.polygons[0].links.empty());
}

// The jump pass depends on boxes being given, not on polygons being removed. The same scene
// without boxes gets no jumps.
TEST(BuildNavmesh, ABoxCoveringNothingStillRunsTheJumpPass) {
    const Box far_away[] = {{{100, 100, 100}, {101, 101, 101}}};
    const NavBuild build = build_navmesh(probe_scene(1, 0), far_away, 9.81f);
    EXPECT_TRUE(build.mesh.has_trampolines);
    EXPECT_EQ(build.left_out, 0u);
    EXPECT_GE(build.jumps, 1u);
    EXPECT_TRUE(jump_from_source(build.mesh.polygons));
}

}  // namespace
}  // namespace navmesh
