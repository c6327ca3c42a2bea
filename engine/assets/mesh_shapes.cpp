/*
 * Builds small meshes from fixed corner layouts scaled by the caller's sizes. Each function fills
 * positions, normals and UVs in one vertex order, then sets indices that, for positive sizes, run
 * counter-clockwise seen from the side the normals face. The topology stays the default triangle
 * list.
 */
#include "engine/assets/mesh_shapes.hpp"

namespace quill::assets {

Mesh strip_mesh(float start_width, float end_width) {
    const float s = start_width * 0.5f;
    const float e = end_width * 0.5f;
    Mesh mesh;
    mesh.positions = {{-s, 0.0f, 0.0f}, {s, 0.0f, 0.0f}, {-e, 0.0f, 1.0f}, {e, 0.0f, 1.0f}};
    mesh.normals.assign(4, glm::vec3(0.0f, 1.0f, 0.0f));
    mesh.uv0 = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    mesh.indices = std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3};
    return mesh;
}

Mesh rectangle_mesh(float width, float height) {
    const float x = width * 0.5f;
    const float y = height * 0.5f;
    Mesh mesh;
    mesh.positions = {{-x, y, 0.0f}, {-x, -y, 0.0f}, {x, -y, 0.0f}, {x, y, 0.0f}};
    mesh.normals.assign(4, glm::vec3(0.0f, 0.0f, 1.0f));
    mesh.uv0 = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    mesh.indices = std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3};
    return mesh;
}

Mesh cube_mesh(float half_size) {
    const float h = half_size;
    Mesh mesh;
    std::vector<std::uint32_t> indices;
    // Per face: its normal and the two axes across it, chosen so that u x v = normal.
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& [normal, u, v] : faces) {
        // Taken before this face's corners are added, so the second face starts at 4 and uses 4,
        // 5, 6 and 4, 6, 7.
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const glm::vec2 c : corners) {
            // With h = 0.5, the first corner of the +X face is 0.5 * (1, -1, 1).
            mesh.positions.push_back(h * (normal + c.x * u + c.y * v));
            mesh.normals.push_back(normal);
            // V is flipped so that the corner at (-1, 1) reads (0, 0), the top left of the
            // texture.
            mesh.uv0.emplace_back((c.x + 1.0f) * 0.5f, (1.0f - c.y) * 0.5f);
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh.indices = std::move(indices);
    return mesh;
}

}  // namespace quill::assets
