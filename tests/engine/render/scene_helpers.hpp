#pragma once
// Small meshes and views for the drawing tests.
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/frame.hpp"
#include "engine/render/gpu_mesh.hpp"
#include "engine/render/render.hpp"

namespace quill::render::testing {

struct MeshArrays {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv0;
    std::vector<glm::vec2> uv1;
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
    std::vector<std::uint32_t> indices;

    GpuMesh upload() const {
        MeshSource source;
        source.positions = positions;
        source.normals = normals;
        source.uv0 = uv0;
        source.uv1 = uv1;
        source.joints = joints;
        source.weights = weights;
        source.indices32 = indices;
        return upload_mesh(source);
    }
};

// A square of side 2 * half in the xz plane at height 0, facing +y.
inline MeshArrays floor_quad(float half) {
    MeshArrays m;
    m.positions = {{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}};
    m.normals.assign(4, {0, 1, 0});
    m.uv0 = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// A square in the xy plane at z 0, facing +z (toward a camera on +z).
inline MeshArrays wall_quad(float half) {
    MeshArrays m;
    m.positions = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    m.normals.assign(4, {0, 0, 1});
    m.uv0 = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

inline ViewData camera_at(glm::vec3 eye, glm::vec3 target, float fov_degrees = 60.0f) {
    ViewData view;
    view.position = eye;
    const glm::vec3 up = std::abs(glm::normalize(target - eye).y) > 0.99f ? glm::vec3(0, 0, -1) : glm::vec3(0, 1, 0);
    view.view = glm::lookAt(eye, target, up);
    view.projection = projection_matrix(PerspectiveProjection{glm::radians(fov_degrees), 1.0f, 0.1f, 100.0f}, 1.0f);
    return view;
}

inline DrawItem draw_of(const GpuMesh& mesh, glm::mat4 model = glm::mat4(1.0f)) {
    DrawItem item;
    item.mesh = &mesh;
    item.model = model;
    item.world_bounds = transform_bounds(mesh.bounds, model);
    item.material.metallic = 0.0f;
    item.material.roughness = 1.0f;
    item.material.reflectance = 0.0f;  // no specular: the tests read diffuse light only
    return item;
}

}  // namespace quill::render::testing
