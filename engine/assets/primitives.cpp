/*
 * Builds a sphere by splitting each triangle of an icosahedron in four, once per level. Points sit
 * in one list as unit vectors and triangles refer to them by index; midpoint extends that list and
 * remembers each split edge, so neighbours share vertices. The unit points end up as normals and,
 * scaled by the radius, as positions.
 */
#include "engine/assets/primitives.hpp"

#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace quill::assets {
namespace {

using Triangle = std::array<std::uint32_t, 3>;

struct Sphere {
    std::vector<glm::vec3> points;  // unit length
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> midpoints;

    // The shared midpoint of an edge, made once for both triangles beside it.
    std::uint32_t midpoint(std::uint32_t a, std::uint32_t b) {
        // Neighbours walk their common edge in opposite directions, so (5, 2) and (2, 5) must give
        // one key.
        const auto key = a < b ? std::pair{a, b} : std::pair{b, a};
        // The size before the push is the index the new point will get.
        const auto [it, added] = midpoints.try_emplace(key, static_cast<std::uint32_t>(points.size()));
        if (added) points.push_back(glm::normalize(points[a] + points[b]));
        return it->second;
    }
};

constexpr float PI = 3.14159265358979f;

}  // namespace

Mesh icosphere(float radius, std::uint32_t subdivisions) {
    // The golden ratio, which makes all edges between the twelve corners below equally long.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    Sphere sphere;
    for (const glm::vec3 corner : {glm::vec3(-1, t, 0), glm::vec3(1, t, 0), glm::vec3(-1, -t, 0), glm::vec3(1, -t, 0),
                                   glm::vec3(0, -1, t), glm::vec3(0, 1, t), glm::vec3(0, -1, -t), glm::vec3(0, 1, -t),
                                   glm::vec3(t, 0, -1), glm::vec3(t, 0, 1), glm::vec3(-t, 0, -1), glm::vec3(-t, 0, 1)})
        sphere.points.push_back(glm::normalize(corner));
    std::vector<Triangle> triangles = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                       {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                       {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (std::uint32_t level = 0; level < subdivisions; ++level) {
        std::vector<Triangle> finer;
        // 20 triangles become 80, then 320; with no subdivisions the icosahedron itself remains.
        finer.reserve(triangles.size() * 4);
        for (const auto [a, b, c] : triangles) {
            const std::uint32_t ab = sphere.midpoint(a, b), bc = sphere.midpoint(b, c), ca = sphere.midpoint(c, a);
            // Three corner triangles and the middle one, each wound like the triangle they
            // replace.
            finer.insert(finer.end(), {Triangle{a, ab, ca}, Triangle{b, bc, ab}, Triangle{c, ca, bc}, Triangle{ab, bc, ca}});
        }
        triangles = std::move(finer);
    }

    Mesh mesh;
    mesh.normals = sphere.points;
    for (const glm::vec3 n : sphere.points) {
        mesh.positions.push_back(n * radius);
        // The angle around Y maps to u, with +X at 0.5; height maps to v, from 0 at the +Y pole to
        // 1 at -Y.
        mesh.uv0.emplace_back(0.5f + std::atan2(n.z, n.x) / (2.0f * PI), 0.5f - std::asin(n.y) / PI);
    }
    std::vector<std::uint32_t> indices;
    indices.reserve(triangles.size() * 3);
    for (const auto& triangle : triangles) indices.insert(indices.end(), triangle.begin(), triangle.end());
    mesh.indices = std::move(indices);
    return mesh;
}

}  // namespace quill::assets
