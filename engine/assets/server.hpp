#pragma once
// The asset server: loads files by path relative to the data directory on a pool of worker
// threads; the main thread finishes each frame's completed loads into the Assets<T> stores.
//
// Paths use "/" and may carry a label after "#" for a part of a file ("weapons/a/weapon.gltf#Animation0"):
// the handle is valid at once and its value arrives with the file. Absolute paths and paths
// holding ".." are refused with one warning: their handle is Failed. So is a path that a link on
// the way leads out of the data directory (found by the worker, before it reads anything). A path already loading or
// loaded (and still held) gives the same handle; the first load's settings win.
#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/store.hpp"
#include "engine/core/result.hpp"
#include "engine/ecs/ecs.hpp"

namespace quill::assets {

enum class LoadState : std::uint8_t {
    NotLoaded,  // no load of this id is known (an empty handle, or a runtime-created asset)
    Loading,
    Loaded,  // the value is in its store
    Failed,
};

namespace detail {
struct ServerCore;
struct Job;
// The main-thread half of a finished load: puts one value into its store.
using Inserter = ecs::CommandFn;

template <class T>
Inserter make_inserter(std::shared_ptr<StrongRef> ref, T value) {
    return Inserter([ref = std::move(ref), v = std::move(value)](ecs::World& world) mutable -> core::Result<void> {
        auto* store = world.get_resource_mut<Assets<T>>();
        if (!store) return core::fail("asset store " + ecs::type_name<T>() + " does not exist");
        store->insert(AssetId<T>{ref->id}, std::move(v));
        return {};
    });
}

std::shared_ptr<StrongRef> load_untyped(ServerCore& core, std::type_index type, std::string_view path, std::any settings);
std::shared_ptr<StrongRef> labeled_untyped(ServerCore& core, Job& job, std::type_index type, std::string_view label);
void add_inserter(Job& job, Inserter inserter);
void warn_settings_mismatch(const Job& job);
const std::any& job_settings(const Job& job);
}  // namespace detail

// What a loader sees, on a worker thread.
class LoadContext {
public:
    LoadContext(detail::ServerCore& core, detail::Job& job) : core_(&core), job_(&job) {}

    // "maps/arena/map.gltf"
    const std::string& path() const;
    // "maps/arena": the folder of path(), for the file's own relative references.
    std::string folder() const;
    const std::filesystem::path& full_path() const;
    std::span<const std::uint8_t> bytes() const;

    // The settings given with the load when they are of type S; else S{} (another type is
    // reported as a mismatch).
    template <class S>
    S settings() const {
        const std::any& given = detail::job_settings(*job_);
        if (!given.has_value()) return S{};
        if (const S* s = std::any_cast<S>(&given)) return *s;
        detail::warn_settings_mismatch(*job_);
        return S{};
    }

    // Loads of further files (a glTF's textures), relative to the data directory.
    template <class T>
    Handle<T> load(std::string_view path) const {
        return Handle<T>(detail::load_untyped(*core_, typeid(T), path, {}));
    }
    template <class T, class S>
    Handle<T> load_with_settings(std::string_view path, S settings) const {
        return Handle<T>(detail::load_untyped(*core_, typeid(T), path, std::any(std::move(settings))));
    }

    // A part of this file ("Mesh0/Primitive1"), stored when the load finishes.
    template <class T>
    Handle<T> add_labeled(std::string_view label, T value) {
        auto ref = detail::labeled_untyped(*core_, *job_, typeid(T), label);
        detail::add_inserter(*job_, detail::make_inserter<T>(ref, std::move(value)));
        return Handle<T>(std::move(ref));
    }

    // Another file this one refers to (a glTF buffer), relative to folder(); refused (with the
    // path warning) when absolute, holding "..", or led out of the data directory by a link.
    core::Result<std::filesystem::path> resolve_relative(std::string_view relative) const;

    // The server's largest image side (AssetServer::max_image_side).
    std::uint32_t max_image_side() const;
    // The budget every image this server decodes takes its share of (AssetServer::set_image_budget).
    ImageBudget image_budget() const;

private:
    detail::ServerCore* core_;
    detail::Job* job_;
};

template <class T>
using Loader = std::function<core::Result<T>(LoadContext&)>;

class AssetServer {
public:
    // worker_count 0: one per hardware thread but one, at least two.
    explicit AssetServer(std::filesystem::path root, unsigned worker_count = 0);
    AssetServer(AssetServer&&) noexcept;
    AssetServer& operator=(AssetServer&&) noexcept;
    // Stops the workers: loads not yet started are dropped, running ones finish.
    ~AssetServer();

    const std::filesystem::path& root() const;

    template <class T>
    Handle<T> load(std::string_view path) const {
        return Handle<T>(detail::load_untyped(*core_, typeid(T), path, {}));
    }
    template <class T, class S>
    Handle<T> load_with_settings(std::string_view path, S settings) const {
        return Handle<T>(detail::load_untyped(*core_, typeid(T), path, std::any(std::move(settings))));
    }

    template <class T>
    LoadState load_state(AssetId<T> id) const {
        return load_state_untyped(id.value);
    }
    template <class T>
    LoadState load_state(const Handle<T>& handle) const {
        return load_state_untyped(handle.id().value);
    }
    // The path a loaded id came from ("file#label" for parts).
    std::optional<std::string> path_of(std::uint64_t id) const;
    // Whether a file in this folder or below it ("maps/arena") is still loading: asked for and
    // neither failed nor in its store yet. Stores fill only in finish_loads, on the main thread,
    // so a false answer there means every value asked for in the folder is stored (or failed).
    bool loading_in(std::string_view folder) const;

    // Registration, normally through init_asset and the plugins: handles of T report their drop
    // to the store's queue.
    template <class T>
    void register_asset(const Assets<T>& store) {
        register_asset_untyped(typeid(T), ecs::type_name<T>(), store.drop_queue());
    }
    // The loader for files with these extensions ("png", "gltf"); the first one registered for an
    // extension also serves labelled loads of parts of such files.
    template <class T>
    void register_loader(std::vector<std::string> extensions, Loader<T> loader) {
        register_loader_untyped(typeid(T), std::move(extensions),
                                [loader = std::move(loader)](LoadContext& ctx, std::shared_ptr<StrongRef> ref)
                                    -> core::Result<detail::Inserter> {
                                    auto value = loader(ctx);
                                    if (!value) return core::fail(value.error());
                                    return detail::make_inserter<T>(std::move(ref), std::move(value).value());
                                });
    }

    // The largest side an image may declare: DEFAULT_MAX_IMAGE_SIDE until the renderer gives its
    // texture limit; loads starting afterwards use the new value. Non-positive values are ignored.
    void set_max_image_side(std::int64_t side);
    std::uint32_t max_image_side() const;
    // The texel bytes the images it decodes may hold at once (DEFAULT_IMAGE_BUDGET until set);
    // loads starting afterwards count against the new budget.
    void set_image_budget(std::uint64_t bytes);
    ImageBudget image_budget() const;

    // Main thread: stores the values of every load finished since the last call.
    void finish_loads(ecs::World& world) const;
    // Drops what the server knows of ids whose assets are gone.
    void forget(std::span<const std::uint64_t> ids) const;
    // No load queued or running (finished ones may still wait for finish_loads).
    bool idle() const;
    // Blocks until idle(); for tests and tools.
    void wait_idle() const;

private:
    using UntypedLoader = std::function<core::Result<detail::Inserter>(LoadContext&, std::shared_ptr<StrongRef>)>;
    LoadState load_state_untyped(std::uint64_t id) const;
    void register_asset_untyped(std::type_index type, std::string name, std::shared_ptr<DropQueue> drops);
    void register_loader_untyped(std::type_index type, std::vector<std::string> extensions, UntypedLoader loader);

    std::unique_ptr<detail::ServerCore> core_;
};

// True for a path relative to the data directory that stays inside it: not empty, not absolute,
// no ".." part (with "/" or "\" as separators).
bool is_safe_relative_path(std::string_view path);

}  // namespace quill::assets
