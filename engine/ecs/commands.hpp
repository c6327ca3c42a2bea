#pragma once
// Deferred world changes. A system queues them; the schedule applies them right after the system
// (every system boundary is a sync point) and between schedules. Ids of spawned entities are
// reserved at once and become alive when the spawn applies.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/ecs/world.hpp"

namespace quill::ecs {

class Commands {
public:
    Commands(World& world, std::string_view source) : world_(&world), source_(source) {}

    template <class... Components>
    Entity spawn(Components&&... components) {
        const Entity entity = world_->reserve_entity();
        push([entity, ... c = std::decay_t<Components>(std::forward<Components>(components))](World& world) mutable {
            world.commit_entity(entity);
            (world.insert(entity, std::move(c)), ...);
            return core::Result<void>{};
        });
        return entity;
    }

    // An insert on an entity that is gone is reported as a command error.
    template <class T>
    void insert(Entity entity, T&& component) {
        push([entity, c = std::decay_t<T>(std::forward<T>(component))](World& world) mutable -> core::Result<void> {
            if (!world.insert(entity, std::move(c)))
                return core::fail("insert " + type_name<std::decay_t<T>>() + ": entity " + to_string(entity) + " does not exist");
            return {};
        });
    }
    template <class T>
    void remove(Entity entity) {
        push([entity](World& world) {
            world.remove<T>(entity);
            return core::Result<void>{};
        });
    }
    void despawn(Entity entity);
    void despawn_recursive(Entity entity);
    void set_parent(Entity child, Entity parent);

    template <class T>
    void insert_resource(T&& value) {
        push([v = std::decay_t<T>(std::forward<T>(value))](World& world) mutable {
            world.insert_resource(std::move(v));
            return core::Result<void>{};
        });
    }
    template <class T>
    void remove_resource() {
        push([](World& world) {
            world.remove_resource<T>();
            return core::Result<void>{};
        });
    }
    template <class E>
    void trigger(Entity target, E event) {
        push([target, e = std::move(event)](World& world) {
            world.trigger(target, e);
            return core::Result<void>{};
        });
    }

    // Any change: fn(World&) returning void or core::Result<void>.
    template <class F>
    void add(F&& fn) {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, World&>>) {
            push([f = std::forward<F>(fn)](World& world) mutable {
                f(world);
                return core::Result<void>{};
            });
        } else {
            push(std::forward<F>(fn));
        }
    }

private:
    template <class F>
    void push(F&& apply) {
        world_->queue(Command{CommandFn(std::forward<F>(apply)), std::string(source_)});
    }

    World* world_;
    std::string_view source_;  // the queuing system's name, which outlives its run
};

}  // namespace quill::ecs
