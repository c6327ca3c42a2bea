#pragma once
// Small meshes built in code for the navmesh tests.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "world/navmesh.hpp"

namespace navmesh::testing {

// An outline with its centre computed the way the loader does.
inline NavPolygon polygon(std::vector<glm::vec3> outline, std::vector<NavLink> links = {}) {
    NavPolygon p;
    p.vertices = std::move(outline);
    p.links = std::move(links);
    glm::vec3 sum(0);
    for (const glm::vec3& v : p.vertices) sum += v;
    p.centre = sum / static_cast<float>(p.vertices.size());
    return p;
}

// The XZ rectangle [x0, x1] x [z0, z1] at height y.
inline NavPolygon rect(float x0, float z0, float x1, float z1, float y = 0, std::vector<NavLink> links = {}) {
    return polygon({{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, std::move(links));
}

// Unit squares along +x, each linked both ways to the next through their shared edge.
inline NavMesh corridor(std::size_t length) {
    NavMesh mesh;
    mesh.polygons.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const float x = static_cast<float>(i);
        std::vector<NavLink> links;
        if (i > 0) links.push_back({static_cast<std::uint32_t>(i - 1), {x, 0, 0}, {x, 0, 1}});
        if (i + 1 < length) links.push_back({static_cast<std::uint32_t>(i + 1), {x + 1, 0, 0}, {x + 1, 0, 1}});
        mesh.polygons.push_back(rect(x, 0, x + 1, 1, 0, std::move(links)));
    }
    return mesh;
}

}  // namespace navmesh::testing
