/*
 * Turns the parsed vertex, polygon and link lists into polygons that hold their own outlines,
 * links and centres, then adapts them to maps with trampolines. build_nav_polygons comes first and
 * rejects bad indices. build_navmesh then takes the polygons over, cuts out those on trampoline
 * boxes and joins separate parts with one-way jump links. A polygon's position in the vector is
 * the index links use, so a step that moves polygons has to rewrite the links too.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "shell/engine.hpp"
#include "world/navmesh.hpp"

namespace navmesh {

namespace {

constexpr std::uint32_t NO_PART = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t REMOVED = std::numeric_limits<std::uint32_t>::max();

glm::vec3 mean(std::span<const glm::vec3> points) {
    if (points.empty()) return glm::vec3(std::numeric_limits<float>::quiet_NaN());
    glm::vec3 sum(0);
    for (const glm::vec3& p : points) sum += p;
    return sum / static_cast<float>(points.size());
}

glm::vec3 column(const std::array<float, 16>& m, std::size_t c) { return {m[4 * c], m[4 * c + 1], m[4 * c + 2]}; }

glm::vec2 xz(glm::vec3 p) { return {p.x, p.z}; }

// True when one of the polygon's portals has its midpoint on (near) the edge a..b.
bool edge_carries_portal(const NavPolygon& polygon, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = b - a;
    for (const NavLink& link : polygon.links) {
        const glm::vec2 m = (xz(link.a) + xz(link.b)) * 0.5f;
        // The closest point of the edge to the midpoint, as a fraction from a to b. The lower
        // bound on the squared length avoids a division by zero when a and b coincide in XZ.
        const float t = std::clamp(glm::dot(m - a, d) / std::max(glm::dot(d, d), 0.000001f), 0.0f, 1.0f);
        if (glm::distance(m, a + d * t) < 0.15f) return true;
    }
    return false;
}

// Horizontal reach of a bot's jump to a target dy above the take-off height; NaN when the jump
// cannot rise that high.
float jump_reach(float gravity, float dy) {
    // The squared vertical speed left at height dy after a take-off at speed 5. With gravity 10
    // and dy 0 the flight lasts (5 + 5) / 10 = 1 and the reach is 4.76; at dy 1.25 lift is 0 and
    // the reach 2.38; a higher target gives NaN.
    const float lift = 25.0f - 2.0f * gravity * dy;
    if (!(lift >= 0)) return std::numeric_limits<float>::quiet_NaN();
    return 0.8f * 5.95f * (5.0f + std::sqrt(lift)) / gravity;
}

struct Jump {
    std::uint32_t from = 0;
    NavLink link;
};

// Walks outward from the middle of edge a..b in steps of 0.75 up to 9 and links to the first
// polygon of another part that a jump can reach. Nearer probes win, then the lower index. With
// gravity 10 and level ground the fifth step is the last usable one: 3.75 + 0.6 is within 4.76,
// 4.5 + 0.6 is not.
std::optional<NavLink> probe_edge(std::span<const NavPolygon> polygons, std::span<const std::uint32_t> parts,
                                  std::size_t p, glm::vec3 a, glm::vec3 b, float gravity) {
    const NavPolygon& polygon = polygons[p];
    if (edge_carries_portal(polygon, xz(a), xz(b))) return std::nullopt;
    if (glm::distance(a, b) < 0.5f) return std::nullopt;
    const glm::vec2 d = xz(b) - xz(a);
    const float length = glm::length(d);
    glm::vec2 n = length > 0 ? glm::vec2(d.y, -d.x) / length : glm::vec2(0);
    const glm::vec3 mid = (a + b) * 0.5f;
    // The perpendicular may point either way, depending on the outline's direction; turn it away
    // from the centre.
    if ((mid.x - polygon.centre.x) * n.x + (mid.z - polygon.centre.z) * n.y < 0) n = -n;

    for (int k = 1; k <= 12; ++k) {
        const float s = 0.75f * static_cast<float>(k);
        const glm::vec3 probe(mid.x + n.x * s, 0, mid.z + n.y * s);
        const float needed = s + 0.6f;
        for (std::size_t q = 0; q < polygons.size(); ++q) {
            if (parts[q] == parts[p]) continue;
            const float dy = polygons[q].centre.y - mid.y;
            // A polygon without vertices has a NaN centre and drops out here, before inside_xz,
            // which accepts an empty outline.
            if (!(dy > -8.0f)) continue;
            if (!(jump_reach(gravity, dy) >= needed)) continue;
            if (!inside_xz(polygons[q].vertices, probe)) continue;
            const glm::vec3 landing(probe.x + n.x * 0.6f, polygons[q].centre.y, probe.z + n.y * 0.6f);
            return NavLink{static_cast<std::uint32_t>(q), landing, landing};
        }
    }
    return std::nullopt;
}

}  // namespace

core::Result<std::vector<NavPolygon>> build_nav_polygons(const NavFile& file) {
    const std::size_t count = std::min(file.polys.size(), file.links.size());
    std::vector<NavPolygon> polygons(count);
    for (std::size_t i = 0; i < count; ++i) {
        NavPolygon& polygon = polygons[i];
        polygon.vertices.reserve(file.polys[i].size());
        for (const std::uint32_t v : file.polys[i]) {
            if (v >= file.verts.size())
                return core::fail(fmt::format("polygon {} names vertex {} of {}", i, v, file.verts.size()));
            polygon.vertices.push_back(file.verts[v]);
        }
        for (const NavLink& link : file.links[i]) {
            // Checked against the shortened count, so a link to a polygon cut off by it fails too.
            if (link.neighbour >= count)
                return core::fail(fmt::format("polygon {} links to polygon {} of {}", i, link.neighbour, count));
        }
        polygon.links = file.links[i];
        polygon.centre = mean(polygon.vertices);
    }
    return polygons;
}

bool is_trampoline_box(const NavCollider& record) {
    return record.kind == NavColliderKind::Box && record.tag == "Trampoline";
}

Box trampoline_box(const NavCollider& record) {
    const glm::vec3 half = record.size ? *record.size * 0.5f : glm::vec3(0.5f);
    const glm::vec3 x = column(record.world, 0);
    const glm::vec3 y = column(record.world, 1);
    const glm::vec3 z = column(record.world, 2);
    const glm::vec3 origin = column(record.world, 3);
    Box box{glm::vec3(std::numeric_limits<float>::infinity()), glm::vec3(-std::numeric_limits<float>::infinity())};
    // All eight corners are transformed because under rotation any of them can be the extreme one.
    // The bits of `corner` pick the signs: 5 is +x, -y, +z.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 local(record.center.x + ((corner & 1) ? half.x : -half.x),
                              record.center.y + ((corner & 2) ? half.y : -half.y),
                              record.center.z + ((corner & 4) ? half.z : -half.z));
        const glm::vec3 world = x * local.x + y * local.y + z * local.z + origin;
        box.min = glm::min(box.min, world);
        box.max = glm::max(box.max, world);
    }
    return box;
}

// The height range is widened by 1 below and 1.5 above: a box from 0 to 2 covers centres from -1
// to 3.5. A NaN centre fails the comparisons, so polygons without vertices stay.
bool on_trampoline(glm::vec3 centre, std::span<const Box> boxes) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const Box& box) {
        return box.min.x <= centre.x && centre.x <= box.max.x && box.min.z <= centre.z && centre.z <= box.max.z &&
               box.min.y - 1.0f <= centre.y && centre.y <= box.max.y + 1.5f;
    });
}

std::size_t remove_trampoline_polygons(std::vector<NavPolygon>& polygons, std::span<const Box> boxes) {
    // All new numbers are settled before a link is rewritten, since links can point to later
    // polygons. If polygon 1 of 0..3 goes, 2 becomes 1 and 3 becomes 2.
    std::vector<std::uint32_t> renumbered(polygons.size(), REMOVED);
    std::uint32_t kept = 0;
    for (std::size_t i = 0; i < polygons.size(); ++i)
        if (!on_trampoline(polygons[i].centre, boxes)) renumbered[i] = kept++;

    std::vector<NavPolygon> remaining;
    remaining.reserve(kept);
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        if (renumbered[i] == REMOVED) continue;
        NavPolygon& polygon = remaining.emplace_back(std::move(polygons[i]));
        std::vector<NavLink> links;
        links.reserve(polygon.links.size());
        for (NavLink link : polygon.links) {
            if (link.neighbour >= renumbered.size() || renumbered[link.neighbour] == REMOVED) continue;
            link.neighbour = renumbered[link.neighbour];
            links.push_back(link);
        }
        polygon.links = std::move(links);
    }
    const std::size_t removed = polygons.size() - remaining.size();
    polygons = std::move(remaining);
    return removed;
}

// Links are followed one way only, so the result depends on the index order: with a single link
// from 0 to 1 both are part 0, with only 1 to 0 they are parts 0 and 1.
std::vector<std::uint32_t> nav_parts(std::span<const NavPolygon> polygons) {
    std::vector<std::uint32_t> parts(polygons.size(), NO_PART);
    std::vector<std::uint32_t> stack;
    std::uint32_t next = 0;
    for (std::size_t seed = 0; seed < polygons.size(); ++seed) {
        if (parts[seed] != NO_PART) continue;
        // An explicit stack: large meshes would overflow a recursive fill.
        parts[seed] = next;
        stack.push_back(static_cast<std::uint32_t>(seed));
        while (!stack.empty()) {
            const std::uint32_t p = stack.back();
            stack.pop_back();
            for (const NavLink& link : polygons[p].links) {
                if (link.neighbour >= polygons.size() || parts[link.neighbour] != NO_PART) continue;
                parts[link.neighbour] = next;
                stack.push_back(link.neighbour);
            }
        }
        ++next;
    }
    return parts;
}

std::size_t add_jump_links(std::vector<NavPolygon>& polygons, float gravity) {
    const std::vector<std::uint32_t> parts = nav_parts(polygons);
    if (std::none_of(parts.begin(), parts.end(), [](std::uint32_t part) { return part > 0; })) return 0;

    // Gathered first and added after the loop, so new links do not count as portals while other
    // edges are still being probed.
    std::vector<Jump> jumps;
    for (std::size_t p = 0; p < polygons.size(); ++p) {
        const auto& outline = polygons[p].vertices;
        for (std::size_t k = 0; k < outline.size(); ++k) {
            const auto link = probe_edge(polygons, parts, p, outline[k], outline[(k + 1) % outline.size()], gravity);
            if (link) jumps.push_back({static_cast<std::uint32_t>(p), *link});
        }
    }
    for (const Jump& jump : jumps) polygons[jump.from].links.push_back(jump.link);
    return jumps.size();
}

NavBuild build_navmesh(std::vector<NavPolygon> polygons, std::span<const Box> boxes, float gravity) {
    NavBuild build;
    build.mesh.polygons = std::move(polygons);
    if (boxes.empty()) return build;
    // Removal goes first: it changes the indices that jump links store and can split the mesh into
    // the parts the jumps join.
    build.left_out = remove_trampoline_polygons(build.mesh.polygons, boxes);
    build.mesh.has_trampolines = true;
    build.jumps = add_jump_links(build.mesh.polygons, gravity);
    return build;
}

}  // namespace navmesh
