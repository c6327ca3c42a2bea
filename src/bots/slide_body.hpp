#pragma once
// The collider a bot walks with: the first child of its root (in child order) that has a
// collider; its local translation is the offset from the root's origin.
#include <optional>
#include <tuple>

#include <glm/vec3.hpp>

#include "engine/ecs/ecs.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/physics/physics.hpp"
#include "shell/engine.hpp"

namespace bots {

struct SlideBody {
    ecs::Entity entity;
    const physics::Shape* shape;
    glm::vec3 offset;
};

inline std::optional<SlideBody> first_slide_body(
    const ecs::Children& children,
    const ecs::Query<const physics::Collider&, const ecs::Transform&>& colliders) {
    for (const ecs::Entity child : children.entities)
        if (auto found = colliders.get(child)) return SlideBody{child, &std::get<0>(*found).shape, std::get<1>(*found).translation};
    return std::nullopt;
}

}  // namespace bots
