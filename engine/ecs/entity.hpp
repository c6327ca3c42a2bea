#pragma once
// Entity ids: a slot index and the slot's generation. A slot's generation grows at every despawn
// and a slot whose generation would wrap is retired, so a despawned id is never alive again.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quill::ecs {

struct Entity {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t generation = 0;  // live ids start at 1, so a default Entity is never alive

    friend bool operator==(Entity, Entity) = default;
    friend auto operator<=>(Entity, Entity) = default;
    std::uint64_t bits() const { return (std::uint64_t{generation} << 32) | index; }
};

// "5v2": index 5, generation 2.
std::string to_string(Entity entity);

// Hands out ids. Reserved ids belong to no one yet: they become alive when committed, which the
// world does when the command that spawned them is applied.
class Entities {
public:
    Entity spawn();
    Entity reserve();
    void commit(Entity entity);
    // Inline: every component lookup asks.
    bool alive(Entity entity) const {
        return entity.index < slots_.size() && slots_[entity.index].generation == entity.generation &&
               slots_[entity.index].state == State::Alive;
    }
    bool despawn(Entity entity);
    std::size_t alive_count() const { return alive_count_; }
    // Every live entity, in index order.
    std::vector<Entity> alive_entities() const;

private:
    enum class State : std::uint8_t { Free, Reserved, Alive, Retired };
    struct Slot {
        std::uint32_t generation = 1;
        State state = State::Free;
    };
    Entity allocate(State state);

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;  // reused last-in first-out
    std::size_t alive_count_ = 0;
};

}  // namespace quill::ecs

template <>
struct std::hash<quill::ecs::Entity> {
    std::size_t operator()(quill::ecs::Entity e) const noexcept { return std::hash<std::uint64_t>{}(e.bits()); }
};
