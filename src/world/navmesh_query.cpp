/*
 * Finds routes across the polygons and answers point lookups on them. find_path maps start and
 * goal to polygons, search_portals runs A* between these and gives back the portals crossed, and
 * pull_string shortens that chain to waypoints by skipping portals a straight line already passes
 * through. The lookup of the polygon under a point works in XZ with a separate limit on height, so
 * floors above each other stay apart. The mesh is only read; the search state is local to each
 * call.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "world/navmesh.hpp"
#include "world/navmesh_heap.hpp"

namespace navmesh {

namespace {

// Compared with a cross product, not a distance; a point this close to an edge's line gives no
// sign.
constexpr float EDGE_EPSILON = 0.000001f;
constexpr float HEIGHT_RANGE = 3.0f;
constexpr float NEAREST_RANGE_SQUARED = 9.0f;

glm::vec2 xz(glm::vec3 p) { return {p.x, p.z}; }

std::optional<std::uint32_t> polygon_under(std::span<const NavPolygon> polygons, glm::vec3 p) {
    std::optional<std::uint32_t> best;
    float best_height = 0;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const float height = std::abs(polygons[i].centre.y - p.y);
        // The height test comes first and is negated so that NaN fails it: inside_xz would accept
        // a polygon without vertices.
        if (!(height < HEIGHT_RANGE) || !inside_xz(polygons[i].vertices, p)) continue;
        if (best && !(height < best_height)) continue;
        best = static_cast<std::uint32_t>(i);
        best_height = height;
    }
    return best;
}

struct Nearest {
    std::uint32_t polygon = 0;
    float distance_squared = 0;
};

// NaN distances (polygons without vertices) are skipped: under the total order a NaN with its
// sign bit set would otherwise sort before every real distance.
std::optional<Nearest> nearest_centre(std::span<const NavPolygon> polygons, glm::vec3 p) {
    std::optional<Nearest> best;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const glm::vec3 d = polygons[i].centre - p;
        const float distance_squared = glm::dot(d, d);
        if (std::isnan(distance_squared)) continue;
        // Strictly less, so on equal distances the lower index stays.
        if (best && !key_less(distance_squared, best->distance_squared)) continue;
        best = Nearest{static_cast<std::uint32_t>(i), distance_squared};
    }
    return best;
}

struct Visit {
    float cost = 0;
    // Where the path enters the polygon: the middle of the portal taken, or the start point. The
    // next leg's cost is measured from here.
    glm::vec3 entry{};
    std::uint32_t from = 0;       // predecessor polygon
    std::uint32_t via_link = 0;   // index of the link taken in it
    bool has_from = false;
};

struct Portal {
    glm::vec3 a{};
    glm::vec3 b{};
};

// A* over polygons; the portals crossed from s to t, first one first.
std::optional<std::vector<Portal>> search_portals(const NavMesh& mesh, std::uint32_t s, std::uint32_t t,
                                                  glm::vec3 start, glm::vec3 goal, std::size_t& expansions) {
    const auto& polygons = mesh.polygons;
    std::unordered_map<std::uint32_t, Visit> visits;
    visits.reserve(1024);
    visits[s] = Visit{0, start, 0, 0, false};
    NavHeap heap;
    // The key can be 0 because this is the only entry when it is popped.
    heap_push(heap, {s, 0});
    expansions = 0;
    for (;;) {
        const auto top = heap_pop(heap);
        if (!top) return std::nullopt;
        const std::uint32_t c = top->polygon;
        // The search ends when the goal is popped, not when it is first reached, so a cheaper
        // route found in between can still replace the first one.
        if (c == t) break;
        if (++expansions > MAX_EXPANSIONS) return std::nullopt;
        // No closed set: a stale entry expands again with the polygon's current cost and entry.
        const Visit current = visits[c];
        const auto& links = polygons[c].links;
        for (std::size_t i = 0; i < links.size(); ++i) {
            const NavLink& link = links[i];
            if (link.neighbour >= polygons.size()) continue;
            const glm::vec3 mid = (link.a + link.b) * 0.5f;
            const float cost = current.cost + glm::distance(current.entry, mid);
            auto [it, fresh] = visits.try_emplace(link.neighbour);
            if (!fresh && !(it->second.cost > cost)) continue;
            it->second = Visit{cost, mid, c, static_cast<std::uint32_t>(i), true};
            // An improved polygon is pushed again and its old entry stays in the heap. The key
            // adds the straight distance to the goal, which no route can undercut.
            heap_push(heap, {link.neighbour, cost + glm::distance(mid, goal)});
        }
    }

    // Costs never rise along predecessors, so the chain ends at s; the bound guards NaN input.
    std::vector<Portal> portals;
    for (std::uint32_t p = t; p != s;) {
        const Visit& visit = visits[p];
        if (!visit.has_from || portals.size() >= visits.size()) return std::nullopt;
        const NavLink& link = polygons[visit.from].links[visit.via_link];
        portals.push_back({link.a, link.b});
        p = visit.from;
    }
    std::reverse(portals.begin(), portals.end());
    return portals;
}

// Each portal pulled in from both ends, so paths keep off the walls.
Portal narrowed(const Portal& portal) {
    const glm::vec2 span = xz(portal.b) - xz(portal.a);
    const float length = glm::length(span);
    const glm::vec2 u = length > 0 ? span / length : glm::vec2(0);
    // 15 % off each end, at most 0.4: a portal 2 long loses 0.3 per end and keeps 1.4, one 4 long
    // keeps 3.2. A jump link has length 0 and stays a point.
    const float shrink = std::min(0.15f * length, 0.4f);
    const glm::vec2 a = xz(portal.a) + u * shrink;
    const glm::vec2 b = xz(portal.b) - u * shrink;
    return {{a.x, portal.a.y, a.y}, {b.x, portal.b.y, b.y}};
}

// Whether the two segments meet in XZ; t runs along the path and u along the portal. From (0, 0)
// to (4, 0) with a portal from (2, -1) to (2, 1), den is 8 and t and u are both 0.5.
bool crosses(glm::vec3 from, glm::vec3 to, const Portal& portal) {
    const glm::vec2 d = xz(to) - xz(from);
    const glm::vec2 e = xz(portal.b) - xz(portal.a);
    const glm::vec2 w = xz(portal.a) - xz(from);
    const float den = d.x * e.y - d.y * e.x;
    // Parallel, or one segment is a point. Jump links end up here, so pull_string cannot skip a
    // landing point.
    if (std::abs(den) < 0.000000001f) return false;
    const float t = (e.y * w.x - e.x * w.y) / den;
    const float u = (d.y * w.x - d.x * w.y) / den;
    constexpr float lo = -0.0001f;
    constexpr float hi = 1.0001f;
    return t >= lo && t <= hi && u >= lo && u <= hi;
}

std::vector<glm::vec3> pull_string(glm::vec3 start, glm::vec3 goal, const std::vector<Portal>& portals) {
    std::vector<glm::vec3> waypoints;
    std::vector<Portal> narrow;
    waypoints.reserve(portals.size() + 1);
    narrow.reserve(portals.size());
    for (const Portal& portal : portals) {
        waypoints.push_back((portal.a + portal.b) * 0.5f);
        narrow.push_back(narrowed(portal));
    }
    waypoints.push_back(goal);

    std::vector<glm::vec3> result;
    glm::vec3 q = start;
    std::size_t c = 0;
    while (c < waypoints.size()) {
        // The highest reachable index wins, so scanning down stops at the first reachable one.
        std::size_t best = c;
        // Waypoint j lies behind portals c to j - 1, so the line has to cross each of them. If no
        // j passes, `best` stays c and the loop still moves on by one waypoint.
        for (std::size_t j = waypoints.size() - 1; j > c; --j) {
            bool reachable = true;
            for (std::size_t k = c; k < j && reachable; ++k) reachable = crosses(q, waypoints[j], narrow[k]);
            if (reachable) {
                best = j;
                break;
            }
        }
        result.push_back(waypoints[best]);
        q = waypoints[best];
        c = best + 1;
    }
    return result;
}

}  // namespace

// Works for either outline direction. For the square (0, 0), (2, 0), (2, 2), (0, 2) the point (1,
// 1) gives 2 on each edge, while (3, 1) gives 6, 2 and then -2 and is outside.
bool inside_xz(std::span<const glm::vec3> outline, glm::vec3 p) {
    if (outline.empty()) return true;
    bool positive = false;
    bool negative = false;
    glm::vec3 a = outline.back();  // the closing edge first: the order does not change the answer
    for (const glm::vec3& b : outline) {
        const float side = (p.z - a.z) * (b.x - a.x) - (p.x - a.x) * (b.z - a.z);
        a = b;
        if (std::abs(side) < EDGE_EPSILON) continue;
        (side > 0 ? positive : negative) = true;
        if (positive && negative) return false;
    }
    return true;
}

std::optional<std::uint32_t> nav_polygon_at(std::span<const NavPolygon> polygons, glm::vec3 p) {
    if (polygons.empty()) return std::nullopt;
    if (auto under = polygon_under(polygons, p)) return under;
    const auto nearest = nearest_centre(polygons, p);
    if (!nearest || !(nearest->distance_squared < NEAREST_RANGE_SQUARED)) return std::nullopt;
    return nearest->polygon;
}

// Unlike in nav_polygon_at, the fallback has no range limit, so a far point still gets the nearest
// centre.
std::optional<glm::vec3> snap_to_navmesh(const NavMesh& mesh, glm::vec3 p) {
    if (mesh.polygons.empty()) return std::nullopt;
    if (auto under = polygon_under(mesh.polygons, p)) return glm::vec3(p.x, mesh.polygons[*under].centre.y, p.z);
    const auto nearest = nearest_centre(mesh.polygons, p);
    if (!nearest) return std::nullopt;
    return mesh.polygons[nearest->polygon].centre;
}

std::optional<std::vector<glm::vec3>> find_path(const NavMesh& mesh, glm::vec3 start, glm::vec3 goal,
                                                std::size_t& expansions) {
    expansions = 0;
    const auto s = nav_polygon_at(mesh.polygons, start);
    const auto t = nav_polygon_at(mesh.polygons, goal);
    if (!s || !t) return std::nullopt;
    // No portal to cross: the goal is the whole path.
    if (*s == *t) return std::vector<glm::vec3>{goal};
    const auto portals = search_portals(mesh, *s, *t, start, goal, expansions);
    if (!portals) return std::nullopt;
    return pull_string(start, goal, *portals);
}

std::optional<std::vector<glm::vec3>> find_path(const NavMesh& mesh, glm::vec3 start, glm::vec3 goal) {
    std::size_t expansions = 0;
    return find_path(mesh, start, goal, expansions);
}

}  // namespace navmesh
