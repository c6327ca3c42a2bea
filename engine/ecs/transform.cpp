#include "engine/ecs/transform.hpp"

#include <glm/gtc/matrix_transform.hpp>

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

void propagate_matrix(World& world, Entity entity, const glm::mat4& parent) {
    glm::mat4 matrix = parent;
    if (const auto* local = world.get<Transform>(entity)) {
        matrix = parent * local->matrix();
        if (auto global = world.get_mut<GlobalTransform>(entity)) set_if_neq(global, GlobalTransform{matrix});
    }
    if (const auto* children = world.get<Children>(entity))
        for (Entity child : children->entities) propagate_matrix(world, child, matrix);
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

glm::mat4 Transform::matrix() const {
    return glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
}

void propagate_transforms(World& world) {
    add_missing<Transform, GlobalTransform>(world);
    for (Entity root : root_entities(world)) propagate_matrix(world, root, glm::mat4(1.0f));
}

void propagate_visibility(World& world) {
    add_missing<Visibility, InheritedVisibility>(world);
    for (Entity root : root_entities(world)) propagate_visible(world, root, true);
}

}  // namespace quill::ecs
