#pragma once
// Local transforms, their propagation to world space, and visibility inherited down the tree.
// Both propagations run in the engine's PostUpdate in the set TransformPropagate.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/schedule.hpp"

namespace quill::ecs {

struct Transform {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    static Transform from_xyz(float x, float y, float z) { return Transform{glm::vec3(x, y, z)}; }
    glm::mat4 matrix() const;
    friend bool operator==(const Transform&, const Transform&) = default;
};

// The world-space affine transform, computed from the local ones.
struct GlobalTransform {
    glm::mat4 matrix{1.0f};

    glm::vec3 translation() const { return glm::vec3(matrix[3]); }
    friend bool operator==(const GlobalTransform&, const GlobalTransform&) = default;
};

enum class Visibility { Inherited, Hidden, Visible };

// Computed: visible when the entity's Visibility is Visible, or Inherited with a visible parent.
struct InheritedVisibility {
    bool visible = true;
    friend bool operator==(const InheritedVisibility&, const InheritedVisibility&) = default;
};

struct TransformPropagate : SystemSet {};

// Gives every Transform a GlobalTransform and every Visibility an InheritedVisibility, then walks
// the tree from the roots. Entities without a Transform pass their parent's matrix on; values are
// written only when they differ, so unmoved entities are not marked changed.
void propagate_transforms(World& world);
void propagate_visibility(World& world);

}  // namespace quill::ecs
