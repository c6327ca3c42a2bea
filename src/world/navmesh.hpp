#pragma once
// The map's navigation polygons, built once per match start, and the read-only path queries
// the bots call on them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/result.hpp"
#include "shell/engine.hpp"

namespace navmesh {

// A directed link from the polygon that stores it to `neighbour` through the portal a..b.
// A jump link has a == b == the landing point.
struct NavLink {
    std::uint32_t neighbour = 0;
    glm::vec3 a{};
    glm::vec3 b{};
};

struct NavPolygon {
    std::vector<glm::vec3> vertices;  // outline; the closing edge runs from the last back to the first
    std::vector<NavLink> links;       // the file's links, then the jump links added at load
    glm::vec3 centre{};               // vertex mean; NaN without vertices, so no test accepts it
};

struct NavMesh {
    std::vector<NavPolygon> polygons;  // a polygon's position is the index links use
    bool has_trampolines = false;
    bool loaded = false;  // the map's navmesh.json was read
};

// navmesh.json as written by the exporter.
struct NavFile {
    std::vector<glm::vec3> verts;
    std::vector<std::vector<std::uint32_t>> polys;
    std::vector<std::vector<NavLink>> links;
};

// A collider's shape ("kind" in colliders.json); the navigation view tells only boxes ("box") from
// the other shapes.
enum class NavColliderKind : std::uint8_t { Box, Other };

// The navigation view of one colliders.json record.
struct NavCollider {
    NavColliderKind kind = NavColliderKind::Other;
    std::array<float, 16> world{};  // column by column; the fourth column is the translation
    glm::vec3 center{};
    std::optional<glm::vec3> size;
    std::optional<std::string> tag;
};

// World-space axis-aligned box.
struct Box {
    glm::vec3 min{};
    glm::vec3 max{};
};

// What a build did, for the load's log lines.
struct NavBuild {
    NavMesh mesh;
    std::optional<std::size_t> left_out;  // polygons removed on trampolines; none without boxes
    std::size_t jumps = 0;
};

inline constexpr std::size_t MAX_EXPANSIONS = 20000;

// --- building ---

// Gathers each polygon's vertices and links (the shorter of `polys` and `links` decides the
// count). A vertex index or link neighbour out of range makes the file unreadable.
core::Result<std::vector<NavPolygon>> build_nav_polygons(const NavFile& file);

bool is_trampoline_box(const NavCollider& record);
Box trampoline_box(const NavCollider& record);
bool on_trampoline(glm::vec3 centre, std::span<const Box> boxes);

// Removes the polygons whose centre lies on a box, renumbers the rest and drops links to the
// removed ones. Returns the number removed.
std::size_t remove_trampoline_polygons(std::vector<NavPolygon>& polygons, std::span<const Box> boxes);

// Part number per polygon: flood fill along outgoing links in index order.
std::vector<std::uint32_t> nav_parts(std::span<const NavPolygon> polygons);

// Appends one-way jump links between separate parts that a jump under `gravity` bridges.
// Returns the number added.
std::size_t add_jump_links(std::vector<NavPolygon>& polygons, float gravity);

// Trampoline removal (when there are boxes) and jump links (only then).
NavBuild build_navmesh(std::vector<NavPolygon> polygons, std::span<const Box> boxes, float gravity);

// --- files ---

core::Result<NavFile> parse_navmesh_json(std::string_view text);
// The trampoline boxes of a colliders.json text, in file order; none when it does not parse.
std::vector<Box> parse_trampoline_boxes(std::string_view text);

// Reads maps/<map>/navmesh.json and colliders.json under the data directory and the map's
// gravity, builds and logs. An unreadable navmesh.json gives the empty mesh and a warning.
NavMesh load_navmesh(const std::filesystem::path& data_dir, std::string_view map);

// --- queries (read-only, no logging) ---

// XZ inside test: the edge cross products all share one sign, near-zero ones ignored.
bool inside_xz(std::span<const glm::vec3> outline, glm::vec3 p);

std::optional<std::uint32_t> nav_polygon_at(std::span<const NavPolygon> polygons, glm::vec3 p);

// p with the height of the polygon under it, else the nearest polygon centre.
std::optional<glm::vec3> snap_to_navmesh(const NavMesh& mesh, glm::vec3 p);

// Waypoints from start to goal: the start is left out, the goal is the last entry, unchanged.
std::optional<std::vector<glm::vec3>> find_path(const NavMesh& mesh, glm::vec3 start, glm::vec3 goal);
// The same search, also counting the expansions (pops of polygons other than the goal's).
std::optional<std::vector<glm::vec3>> find_path(const NavMesh& mesh, glm::vec3 start, glm::vec3 goal,
                                                std::size_t& expansions);

}  // namespace navmesh
