/*
 * Queues changes as closures that run later against the world passed to them. They capture entity
 * ids by value, and each reports success or an error text.
 */
#include "engine/ecs/commands.hpp"

#include "engine/ecs/hierarchy.hpp"

namespace quill::ecs {

void Commands::despawn(Entity entity) {
    push([entity](World& world) {
        world.despawn(entity);
        return core::Result<void>{};
    });
}

void Commands::despawn_recursive(Entity entity) {
    push([entity](World& world) {
        // Without ecs:: the name would find this member function instead.
        ecs::despawn_recursive(world, entity);
        return core::Result<void>{};
    });
}

void Commands::set_parent(Entity child, Entity parent) {
    push([child, parent](World& world) -> core::Result<void> {
        if (!ecs::set_parent(world, child, parent))
            return core::fail("set_parent " + to_string(child) + " under " + to_string(parent) + " refused");
        return {};
    });
}

}  // namespace quill::ecs
