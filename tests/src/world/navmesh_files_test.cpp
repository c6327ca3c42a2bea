/*
 * Checks loading a navigation mesh from a map's files: the strict JSON reading of the mesh, the
 * tolerant reading of colliders, and the full load with its log lines. The load tests write files
 * into a temporary data folder, start a log capture and then call load_navmesh, in that order. The
 * mesh file decides whether there is a mesh at all, colliders decide which polygons go and whether
 * jumps are added, and the map's gravity limits those jumps. A mesh that can't be used gives an
 * empty result and a warning instead of an error to the caller.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"
#include "world/navmesh.hpp"

namespace navmesh {
namespace {

using DataDir = support::TempFolder;
using support::LogCapture;

// A link is written as an array of neighbour and two portal ends, nested per polygon. Unknown
// members such as "version" are skipped, so a file may carry extra data.
TEST(ParseNavmeshJson, ReadsTheThreeMembersAndIgnoresOthers) {
    const auto file = parse_navmesh_json(
        R"({"version": 3, "verts": [[0, 1, 2], [3.5, 4, 5]], "polys": [[1, 0]], "links": [[[0, [1, 2, 3], [4, 5, 6]]]]})");
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(file->verts, (std::vector<glm::vec3>{{0, 1, 2}, {3.5f, 4, 5}}));
    EXPECT_EQ(file->polys, (std::vector<std::vector<std::uint32_t>>{{1, 0}}));
    ASSERT_EQ(file->links.size(), 1u);
    ASSERT_EQ(file->links[0].size(), 1u);
    EXPECT_EQ(file->links[0][0].neighbour, 0u);
    EXPECT_EQ(file->links[0][0].a, glm::vec3(1, 2, 3));
    EXPECT_EQ(file->links[0][0].b, glm::vec3(4, 5, 6));
}

TEST(ParseNavmeshJson, AnyFlawRejectsTheWholeFile) {
    // Each text has a single flaw: a missing or repeated member, a point with two or four numbers,
    // an index that is negative, fractional in form or too large, a link of the wrong length or
    // shape, an object in place of an array, or text after the end. 4294967296 is 2^32, one more
    // than a 32-bit index can hold.
    const char* const texts[] = {
        R"({"verts": [], "polys": []})",
        R"({"verts": [], "verts": [], "polys": [], "links": []})",
        R"({"verts": [[0, 1]], "polys": [], "links": []})",
        R"({"verts": [[0, 1, 2, 3]], "polys": [], "links": []})",
        R"({"verts": [], "polys": [[-1]], "links": [[]]})",
        R"({"verts": [], "polys": [[1.0]], "links": [[]]})",
        R"({"verts": [], "polys": [[]], "links": [[[0, [1, 2, 3]]]]})",
        R"({"verts": [], "polys": [[]], "links": [[[0, [1, 2, 3], [4, 5, 6], 7]]]})",
        R"({"verts": [], "polys": [[]], "links": [[{"neighbour": 0, "a": [1, 2, 3], "b": [4, 5, 6]}]]})",
        R"({"verts": [], "polys": [[4294967296]], "links": [[]]})",
        R"({"verts": [], "polys": {}, "links": []})",
        R"({"verts": [], "polys": [], "links": []} x)",
    };
    for (const char* text : texts) EXPECT_FALSE(parse_navmesh_json(text).ok()) << text;
}

// Size 1 around (1.5, 0, 0.5) gives a box from (1, -0.5, 0) to (2, 0.5, 1), which contains the
// centre of the middle square in the map used below.
constexpr const char* TRAMPOLINE =
    R"({"name": "pad", "kind": "box", "trigger": false, "world": [1,0,0,0, 0,1,0,0, 0,0,1,0, 1.5,0,0.5,1], "size": [1, 1, 1], "tag": "Trampoline"})";

// Kind and tag are both matched with their exact case, so "Box" and "trampoline" drop out along
// with the sphere. The last record has a null size, which counts as no size: a unit cube at x = 9
// starts at 8.5.
TEST(ParseTrampolineBoxes, KeepsOnlyTrampolineBoxesInFileOrder) {
    const std::string text = std::string("[") + TRAMPOLINE +
                             R"(, {"kind": "Box", "world": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], "tag": "Trampoline"},
                                 {"kind": "box", "world": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], "tag": "trampoline"},
                                 {"kind": "sphere", "world": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], "tag": "Trampoline"},
                                 {"kind": "box", "world": [1,0,0,0, 0,1,0,0, 0,0,1,0, 9,0,0,1], "size": null, "tag": "Trampoline"}])";
    const auto boxes = parse_trampoline_boxes(text);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].min, glm::vec3(1, -0.5f, 0));
    EXPECT_EQ(boxes[0].max, glm::vec3(2, 0.5f, 1));
    EXPECT_EQ(boxes[1].min, glm::vec3(8.5f, -0.5f, -0.5f));
}

// The array texts begin with a good trampoline, so an empty result shows that one bad record
// discards the good ones as well. The last text is a valid record but not inside an array.
TEST(ParseTrampolineBoxes, AFileThatDoesNotParseHasNone) {
    const std::string texts[] = {
        std::string("[") + TRAMPOLINE + R"(, {"kind": "box", "tag": "Trampoline"}])",
        std::string("[") + TRAMPOLINE + R"(, {"kind": "box", "world": [1, 2, 3], "tag": "Trampoline"}])",
        std::string("[") + TRAMPOLINE + R"(, {"kind": 1, "world": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]}])",
        std::string("[") + TRAMPOLINE,
        TRAMPOLINE,
    };
    for (const std::string& text : texts) EXPECT_TRUE(parse_trampoline_boxes(text).empty()) << text;
}

// Square A at the origin, a trampoline square T beside it (linked both ways) and a strip B
// 1.5 m beyond T, reachable from A by a jump once T is gone.
constexpr const char* THREE_SQUARES = R"({
  "verts": [[0,0,0], [1,0,0], [1,0,1], [0,0,1], [2,0,0], [2,0,1], [2.4,0,-1], [2.6,0,-1], [2.6,0,2], [2.4,0,2]],
  "polys": [[0,1,2,3], [1,4,5,2], [6,7,8,9]],
  "links": [[[1, [1,0,0], [1,0,1]]], [[0, [1,0,0], [1,0,1]]], []]
})";

// Keeps the lines that mention "navmesh", so that messages about other files don't upset the exact
// comparisons. Warnings about navmesh.json pass too, because their path contains the word.
std::vector<std::string> navmesh_lines(const LogCapture& capture) {
    std::vector<std::string> lines = capture.lines();
    std::erase_if(lines, [](const std::string& line) { return line.find("navmesh") == std::string::npos; });
    return lines;
}

// The middle square is removed, leaving A as polygon 0 and the strip as polygon 1. A's link to the
// square goes with it, so its one remaining link is the jump. The strip's centre line is 1.5 m
// from A's edge, the second probe, so the landing is at x = 1 + 1.5 + 0.6 = 3.1. The second jump
// in the log is the one back from the strip.
TEST(LoadNavmesh, LeavesOutTrampolinesAndJumpsBetweenTheParts) {
    DataDir data;
    data.write("maps/arena/navmesh.json", THREE_SQUARES);
    data.write("maps/arena/colliders.json", std::string("[") + TRAMPOLINE + "]");
    LogCapture capture;
    const NavMesh mesh = load_navmesh(data.path(), "arena");
    EXPECT_EQ(navmesh_lines(capture), (std::vector<std::string>{
                                          "info navmesh: 1 polygons on trampolines left out",
                                          "info navmesh: 2 jumps between separate parts",
                                          "info navmesh: 2 polygons",
                                      }));
    EXPECT_TRUE(mesh.has_trampolines);
    ASSERT_EQ(mesh.polygons.size(), 2u);
    ASSERT_EQ(mesh.polygons[0].links.size(), 1u);
    EXPECT_EQ(mesh.polygons[0].links[0].neighbour, 1u);
    EXPECT_EQ(mesh.polygons[0].links[0].a, glm::vec3(3.1f, 0, 0.5f));
    // The path begins with the landing point, which shows that the loaded jump can be used by the
    // path search and not just counted.
    const auto path = find_path(mesh, {0.5f, 0, 0.5f}, {2.5f, 0, 1.5f});
    ASSERT_TRUE(path);
    EXPECT_EQ(path->front(), glm::vec3(3.1f, 0, 0.5f));
}

// The map is "Arena" but its settings are under "arena", so the gravity is found despite the
// different case. At 30 the 1.5 m gap that was jumpable without a settings file is out of reach,
// and the line about jumps is absent when there are none.
TEST(LoadNavmesh, TheMapsGravityLimitsTheJumps) {
    DataDir data;
    data.write("maps/Arena/navmesh.json", THREE_SQUARES);
    data.write("maps/Arena/colliders.json", std::string("[") + TRAMPOLINE + "]");
    data.write("maps/scenes.json", R"({"arena": {"gravity": 30}})");
    LogCapture capture;
    const NavMesh mesh = load_navmesh(data.path(), "Arena");
    EXPECT_EQ(navmesh_lines(capture), (std::vector<std::string>{
                                          "info navmesh: 1 polygons on trampolines left out",
                                          "info navmesh: 2 polygons",
                                      }));
    EXPECT_TRUE(mesh.polygons[0].links.empty());
}

// Without boxes the middle square stays and A keeps its ordinary link to it. The strip remains cut
// off, since the jump pass does not run.
TEST(LoadNavmesh, WithoutCollidersKeepsEveryPolygonAndAddsNoJumps) {
    DataDir data;
    data.write("maps/arena/navmesh.json", THREE_SQUARES);
    LogCapture capture;
    const NavMesh mesh = load_navmesh(data.path(), "arena");
    EXPECT_EQ(navmesh_lines(capture), (std::vector<std::string>{"info navmesh: 3 polygons"}));
    EXPECT_FALSE(mesh.has_trampolines);
    EXPECT_EQ(mesh.polygons.size(), 3u);
    EXPECT_EQ(mesh.polygons[0].links.size(), 1u);
}

TEST(LoadNavmesh, AnUnreadableFileGivesTheEmptyMeshAndAWarning) {
    struct Case {
        const char* text;  // nullptr: no file at all
        const char* reason;
    };
    const Case cases[] = {
        {nullptr, "No such file or directory"},
        {R"({"verts": [[0,0,0]], "polys": [[0, 1]], "links": [[]]})", "polygon 0 names vertex 1 of 1"},
        {R"({"verts": [[0,0,0]], "polys": [[0]], "links": [[[3, [0,0,0], [0,0,0]]]]})", "polygon 0 links to polygon 3 of 1"},
        {R"({"verts": [[0,0,0]], "polys": [[0]]})", "missing field `links`"},
    };
    // A new data folder for each case keeps an earlier file from standing in for a missing one.
    for (const Case& c : cases) {
        DataDir data;
        if (c.text) data.write("maps/arena/navmesh.json", c.text);
        LogCapture capture;
        const NavMesh mesh = load_navmesh(data.path(), "arena");
        EXPECT_TRUE(mesh.polygons.empty());
        EXPECT_FALSE(mesh.has_trampolines);
        const auto lines = navmesh_lines(capture);
        ASSERT_EQ(lines.size(), 1u);
        const std::string prefix = "warning " + (data.path() / "maps/arena/navmesh.json").string() + ": ";
        // Finding the prefix at position 0 means the line starts with the level and the full path;
        // the reason may stand anywhere after it.
        EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_TRUE(lines[0].ends_with(" (no path finding; run export_navmesh.py)")) << lines[0];
    }
}

// Two forms of name are tried, one climbing with ".." and one absolute. An empty mesh alone would
// prove little, since a missing file gives one too, so the log must also say that the name was
// refused.
TEST(LoadNavmesh, AMapNameThatLeavesTheDataDirectoryReadsNothing) {
    support::TempFolder outside;
    outside.write("maps/arena/navmesh.json", THREE_SQUARES);
    DataDir data;
    for (const std::string& name : {"../" + outside.path().filename().string() + "/maps/arena",
                                    (outside.path() / "maps/arena").string()}) {
        LogCapture capture;
        EXPECT_TRUE(load_navmesh(data.path(), name).polygons.empty()) << name;
        EXPECT_NE(capture.text().find("not a path inside the data directory"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace navmesh
