/*
 * Turns a path into a handle at once and loads the file behind it on a worker thread. A request
 * runs under one mutex: it looks the path up in a table of weak references and, if nobody holds
 * it, records a new id and queues a job. The worker reads the file, runs the loader registered for
 * its extension and queues closures that hold the values. The main thread must call finish_loads
 * to run those closures against the world; until then a successful load still counts as Loading.
 * Once assets are gone, forget clears their ids and paths from the tables.
 */
#include "engine/assets/server.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "engine/assets/worker_pool.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"

namespace quill::assets {

// Ids start at 1, so 0 is not handed out. The counter is shared by the whole process, so ids made
// here and those made by Assets<T>::reserve_handle cannot collide. Relaxed order is enough because
// only uniqueness matters.
std::uint64_t next_asset_id() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Looks at the text only and does not touch the disk; links are checked separately with
// core::resolves_inside. Whole parts are compared, so "a/../b" is refused while "a..b" passes.
bool is_safe_relative_path(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    if (path.size() >= 2 && path[1] == ':') return false;  // a drive letter
    std::size_t start = 0;
    while (start <= path.size()) {
        // The min turns npos into the path's length, so the last part is checked too. After it,
        // start becomes size + 1 and the loop ends.
        const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

namespace detail {

using UntypedLoader = std::function<core::Result<Inserter>(LoadContext&, std::shared_ptr<StrongRef>)>;

// The state of one file load. Its worker fills it without the lock, and it holds strong references
// to the file's asset and its parts, so the load completes even if the caller drops the handle
// meanwhile.
struct Job {
    std::string path;  // the file, without a label
    std::filesystem::path full_path;
    std::string bytes;
    std::any settings;
    std::shared_ptr<StrongRef> root;
    UntypedLoader loader;
    std::vector<Inserter> inserters;
    std::vector<std::shared_ptr<StrongRef>> parts;  // kept alive until stored
    std::vector<std::string> part_labels;
};

namespace {

struct AssetType {
    std::string name;
    // The same queue the type's store drains, so references made here report their drop to that
    // store.
    std::shared_ptr<DropQueue> drops;
};

struct LoaderEntry {
    std::type_index type;
    UntypedLoader loader;
};

// A path the server has handed out a handle for.
struct Tracked {
    Tracked(std::weak_ptr<StrongRef> r, std::type_index t) : ref(std::move(r)), type(t) {}
    // Weak, so that this table does not keep an asset alive. An expired entry counts as not
    // loaded, and the next request for the path starts over.
    std::weak_ptr<StrongRef> ref;
    std::type_index type;
    bool done = false;  // files: the load has ended (parts asked for later than that do not exist)
    std::vector<std::string> waiting_labels;  // files: "file#label" keys asked for while loading
};

struct IdInfo {
    LoadState state = LoadState::Loading;
    // The full key, with the label for a part; forget uses it to find the matching entry in
    // tracked.
    std::string path;
};

// A load whose values wait for the main thread.
struct Finished {
    std::vector<Inserter> inserters;
    // Hold the assets until their values are stored; otherwise an id could be dropped before its
    // value arrives.
    std::vector<std::shared_ptr<StrongRef>> refs;
    std::vector<std::uint64_t> loaded;
};

void warn_refused(std::string_view path) {
    log::warn("refused asset path \"{}\": it must stay inside the data directory (no absolute path, no \"..\")", log::shown(path));
}

// Gives the text after the last dot of the file name: "a/Scene.GLTF" gives "gltf", while
// "maps.v2/readme" gives an empty string because its dot lies before the slash. The lambda takes
// unsigned char because std::tolower is undefined for negative values.
std::string lower_extension(std::string_view path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(path.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

}  // namespace

// Shared by the server and its workers. The mutex guards the tables, the finished list and the
// image budget; root does not change after construction and the image side is atomic, so both are
// read without it. Queued jobs keep this object's address, so it must not move.
struct ServerCore {
    ServerCore(std::filesystem::path data_root, unsigned workers) : root(std::move(data_root)), pool(workers) {}
    ~ServerCore() = default;

    std::filesystem::path root;
    mutable std::mutex mutex;
    std::unordered_map<std::type_index, AssetType> types;
    std::unordered_map<std::string, std::vector<LoaderEntry>> loaders;  // by lower-case extension
    std::unordered_map<std::string, Tracked> tracked;  // "file" or "file#label"
    std::unordered_map<std::uint64_t, IdInfo> ids;
    std::vector<Finished> finished;
    std::atomic<std::uint32_t> max_image_side{DEFAULT_MAX_IMAGE_SIDE};
    ImageBudget image_budget{DEFAULT_IMAGE_BUDGET};  // under the mutex
    // Last: its threads stop before the rest goes away.
    WorkerPool pool;

    // Caller holds the lock.
    std::shared_ptr<StrongRef> new_ref(std::type_index type, const std::string& path, LoadState state) {
        const auto it = types.find(type);
        auto drops = it != types.end() ? it->second.drops : std::make_shared<DropQueue>();
        auto ref = std::make_shared<StrongRef>(next_asset_id(), std::move(drops));
        ids[ref->id] = IdInfo{state, path};
        return ref;
    }

    // A handle that is Failed from the start and remembered, so asking again repeats no warning.
    std::shared_ptr<StrongRef> failed_ref(std::type_index type, const std::string& path) {
        auto ref = new_ref(type, path, LoadState::Failed);
        // Replaces an expired entry for the same path. The failure is remembered only while
        // somebody holds the handle, as the entry itself is weak.
        tracked.insert_or_assign(path, Tracked{ref, type});
        return ref;
    }

    // With a type, finds the loader that yields it; without one, takes the first registered for
    // the extension. The pointer leads into the loaders table, so use it only while the lock is
    // held.
    const LoaderEntry* find_loader(const std::string& ext, std::optional<std::type_index> type) const {
        const auto it = loaders.find(ext);
        if (it == loaders.end()) return nullptr;
        for (const auto& entry : it->second)
            if (!type || entry.type == *type) return &entry;
        return nullptr;
    }

    // The caller holds the lock. An id that forget has already erased is ignored.
    void mark_failed(std::uint64_t id) {
        const auto it = ids.find(id);
        if (it != ids.end()) it->second.state = LoadState::Failed;
    }

    // Caller holds the lock. The parts asked for that the load did not make will never come.
    void fail_missing_labels(const std::string& file, const std::vector<std::string>& made) {
        auto it = tracked.find(file);
        if (it == tracked.end()) return;
        // Set under the same lock that load_untyped holds while it asks for a part, so a request
        // is either in waiting_labels by now or sees done and fails at once.
        it->second.done = true;
        for (const auto& key : std::exchange(it->second.waiting_labels, {})) {
            const auto part = tracked.find(key);
            if (part == tracked.end()) continue;
            const auto ref = part->second.ref.lock();
            if (!ref) continue;
            // For file "a.gltf" and key "a.gltf#Mesh0", this skips 6 + 1 characters and leaves
            // "Mesh0".
            const std::string label = key.substr(file.size() + 1);
            // A part that was made stays Loading here; finish_loads marks it once its inserter has
            // run.
            if (std::find(made.begin(), made.end(), label) != made.end()) continue;
            mark_failed(ref->id);
            log::warn("{} has no part \"{}\"", log::shown(file), log::shown(label));
        }
    }

    // load_untyped calls this with the lock held and the job takes the same mutex, so the pool
    // must run the job on a worker and not inside submit.
    void start_job(const std::string& file, std::shared_ptr<StrongRef> root_ref, UntypedLoader loader, std::any settings) {
        auto job = std::make_shared<Job>();
        job->path = file;
        job->full_path = root / file;
        job->settings = std::move(settings);
        job->root = std::move(root_ref);
        job->loader = std::move(loader);
        pool.submit([this, job] { run(*job); });
    }

    // Anything thrown (out of memory on a broken file) fails this load with its path named.
    void run(Job& job) {
        try {
            load(job);
        } catch (const std::exception& e) {
            fail(job, e.what());
        }
    }

    void load(Job& job) {
        // The text was checked when the load was asked for; a link on the way may still lead out.
        if (!core::resolves_inside(root, job.full_path)) {
            warn_refused(job.path);
            return mark_job_failed(job);
        }
        auto bytes = core::read_file(job.full_path, core::EXPORT_BINARY_LIMIT);
        if (!bytes) return fail(job, bytes.error());
        job.bytes = std::move(bytes).value();
        LoadContext ctx(*this, job);
        auto inserter = call_loader(job, ctx);
        if (!inserter) return fail(job, inserter.error());
        // Added after the inserters queued by add_labeled, so the parts reach their stores before
        // the file's own value.
        job.inserters.push_back(std::move(inserter).value());

        // Takes the parts' references and then adds the file's own: a file with two parts gives
        // three refs and three ids. part_labels stays in the job because fail_missing_labels still
        // needs it.
        Finished done{std::move(job.inserters), std::move(job.parts), {}};
        done.refs.push_back(job.root);
        for (const auto& ref : done.refs) done.loaded.push_back(ref->id);
        std::lock_guard lock(mutex);
        fail_missing_labels(job.path, job.part_labels);
        finished.push_back(std::move(done));
    }

    // A loader that throws (out of memory on a broken file) fails its load, not the worker.
    static core::Result<Inserter> call_loader(Job& job, LoadContext& ctx) {
        // Turns an exception into an ordinary error, so load handles both in one place.
        try {
            return job.loader(ctx, job.root);
        } catch (const std::exception& e) {
            return core::fail(e.what());
        }
    }

    void fail(Job& job, const std::string& reason) {
        log::warn("could not load {}: {}", log::shown(job.path), log::shown(reason));
        mark_job_failed(job);
    }

    // Takes the lock itself, so the caller must not hold it. Fails the file, the parts added so
    // far and, through the empty list of made labels, every part still waited for. The values
    // already queued in the job are not stored.
    void mark_job_failed(Job& job) {
        std::lock_guard lock(mutex);
        mark_failed(job.root->id);
        for (const auto& part : job.parts) mark_failed(part->id);
        fail_missing_labels(job.path, {});
    }
};

std::shared_ptr<StrongRef> load_untyped(ServerCore& core, std::type_index type, std::string_view path, std::any settings) {
    const std::string key(path);
    const auto hash = key.find('#');
    // "maps/a.gltf#Mesh0" has its "#" at 11, which gives "maps/a.gltf". Without a "#", hash is
    // npos and the whole key is the file.
    const std::string file = key.substr(0, hash);
    // Held to the end, so that looking a path up and recording it are one step: two threads asking
    // for the same path start one load.
    std::lock_guard lock(core.mutex);

    if (const auto it = core.tracked.find(key); it != core.tracked.end()) {
        if (auto ref = it->second.ref.lock()) {
            if (it->second.type == type) return ref;
            log::warn("asset {} is already loading as another type", log::shown(key));
            // This failed reference is not put in tracked, so the entry of the load under way
            // stays as it is.
            return core.new_ref(type, key, LoadState::Failed);
        }
    }
    if (!is_safe_relative_path(file)) {
        warn_refused(key);
        return core.failed_ref(type, key);
    }
    if (!core.types.contains(type)) {
        log::warn("could not load {}: its asset type is not registered", log::shown(key));
        return core.failed_ref(type, key);
    }
    const std::string ext = lower_extension(file);

    if (hash == std::string::npos) {
        const LoaderEntry* loader = core.find_loader(ext, type);
        if (!loader) {
            log::warn("could not load {}: no loader for this kind of file", log::shown(key));
            return core.failed_ref(type, key);
        }
        auto ref = core.new_ref(type, key, LoadState::Loading);
        // Recorded before the job starts, since the worker looks the file up in tracked when it
        // ends.
        core.tracked.insert_or_assign(key, Tracked{ref, type});
        core.start_job(file, ref, loader->loader, std::move(settings));
        return ref;
    }

    // A part: its value comes with the file, which starts loading unless it already is.
    auto ref = core.new_ref(type, key, LoadState::Loading);
    core.tracked.insert_or_assign(key, Tracked{ref, type});
    auto file_it = core.tracked.find(file);
    std::shared_ptr<StrongRef> file_ref = file_it != core.tracked.end() ? file_it->second.ref.lock() : nullptr;
    if (!file_ref) {
        // The requested type is that of the part, not of the file, so it cannot choose the loader.
        const LoaderEntry* loader = core.find_loader(ext, std::nullopt);
        if (!loader) {
            log::warn("could not load {}: no loader for this kind of file", log::shown(key));
            core.mark_failed(ref->id);
            return ref;
        }
        file_ref = core.new_ref(loader->type, file, LoadState::Loading);
        // The insertion may rehash the table and invalidate iterators, so file_it is taken afresh.
        // The new entry also starts with done false.
        file_it = core.tracked.insert_or_assign(file, Tracked{file_ref, loader->type}).first;
        // When only a part was asked for, the file's asset is held by the job and then by its
        // Finished entry, not by the caller.
        core.start_job(file, file_ref, loader->loader, std::move(settings));
    }
    if (file_it->second.done) {
        core.mark_failed(ref->id);
        log::warn("{} has no part \"{}\"", log::shown(file), log::shown(key.substr(hash + 1)));
    } else {
        file_it->second.waiting_labels.push_back(key);
    }
    return ref;
}

// Called on the worker while the loader runs. If somebody already holds a handle to this part with
// the same type, its id is reused, so the value reaches that handle. This also holds when the file
// is loaded again, where the insert then replaces the old value.
std::shared_ptr<StrongRef> labeled_untyped(ServerCore& core, Job& job, std::type_index type, std::string_view label) {
    const std::string key = job.path + "#" + std::string(label);
    std::lock_guard lock(core.mutex);
    std::shared_ptr<StrongRef> ref;
    if (const auto it = core.tracked.find(key); it != core.tracked.end() && it->second.type == type)
        ref = it->second.ref.lock();
    if (!ref) {
        ref = core.new_ref(type, key, LoadState::Loading);
        core.tracked.insert_or_assign(key, Tracked{ref, type});
    }
    job.parts.push_back(ref);
    job.part_labels.emplace_back(label);
    return ref;
}

// Needs no lock, because only the worker running the job touches its inserters.
void add_inserter(Job& job, Inserter inserter) { job.inserters.push_back(std::move(inserter)); }

void warn_settings_mismatch(const Job& job) {
    log::warn("the settings given for {} belong to another loader; loading with the defaults", log::shown(job.path));
}

const std::any& job_settings(const Job& job) { return job.settings; }

}  // namespace detail

// ---- LoadContext ---------------------------------------------------------------------------------

const std::string& LoadContext::path() const { return job_->path; }

std::string LoadContext::folder() const {
    const auto slash = job_->path.find_last_of('/');
    return slash == std::string::npos ? std::string() : job_->path.substr(0, slash);
}

const std::filesystem::path& LoadContext::full_path() const { return job_->full_path; }

// A view into the job's buffer, valid only as long as the job; a loader must copy what its value
// keeps.
std::span<const std::uint8_t> LoadContext::bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(job_->bytes.data()), job_->bytes.size()};
}

core::Result<std::filesystem::path> LoadContext::resolve_relative(std::string_view relative) const {
    const std::string base = folder();
    const std::string joined = base.empty() ? std::string(relative) : base + "/" + std::string(relative);
    const auto full = core_->root / joined;
    // The relative path is checked alone as well, because joining can hide a bad start: "/x.bin"
    // in folder "maps" becomes "maps//x.bin", which passes the text check.
    if (!is_safe_relative_path(relative) || !is_safe_relative_path(joined) || !core::resolves_inside(core_->root, full)) {
        detail::warn_refused(joined);
        return core::fail("refused path " + joined);
    }
    return full;
}

std::uint32_t LoadContext::max_image_side() const { return core_->max_image_side.load(std::memory_order_relaxed); }

ImageBudget LoadContext::image_budget() const {
    std::lock_guard lock(core_->mutex);
    return core_->image_budget;
}

// ---- AssetServer ---------------------------------------------------------------------------------

AssetServer::AssetServer(std::filesystem::path root, unsigned worker_count)
    : core_(std::make_unique<detail::ServerCore>(std::move(root), worker_count ? worker_count : default_worker_count())) {}
// Only the pointer to the core moves, so running jobs keep a valid address. A moved-from server
// has no core and can only be assigned to or destroyed.
AssetServer::AssetServer(AssetServer&&) noexcept = default;
AssetServer& AssetServer::operator=(AssetServer&&) noexcept = default;
AssetServer::~AssetServer() = default;

const std::filesystem::path& AssetServer::root() const { return core_->root; }

LoadState AssetServer::load_state_untyped(std::uint64_t id) const {
    std::lock_guard lock(core_->mutex);
    const auto it = core_->ids.find(id);
    return it == core_->ids.end() ? LoadState::NotLoaded : it->second.state;
}

std::optional<std::string> AssetServer::path_of(std::uint64_t id) const {
    std::lock_guard lock(core_->mutex);
    const auto it = core_->ids.find(id);
    if (it == core_->ids.end()) return std::nullopt;
    return it->second.path;
}

// For "maps/arena", the path "maps/arena/map.gltf" has "/" at index 10 and matches, while
// "maps/arena2/map.gltf" has "2" there and does not. Give the folder without a trailing slash; an
// empty one matches no relative path. Goes through all known ids under the lock.
bool AssetServer::loading_in(std::string_view folder) const {
    std::lock_guard lock(core_->mutex);
    return std::any_of(core_->ids.begin(), core_->ids.end(), [folder](const auto& entry) {
        const detail::IdInfo& info = entry.second;
        return info.state == LoadState::Loading && info.path.size() > folder.size() && info.path.starts_with(folder) &&
               info.path[folder.size()] == '/';
    });
}

void AssetServer::register_asset_untyped(std::type_index type, std::string name, std::shared_ptr<DropQueue> drops) {
    std::lock_guard lock(core_->mutex);
    core_->types.insert_or_assign(type, detail::AssetType{std::move(name), std::move(drops)});
}

void AssetServer::register_loader_untyped(std::type_index type, std::vector<std::string> extensions, UntypedLoader loader) {
    std::lock_guard lock(core_->mutex);
    // The added dot lets lower_extension treat the name as a file's ending, so "PNG" is stored as
    // "png". Appending keeps the first registered loader first, which find_loader relies on for
    // parts.
    for (auto& ext : extensions) core_->loaders[detail::lower_extension("." + ext)].push_back({type, loader});
}

void AssetServer::finish_loads(ecs::World& world) const {
    std::vector<detail::Finished> batch;
    {
        std::lock_guard lock(core_->mutex);
        // Takes the whole list and releases the lock, so workers are not held up while the
        // inserters run. Loads that finish meanwhile wait for the next call.
        batch = std::exchange(core_->finished, {});
    }
    for (auto& done : batch) {
        for (auto& insert : done.inserters) {
            auto result = insert(world);
            if (!result) log::error("could not store a loaded asset: {}", result.error());
        }
        std::lock_guard lock(core_->mutex);
        for (const std::uint64_t id : done.loaded) {
            const auto it = core_->ids.find(id);
            // Done after the inserters, so other threads do not see Loaded before the insert was
            // tried. Only Loading changes, so a Failed state stays.
            if (it != core_->ids.end() && it->second.state == LoadState::Loading) it->second.state = LoadState::Loaded;
        }
    }
    // The batch's references go here: values nobody holds any more are dropped by the next update.
}

void AssetServer::forget(std::span<const std::uint64_t> ids) const {
    if (ids.empty()) return;
    std::lock_guard lock(core_->mutex);
    for (const std::uint64_t id : ids) {
        const auto it = core_->ids.find(id);
        if (it == core_->ids.end()) continue;
        const auto tracked = core_->tracked.find(it->second.path);
        // The path may have been loaded again under a new id. If id 5 is gone but the path now
        // belongs to a held id 9, only the record of id 5 goes and the entry stays.
        if (tracked != core_->tracked.end() && tracked->second.ref.expired()) core_->tracked.erase(tracked);
        core_->ids.erase(it);
    }
}

void AssetServer::set_max_image_side(std::int64_t side) {
    if (side <= 0) return;
    // Clamped before the cast, which would otherwise wrap: 5000000000 becomes 4294967295, not
    // 705032704.
    const auto clamped = static_cast<std::uint32_t>(std::min<std::int64_t>(side, std::numeric_limits<std::uint32_t>::max()));
    core_->max_image_side.store(clamped, std::memory_order_relaxed);
}

std::uint32_t AssetServer::max_image_side() const { return core_->max_image_side.load(std::memory_order_relaxed); }

void AssetServer::set_image_budget(std::uint64_t bytes) {
    // Locked, unlike the image side, because the budget is an object replaced as a whole while
    // workers may be copying it.
    std::lock_guard lock(core_->mutex);
    core_->image_budget = ImageBudget(bytes);
}

ImageBudget AssetServer::image_budget() const {
    std::lock_guard lock(core_->mutex);
    return core_->image_budget;
}

bool AssetServer::idle() const { return core_->pool.idle(); }

void AssetServer::wait_idle() const { core_->pool.wait_idle(); }

}  // namespace quill::assets
