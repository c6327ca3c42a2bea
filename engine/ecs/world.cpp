/*
 * Implements the untemplated part of an entity-component store: despawning, the deferred command
 * loop, resource slots, error reporting and entity-bound observers. Components and resources sit
 * in vectors indexed by type slot, and observers are keyed by entity index with the generation
 * stored beside each one, so a reused index can't match an earlier entity's observers. Commands
 * wait in a queue until apply_commands() drains it, while triggered observers run at once.
 * Failures from both end up in report_error().
 */
#include "engine/ecs/world.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/panic.hpp"
#include "engine/ecs/hierarchy.hpp"

namespace quill::ecs {

World::World() = default;

// Components and resources go before the observers and commands that may refer to them.
World::~World() {
    commands_.clear();
    pools_.clear();
    resources_.clear();
}

Entity World::spawn() { return entities_.spawn(); }

// The entity stays alive until the last line because get(), get_mut() and remove() refuse dead
// ones. Hierarchy links are undone first, while Parent and Children can still be read.
bool World::despawn(Entity entity) {
    if (!alive(entity)) return false;
    if (const auto* parent = get<Parent>(entity)) {
        if (auto children = get_mut<Children>(parent->entity)) std::erase(children->entities, entity);
    }
    if (const auto* children = get<Children>(entity)) {
        const auto orphans = children->entities;
        for (Entity child : orphans) remove<Parent>(child);
    }
    for (auto& pool : pools_)
        if (pool) remove_from(*pool, entity);
    observers_.erase(entity.index);
    return entities_.despawn(entity);
}

bool World::remove_from(PoolBase& pool, Entity entity) {
    if (!pool.remove(entity.index)) return false;
    pool.note_removal(entity, tick_);
    return true;
}

void World::apply_commands() {
    while (!commands_.empty()) {
        advance_tick();
        // Taking the batch out lets commands queue more while it is walked. If A and B are queued
        // and A queues C, the order is A, B, C, with C in a second batch under a later tick.
        auto batch = std::move(commands_);
        commands_.clear();
        for (auto& command : batch) {
            auto result = command.apply(*this);
            if (!result) report_error("command", command.source, result.error());
        }
    }
}

void World::report_error(std::string_view kind, std::string_view name, std::string_view error) const {
    if (error_handler_) {
        error_handler_(kind, name, error);
        return;
    }
    log::warn("{} {} failed: {}", kind, name, error);
}

std::unique_ptr<World::ResourceBoxBase>& World::resource_slot(std::size_t slot) {
    if (slot >= resources_.size()) resources_.resize(slot + 1);
    return resources_[slot];
}

void World::missing_resource(const std::string& type) { core::panic("resource " + type + " does not exist"); }

void World::missing_component(const std::string& type, Entity entity) {
    core::panic("entity " + to_string(entity) + " has no " + type);
}

void World::add_observer(Entity target, std::size_t event_slot, std::string name, ObserverFn call) {
    // The shared pointer lets run_observers() copy entries cheaply while state kept inside the
    // callback persists between triggers.
    observers_[target.index].push_back(
        Observer{event_slot, target.generation, std::move(name), std::make_shared<ObserverFn>(std::move(call))});
}

void World::run_observers(Entity target, std::size_t event_slot, const void* event) {
    if (!alive(target)) return;
    auto found = observers_.find(target.index);
    if (found == observers_.end()) return;
    // A copy: callbacks may add observers or despawn the target.
    std::vector<Observer> matching;
    for (const auto& observer : found->second)
        if (observer.event_slot == event_slot && observer.generation == target.generation) matching.push_back(observer);
    for (const auto& observer : matching) {
        // An earlier callback may have despawned the target, which ends the run. Observers added
        // meanwhile wait for the next trigger.
        if (!alive(target)) return;
        auto result = (*observer.call)(*this, target, event);
        if (!result) report_error("observer", observer.name, result.error());
    }
}

std::size_t World::observer_count(Entity target) const {
    if (!alive(target)) return 0;
    auto found = observers_.find(target.index);
    if (found == observers_.end()) return 0;
    return static_cast<std::size_t>(std::count_if(found->second.begin(), found->second.end(),
                                                  [&](const Observer& o) { return o.generation == target.generation; }));
}

}  // namespace quill::ecs
