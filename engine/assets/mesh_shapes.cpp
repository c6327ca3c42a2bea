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

}  // namespace quill::assets
