#pragma once
// Component storage: one sparse set per component type. The dense arrays hold the components,
// their entities and their change ticks side by side; the sparse array maps an entity index to its
// dense position. The added and changed ticks sit in two arrays, so a write touches only the
// changed one. Removal moves the last component into the freed slot, so a pool iterates in
// insertion order except where removals moved a later component forward: the same sequence of
// operations always gives the same order.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/ecs/entity.hpp"

namespace quill::ecs {

using Tick = std::uint64_t;

struct ChangeTicks {
    Tick added = 0;
    Tick changed = 0;
};

// Where one component's or resource's ticks live.
struct TickRef {
    const Tick* added = nullptr;
    Tick* changed = nullptr;
};

// A component that left a live or despawned entity, and when.
struct Removal {
    Entity entity;
    Tick tick = 0;
};

inline constexpr std::uint32_t no_position = UINT32_MAX;

class PoolBase {
public:
    virtual ~PoolBase() = default;

    std::uint32_t position(std::uint32_t index) const {
        return index < sparse_.size() ? sparse_[index] : no_position;
    }
    bool contains(std::uint32_t index) const { return position(index) != no_position; }
    std::size_t size() const { return entities_.size(); }
    const std::vector<Entity>& entities() const { return entities_; }
    Tick added(std::uint32_t pos) const { return added_[pos]; }
    Tick changed(std::uint32_t pos) const { return changed_[pos]; }
    TickRef ticks(std::uint32_t pos) { return TickRef{&added_[pos], &changed_[pos]}; }
    // The latest tick at which an entry was added or replaced, or mutable access to the pool was
    // handed out (a mutable query term's items, get_mut): when it is not new, no entry's tick is,
    // and a walk over the ticks can be skipped. Noted per access, not per write, so the loops
    // that write through Mut stay as they were.
    Tick last_write() const { return last_write_; }
    void note_write(Tick tick) { last_write_ = std::max(last_write_, tick); }

    // Removals are logged only once someone asks for them; readers drop what they have all seen.
    void track_removals() { tracking_removals_ = true; }
    void note_removal(Entity entity, Tick tick) {
        if (tracking_removals_) removals_.push_back(Removal{entity, tick});
    }
    // Oldest first.
    const std::vector<Removal>& removals() const { return removals_; }
    void forget_removals_through(Tick tick);

    // Raw arrays for queries, valid until the pool next changes shape.
    const std::uint32_t* sparse_data() const { return sparse_.data(); }
    std::size_t sparse_size() const { return sparse_.size(); }
    const Tick* added_data() const { return added_.data(); }
    Tick* changed_data() { return changed_.data(); }

    virtual bool remove(std::uint32_t index) = 0;

protected:
    std::uint32_t claim(Entity entity, Tick tick);
    // Moves the last entry into pos's place; returns the position that must be dropped (the last).
    void release(std::uint32_t pos);

    std::vector<std::uint32_t> sparse_;
    std::vector<Entity> entities_;
    std::vector<Tick> added_;
    std::vector<Tick> changed_;
    Tick last_write_ = 0;
    bool tracking_removals_ = false;
    std::vector<Removal> removals_;
};

template <class T>
class Pool final : public PoolBase {
public:
    // Replacing a component marks it changed, not added.
    void insert(Entity entity, T&& value, Tick tick) {
        const auto pos = position(entity.index);
        if (pos != no_position) {
            data_[pos] = std::move(value);
            changed_[pos] = tick;
            note_write(tick);
            return;
        }
        claim(entity, tick);
        data_.push_back(std::move(value));
    }

    bool remove(std::uint32_t index) override {
        const auto pos = position(index);
        if (pos == no_position) return false;
        // Keep the value alive until the pool is consistent again: its destructor may look at the world.
        [[maybe_unused]] T removed = std::move(data_[pos]);
        if (pos + 1 != data_.size()) data_[pos] = std::move(data_.back());
        data_.pop_back();
        release(pos);
        return true;
    }

    T* data() { return data_.data(); }
    T& at(std::uint32_t pos) { return data_[pos]; }
    const T& at(std::uint32_t pos) const { return data_[pos]; }

private:
    std::vector<T> data_;
};

// A small dense number per component or resource type, handed out on first use.
std::size_t next_type_slot();
template <class T>
std::size_t type_slot() {
    static const std::size_t slot = next_type_slot();
    return slot;
}

// The type's name in source form, for log lines.
std::string readable_type_name(const std::type_info& type);
template <class T>
std::string type_name() {
    return readable_type_name(typeid(T));
}

}  // namespace quill::ecs
