/*
 * Keeps the untyped arrays of a sparse set in step: claim appends an entry and release fills a gap
 * with the last one, while the typed pool does the same to its component array.
 */
#include "engine/ecs/pool.hpp"

#include <algorithm>
#include <atomic>

#include "engine/core/platform.hpp"

namespace quill::ecs {

// The entity must not have an entry yet, which insert checks first; a second claim would orphan
// the old one.
std::uint32_t PoolBase::claim(Entity entity, Tick tick) {
    if (entity.index >= sparse_.size()) sparse_.resize(std::size_t{entity.index} + 1, no_position);
    const auto pos = static_cast<std::uint32_t>(entities_.size());
    sparse_[entity.index] = pos;
    entities_.push_back(entity);
    added_.push_back(tick);
    changed_.push_back(tick);
    note_write(tick);
    return pos;
}

void PoolBase::release(std::uint32_t pos) {
    const Entity gone = entities_[pos];
    const auto last = static_cast<std::uint32_t>(entities_.size() - 1);
    if (pos != last) {
        entities_[pos] = entities_[last];
        added_[pos] = added_[last];
        changed_[pos] = changed_[last];
        // Releasing position 1 of [a, b, c] leaves [a, c], so c's sparse entry becomes 1.
        sparse_[entities_[pos].index] = pos;
    }
    entities_.pop_back();
    added_.pop_back();
    changed_.pop_back();
    sparse_[gone.index] = no_position;
}

void PoolBase::forget_removals_through(Tick tick) {
    const auto kept = std::find_if(removals_.begin(), removals_.end(), [&](const Removal& r) { return r.tick > tick; });
    removals_.erase(removals_.begin(), kept);
}

std::size_t next_type_slot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

std::string readable_type_name(const std::type_info& type) { return core::platform::demangle(type.name()); }

}  // namespace quill::ecs
