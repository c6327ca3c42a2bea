#pragma once
// Assets<T>: the values of one asset type by id, a resource of the world. Changes queue asset
// events, which the main thread's asset update writes as messages. Each value carries a revision
// that grows at every insert and mutable access, so the renderer re-uploads a value whose revision
// differs from the one it uploaded.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/assets/handle.hpp"

namespace quill::assets {

enum class AssetEventKind : std::uint8_t {
    Added,     // a value appeared (loaded or added at run time)
    Modified,  // replaced, or handed out mutably
    Removed,   // its last handle went away, or it was removed
};

template <class T>
struct AssetEvent {
    AssetEventKind kind = AssetEventKind::Added;
    AssetId<T> id;
    friend bool operator==(const AssetEvent&, const AssetEvent&) = default;
};

template <class T>
class Assets {
public:
    struct Entry {
        T value;
        std::uint64_t revision = 1;
    };

    Assets() : drops_(std::make_shared<DropQueue>()) {}

    // A runtime-created asset.
    Handle<T> add(T value) {
        Handle<T> handle = reserve_handle();
        insert(handle.id(), std::move(value));
        return handle;
    }
    // A handle for an id whose value comes later (a load in flight).
    Handle<T> reserve_handle() const { return Handle<T>(std::make_shared<StrongRef>(next_asset_id(), drops_)); }

    // Adds or replaces the value of id.
    void insert(AssetId<T> id, T value) {
        const auto it = entries_.find(id.value);
        if (it == entries_.end()) {
            entries_.emplace(id.value, Entry{std::move(value), 1});
            events_.push_back({AssetEventKind::Added, id});
            return;
        }
        it->second.value = std::move(value);
        ++it->second.revision;
        events_.push_back({AssetEventKind::Modified, id});
    }

    const T* get(AssetId<T> id) const {
        const auto it = entries_.find(id.value);
        return it == entries_.end() ? nullptr : &it->second.value;
    }
    const T* get(const Handle<T>& handle) const { return get(handle.id()); }
    // Counts as a modification: the revision grows and a Modified event follows.
    T* get_mut(AssetId<T> id) {
        const auto it = entries_.find(id.value);
        if (it == entries_.end()) return nullptr;
        ++it->second.revision;
        events_.push_back({AssetEventKind::Modified, id});
        return &it->second.value;
    }
    T* get_mut(const Handle<T>& handle) { return get_mut(handle.id()); }
    bool contains(AssetId<T> id) const { return entries_.contains(id.value); }
    // 0 when absent.
    std::uint64_t revision(AssetId<T> id) const {
        const auto it = entries_.find(id.value);
        return it == entries_.end() ? 0 : it->second.revision;
    }
    bool remove(AssetId<T> id) {
        if (entries_.erase(id.value) == 0) return false;
        events_.push_back({AssetEventKind::Removed, id});
        return true;
    }
    std::size_t size() const { return entries_.size(); }

    // Every value in id order (the order of creation): fn(AssetId<T>, const T&).
    template <class F>
    void for_each(F&& fn) const {
        for (const auto& [id, entry] : entries_) fn(AssetId<T>{id}, entry.value);
    }
    // The ids in creation order, for loops that modify values.
    std::vector<AssetId<T>> ids() const {
        std::vector<AssetId<T>> out;
        out.reserve(entries_.size());
        for (const auto& [id, entry] : entries_) out.push_back(AssetId<T>{id});
        return out;
    }

    // Removes the values whose last handle went away (main thread).
    void apply_drops() {
        for (const std::uint64_t id : drops_->take()) remove(AssetId<T>{id});
    }
    std::vector<AssetEvent<T>> take_events() { return std::exchange(events_, {}); }
    const std::shared_ptr<DropQueue>& drop_queue() const { return drops_; }

private:
    std::map<std::uint64_t, Entry> entries_;
    std::vector<AssetEvent<T>> events_;
    std::shared_ptr<DropQueue> drops_;
};

}  // namespace quill::assets
