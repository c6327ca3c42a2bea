#pragma once
// Asset ids and typed, reference-counted handles. An id is unique across all asset types and is
// never reused. A handle keeps its asset alive: when the last handle of an id goes away, the id
// is queued on its store's drop queue and the main thread removes the asset.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace quill::assets {

// 0 is no asset.
template <class T>
struct AssetId {
    std::uint64_t value = 0;

    explicit operator bool() const { return value != 0; }
    friend bool operator==(AssetId, AssetId) = default;
    friend auto operator<=>(AssetId, AssetId) = default;
};

// Hands out ids, from any thread.
std::uint64_t next_asset_id();

// Ids whose last handle went away, drained by the main thread. Shared by a store and its handles,
// so a handle may outlive the store.
class DropQueue {
public:
    void push(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        ids_.push_back(id);
    }
    std::vector<std::uint64_t> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(ids_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::uint64_t> ids_;
};

// The shared part of every handle of one id.
struct StrongRef {
    StrongRef(std::uint64_t asset, std::shared_ptr<DropQueue> queue) : id(asset), drops(std::move(queue)) {}
    ~StrongRef() {
        if (drops) drops->push(id);
    }
    StrongRef(const StrongRef&) = delete;
    StrongRef& operator=(const StrongRef&) = delete;

    std::uint64_t id;
    std::shared_ptr<DropQueue> drops;
};

template <class T>
class Handle {
public:
    Handle() = default;
    explicit Handle(std::shared_ptr<StrongRef> ref) : ref_(std::move(ref)) {}

    AssetId<T> id() const { return AssetId<T>{ref_ ? ref_->id : 0}; }
    explicit operator bool() const { return ref_ != nullptr; }
    // The shared reference, for bookkeeping that must not keep the asset alive (a weak_ptr).
    const std::shared_ptr<StrongRef>& strong_ref() const { return ref_; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.id() == b.id(); }
    friend bool operator==(const Handle& a, AssetId<T> b) { return a.id() == b; }

private:
    std::shared_ptr<StrongRef> ref_;
};

}  // namespace quill::assets

template <class T>
struct std::hash<quill::assets::AssetId<T>> {
    std::size_t operator()(quill::assets::AssetId<T> id) const noexcept { return std::hash<std::uint64_t>{}(id.value); }
};
template <class T>
struct std::hash<quill::assets::Handle<T>> {
    std::size_t operator()(const quill::assets::Handle<T>& h) const noexcept {
        return std::hash<std::uint64_t>{}(h.id().value);
    }
};
