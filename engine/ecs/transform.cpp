#include "engine/ecs/transform.hpp"

#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"

namespace quill::ecs {
namespace {

template <class Source, class Computed>
void add_missing(World& world) {
    std::vector<Entity> missing;
    for (auto [entity] : world.query<Entity, With<Source>, Without<Computed>>()) missing.push_back(entity);
    for (Entity entity : missing) world.insert(entity, Computed{});
}

// A root has no parent matrix: its own is its global one, without a product by the identity.
void propagate_matrix(World& world, Entity entity, const glm::mat4* parent) {
    glm::mat4 matrix = parent ? *parent : glm::mat4(1.0f);
    if (const auto* local = world.get<Transform>(entity)) {
        matrix = parent ? *parent * local->matrix() : local->matrix();
        if (auto global = world.get_mut<GlobalTransform>(entity)) set_if_neq(global, GlobalTransform{matrix});
    }
    if (const auto* children = world.get<Children>(entity))
        for (Entity child : children->entities) propagate_matrix(world, child, &matrix);
}

void propagate_visible(World& world, Entity entity, bool parent_visible) {
    bool visible = parent_visible;
    if (const auto* own = world.get<Visibility>(entity)) {
        visible = *own == Visibility::Visible || (*own == Visibility::Inherited && parent_visible);
        if (auto inherited = world.get_mut<InheritedVisibility>(entity)) set_if_neq(inherited, InheritedVisibility{visible});
    }
    if (const auto* children = world.get<Children>(entity))
        for (Entity child : children->entities) propagate_visible(world, child, visible);
}

}  // namespace

// translate * rotate * scale, written out: the rotation's columns scaled, the translation last.
glm::mat4 Transform::matrix() const {
    glm::mat4 out = glm::mat4_cast(rotation);
    for (int axis = 0; axis < 3; ++axis) out[axis] *= scale[axis];
    out[3] = glm::vec4(translation, 1.0f);
    return out;
}

void propagate_transforms(World& world) {
    add_missing<Transform, GlobalTransform>(world);
    for (Entity root : root_entities(world)) propagate_matrix(world, root, nullptr);
}

void propagate_visibility(World& world) {
    add_missing<Visibility, InheritedVisibility>(world);
    for (Entity root : root_entities(world)) propagate_visible(world, root, true);
}

}  // namespace quill::ecs
