// Arbitrary bytes as navmesh.json, then (after the first NUL byte) colliders.json: the readers,
// the build and a few queries must neither crash nor hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "world/navmesh.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view navmesh_text = input.substr(0, split);
    const std::string_view colliders_text = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    auto file = navmesh::parse_navmesh_json(navmesh_text);
    if (!file) return 0;
    auto polygons = navmesh::build_nav_polygons(*file);
    if (!polygons) return 0;
    const auto boxes = navmesh::parse_trampoline_boxes(colliders_text);
    const float gravity = boxes.empty() ? 9.81f : 0.1f + static_cast<float>(boxes.size());
    const navmesh::NavMesh mesh = navmesh::build_navmesh(std::move(*polygons), boxes, gravity).mesh;

    // Queries between the first few vertices and centres, which lie on or near the mesh.
    std::vector<glm::vec3> points = {{0, 0, 0}};
    for (const navmesh::NavPolygon& polygon : mesh.polygons) {
        if (points.size() >= 8) break;
        points.push_back(polygon.centre);
        if (!polygon.vertices.empty()) points.push_back(polygon.vertices.front());
    }
    for (const glm::vec3& a : points) {
        (void)navmesh::snap_to_navmesh(mesh, a);
        for (const glm::vec3& b : points) (void)navmesh::find_path(mesh, a, b);
    }
    return 0;
}
