/*
 * Issues entity ids from a slot table and recycles slots through a free list. allocate serves both
 * spawn and reserve; commit turns a reserved id into a live one, and despawn ends either kind. The
 * live count changes together with the Alive state.
 */
#include "engine/ecs/entity.hpp"

#include <cassert>

namespace quill::ecs {

std::string to_string(Entity entity) {
    return std::to_string(entity.index) + "v" + std::to_string(entity.generation);
}

Entity Entities::allocate(State state) {
    std::uint32_t index = 0;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        // Keeps UINT32_MAX, the index of a default Entity, out of use.
        assert(slots_.size() < UINT32_MAX);
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[index].state = state;
    if (state == State::Alive) ++alive_count_;
    // A reused slot already got its next generation in despawn, so this id differs from earlier
    // ones.
    return Entity{index, slots_[index].generation};
}

Entity Entities::spawn() { return allocate(State::Alive); }

Entity Entities::reserve() { return allocate(State::Reserved); }

void Entities::commit(Entity entity) {
    if (entity.index >= slots_.size()) return;
    auto& slot = slots_[entity.index];
    // A reservation despawned before its spawn applied fails here and stays dead.
    if (slot.generation != entity.generation || slot.state != State::Reserved) return;
    slot.state = State::Alive;
    ++alive_count_;
}

bool Entities::despawn(Entity entity) {
    if (entity.index >= slots_.size()) return false;
    auto& slot = slots_[entity.index];
    if (slot.generation != entity.generation) return false;
    if (slot.state != State::Alive && slot.state != State::Reserved) return false;
    // Reserved ids were never counted.
    if (slot.state == State::Alive) --alive_count_;
    if (slot.generation == UINT32_MAX) {
        // Reusing the slot would wrap the generation and revive old ids.
        slot.state = State::Retired;
        return true;
    }
    ++slot.generation;
    slot.state = State::Free;
    free_.push_back(entity.index);
    return true;
}

std::vector<Entity> Entities::alive_entities() const {
    std::vector<Entity> list;
    list.reserve(alive_count_);
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].state == State::Alive) list.push_back(Entity{i, slots_[i].generation});
    return list;
}

}  // namespace quill::ecs
