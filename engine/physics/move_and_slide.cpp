// Our kinematic character sweep: depenetrate, sweep and slide along the touched planes, depenetrate.
#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_world.hpp"

namespace quill::physics {

namespace {

// Moves the shape out of what it overlaps, deepest contact first.
glm::vec3 depenetrate(const PhysicsWorld& world, const Shape& shape, glm::quat rotation, glm::vec3 position,
                      const QueryFilter& filter, const MoveAndSlideConfig& config) {
    for (int i = 0; i < config.depenetration_iterations; ++i) {
        const Contact* deepest = nullptr;
        const auto found = contacts(world, shape, rotation, position, filter);
        for (const Contact& contact : found) {
            if (contact.depth > config.penetration_rejection) continue;
            if (!deepest || contact.depth > deepest->depth) deepest = &contact;
        }
        if (!deepest || deepest->depth <= config.depenetration_max_error) break;
        position += deepest->normal * deepest->depth;
    }
    return position;
}

// Keeps one plane per direction (within the merge angle), at most max_planes.
void keep_plane(std::vector<glm::vec3>& planes, glm::vec3 normal, const MoveAndSlideConfig& config) {
    for (glm::vec3& plane : planes) {
        if (glm::dot(plane, normal) >= config.plane_merge_dot) {
            plane = normal;
            return;
        }
    }
    if (static_cast<int>(planes.size()) < config.max_planes) planes.push_back(normal);
}

// Removes the parts of v that go into any plane: along one plane, along the crease of two, or
// nothing when three or more hold it.
glm::vec3 clip_to_planes(glm::vec3 v, const std::vector<glm::vec3>& planes) {
    const auto violates = [&](glm::vec3 candidate, std::size_t skip_a, std::size_t skip_b) {
        for (std::size_t k = 0; k < planes.size(); ++k)
            if (k != skip_a && k != skip_b && glm::dot(candidate, planes[k]) < -1e-6f) return true;
        return false;
    };
    if (!violates(v, SIZE_MAX, SIZE_MAX)) return v;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const float into = glm::dot(v, planes[i]);
        if (into >= 0.0f) continue;
        const glm::vec3 along = v - planes[i] * into;
        if (!violates(along, i, SIZE_MAX)) return along;
        for (std::size_t j = 0; j < planes.size(); ++j) {
            if (j == i) continue;
            const glm::vec3 crease = glm::cross(planes[i], planes[j]);
            const float length = glm::length(crease);
            if (length < 1e-6f) continue;
            const glm::vec3 dir = crease / length;
            const glm::vec3 slide = dir * glm::dot(v, dir);
            if (!violates(slide, i, j)) return slide;
        }
    }
    return glm::vec3(0.0f);
}

}  // namespace

SlideResult move_and_slide(const PhysicsWorld& world, const Shape& shape, glm::quat rotation, glm::vec3 position,
                           glm::vec3 velocity, float dt, const QueryFilter& filter, const MoveAndSlideConfig& config,
                           SlideCallback on_hit) {
    position = depenetrate(world, shape, rotation, position, filter, config);
    glm::vec3 remaining = velocity * dt;
    std::vector<glm::vec3> planes;
    for (int sweep = 0; sweep < config.max_sweeps; ++sweep) {
        const float length = glm::length(remaining);
        if (!(length >= config.min_motion)) break;
        const glm::vec3 dir = remaining / length;
        const auto hit = cast_shape(world, shape, rotation, position, dir, length + config.skin, filter);
        if (!hit) {
            position += remaining;
            remaining = glm::vec3(0.0f);
            break;
        }
        // The skin is kept along the surface normal, whatever the angle of approach.
        const float approach = std::max(-glm::dot(dir, hit->normal), 0.2f);
        const float travel = std::clamp(hit->distance - config.skin / approach, 0.0f, length);
        position += dir * travel;
        on_hit(SlideHit{hit->entity, hit->body, hit->normal, hit->point, hit->distance});
        keep_plane(planes, hit->normal, config);
        remaining = clip_to_planes(dir * (length - travel), planes);
        velocity = clip_to_planes(velocity, planes);
    }
    position = depenetrate(world, shape, rotation, position, filter, config);
    return SlideResult{position, velocity};
}

}  // namespace quill::physics
