#pragma once
// What belongs to one scene and is gone at the next switch: the resources inserted through
// insert_scene_resource, and the contents of the scene message queues. Resources inserted any
// other way live for the whole run (DataDir, Settings, Controls, Wallet, CurrentMap, SceneHooks,
// the engine's own); so do the queues, which a switch only empties.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "shell/engine.hpp"

namespace scene {

using ecs::World;

using SceneStep = void (*)(World&);

// The removal of every scene resource inserted since the last switch.
struct SceneResources {
    std::vector<SceneStep> removals;
};

// The emptying of every scene message queue.
struct SceneMessages {
    std::vector<SceneStep> clears;
};

namespace detail {
template <class T>
void remove_resource(World& world) {
    world.remove_resource<T>();
}
template <class T>
void clear_messages(World& world) {
    if (auto* messages = world.get_resource_mut<ecs::Messages<T>>()) messages->clear();
}
inline void record(std::vector<SceneStep>& steps, SceneStep step) {
    if (std::find(steps.begin(), steps.end(), step) == steps.end()) steps.push_back(step);
}
}  // namespace detail

// Inserts (or replaces) a resource of the current scene; the next switch removes it.
template <class T>
T& insert_scene_resource(World& world, T value) {
    detail::record(world.init_resource<SceneResources>().removals, detail::remove_resource<T>);
    return world.insert_resource(std::move(value));
}

// Removes T, then inserts its default as a resource of the current scene: nothing of an earlier
// value carries over, and the next switch removes it.
template <class T>
T& reset_scene_resource(World& world) {
    world.remove_resource<T>();
    return insert_scene_resource(world, T{});
}

// The form for systems: the insert happens when the commands apply.
template <class T>
void insert_scene_resource(ecs::Commands& commands, T value) {
    commands.add([v = std::move(value)](World& world) mutable { insert_scene_resource(world, std::move(v)); });
}

// Registers the message queues of a module (once per type), as queues that every switch empties:
// what one scene sent in its last frame never reaches the next.
template <class... T>
void add_scene_messages(app::App& app) {
    auto& clears = app.world().init_resource<SceneMessages>().clears;
    (app.add_message<T>(), ...);
    (detail::record(clears, detail::clear_messages<T>), ...);
}

// At a switch: removes the scene resources and empties the scene message queues.
void drop_scene_state(World& world);

}  // namespace scene
