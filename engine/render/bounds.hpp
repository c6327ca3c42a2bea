#pragma once
// Axis-aligned boxes and view frustums for culling.
#include <array>

#include <glm/glm.hpp>

namespace quill::render {

struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 half_extent() const { return (max - min) * 0.5f; }
};

// The box around the points; an empty list gives the zero box.
Aabb bounds_of(const glm::vec3* points, std::size_t count);
// The world box around a local box moved by an affine matrix.
Aabb transform_bounds(const Aabb& local, const glm::mat4& matrix);
Aabb merge(const Aabb& a, const Aabb& b);

// Six planes (inward normals, xyz·p + w >= 0 inside) taken from a view-projection matrix.
struct Frustum {
    std::array<glm::vec4, 6> planes{};
};
Frustum frustum_of(const glm::mat4& view_projection);
// False only when the box lies wholly outside one plane.
bool intersects(const Frustum& frustum, const Aabb& box);

// Whether a sphere touches a box (a local light's reach against a mesh).
bool sphere_touches(const Aabb& box, glm::vec3 center, float radius);

}  // namespace quill::render
