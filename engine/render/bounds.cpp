/*
 * Builds boxes and frustum planes and tests them against each other, as plain functions without
 * shared state. A local box goes through transform_bounds into world space, where intersects holds
 * it against the planes that frustum_of took from a view-projection matrix.
 */
#include "engine/render/bounds.hpp"

#include <algorithm>

namespace quill::render {

Aabb bounds_of(const glm::vec3* points, std::size_t count) {
    if (count == 0) return {};
    Aabb box{points[0], points[0]};
    for (std::size_t i = 1; i < count; ++i) {
        box.min = glm::min(box.min, points[i]);
        box.max = glm::max(box.max, points[i]);
    }
    return box;
}

Aabb transform_bounds(const Aabb& local, const glm::mat4& matrix) {
    const glm::vec3 center = glm::vec3(matrix * glm::vec4(local.center(), 1.0f));
    const glm::vec3 half = local.half_extent();
    const glm::mat3 m(matrix);
    // Absolute columns add up the farthest reach of the three local axes, so no corner is
    // transformed: a quarter turn about z makes half sizes (2, 1, 1) into (1, 2, 1).
    const glm::vec3 extent = glm::abs(m[0]) * half.x + glm::abs(m[1]) * half.y + glm::abs(m[2]) * half.z;
    return Aabb{center - extent, center + extent};
}

Aabb merge(const Aabb& a, const Aabb& b) { return Aabb{glm::min(a.min, b.min), glm::max(a.max, b.max)}; }

Frustum frustum_of(const glm::mat4& m) {
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    Frustum f;
    f.planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (auto& plane : f.planes) plane /= glm::length(glm::vec3(plane));
    return f;
}

bool intersects(const Frustum& frustum, const Aabb& box) {
    const glm::vec3 center = box.center();
    const glm::vec3 half = box.half_extent();
    for (const auto& plane : frustum.planes) {
        const glm::vec3 n(plane);
        const float reach = glm::dot(glm::abs(n), half);
        // The box reaches this far along the normal: with normal x, w 0, centre -3 and half size
        // 2, even the nearest side at -1 is outside.
        if (glm::dot(n, center) + plane.w < -reach) return false;
    }
    return true;
}

bool sphere_touches(const Aabb& box, glm::vec3 center, float radius) {
    const glm::vec3 nearest = glm::clamp(center, box.min, box.max);
    const glm::vec3 d = nearest - center;
    return glm::dot(d, d) <= radius * radius;
}

}  // namespace quill::render
