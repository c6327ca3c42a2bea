#pragma once
// The world: entities, their components, the resources, the deferred command queue and the
// entity-targeted observers. Single-threaded: every access happens on the schedule's thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/result.hpp"
#include "engine/ecs/access.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/naming.hpp"
#include "engine/ecs/pool.hpp"

namespace quill::ecs {

class World;
template <class... Terms>
class Query;

// Marks the entities the engine itself manages (windows, monitors, gamepads, picking pointers):
// a scene switch never despawns them.
struct EngineOwned {};

// Receives every error of a system, run condition, command or observer; kind is one of those words.
using ErrorHandler = std::function<void(std::string_view kind, std::string_view name, std::string_view error)>;

// A move-only deferred change, so commands may carry move-only components.
class CommandFn {
public:
    template <class F>
    CommandFn(F&& fn) : impl_(std::make_unique<Impl<std::decay_t<F>>>(std::forward<F>(fn))) {}
    core::Result<void> operator()(World& world) { return impl_->call(world); }

private:
    struct Base {
        virtual ~Base() = default;
        virtual core::Result<void> call(World& world) = 0;
    };
    template <class F>
    struct Impl final : Base {
        explicit Impl(F&& f) : fn(std::move(f)) {}
        explicit Impl(const F& f) : fn(f) {}
        core::Result<void> call(World& world) override { return fn(world); }
        F fn;
    };
    std::unique_ptr<Base> impl_;
};

struct Command {
    CommandFn apply;
    std::string source;  // the system that queued it, for the error line
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- entities
    Entity spawn();
    template <class First, class... Rest>
    Entity spawn(First&& first, Rest&&... rest) {
        const Entity entity = spawn();
        insert(entity, std::forward<First>(first));
        (insert(entity, std::forward<Rest>(rest)), ...);
        return entity;
    }
    // An id that becomes alive when commit_entity() runs (Commands spawn this way).
    Entity reserve_entity() { return entities_.reserve(); }
    void commit_entity(Entity entity) { entities_.commit(entity); }
    bool alive(Entity entity) const { return entities_.alive(entity); }
    // Removes the components and observers. The hierarchy stays consistent: the entity leaves its
    // parent's Children and its own children become roots (despawn_recursive takes them along).
    bool despawn(Entity entity);
    std::vector<Entity> entities() const { return entities_.alive_entities(); }
    std::size_t entity_count() const { return entities_.alive_count(); }

    // --- components
    // Adds or replaces; false (and nothing stored) when the entity is not alive.
    template <class T>
    bool insert(Entity entity, T&& value) {
        using C = std::decay_t<T>;
        if (!alive(entity)) return false;
        pool_or_create<C>().insert(entity, C(std::forward<T>(value)), tick_);
        return true;
    }
    template <class T>
    bool remove(Entity entity) {
        auto* p = pool<T>();
        return p && alive(entity) && remove_from(*p, entity);
    }
    template <class T>
    bool has(Entity entity) const {
        const auto* p = pool<T>();
        return p && alive(entity) && p->contains(entity.index);
    }
    template <class T>
    const T* get(Entity entity) const {
        const auto* p = pool<T>();
        if (!p || !alive(entity)) return nullptr;
        const auto pos = p->position(entity.index);
        return pos == no_position ? nullptr : &p->at(pos);
    }
    // Panics when the entity is gone or lacks the component.
    template <class T>
    const T& component(Entity entity) const {
        if (const T* value = get<T>(entity)) return *value;
        missing_component(type_name<T>(), entity);
    }
    // Marks the component changed when dereferenced; empty when absent.
    template <class T>
    Mut<T> get_mut(Entity entity) {
        auto* p = pool<T>();
        if (!p || !alive(entity)) return {};
        const auto pos = p->position(entity.index);
        if (pos == no_position) return {};
        p->note_write(tick_);
        return Mut<T>(&p->at(pos), p->ticks(pos), TickWindow{0, tick_});
    }
    // All entities matching the terms; outside a system every component counts as added and changed.
    template <class... Terms>
    Query<Terms...> query();

    template <class T>
    Pool<T>* pool() {
        const auto slot = type_slot<T>();
        return slot < pools_.size() ? static_cast<Pool<T>*>(pools_[slot].get()) : nullptr;
    }
    template <class T>
    const Pool<T>* pool() const {
        const auto slot = type_slot<T>();
        return slot < pools_.size() ? static_cast<const Pool<T>*>(pools_[slot].get()) : nullptr;
    }
    template <class T>
    Pool<T>& pool_or_create() {
        const auto slot = type_slot<T>();
        if (slot >= pools_.size()) pools_.resize(slot + 1);
        if (!pools_[slot]) pools_[slot] = std::make_unique<Pool<T>>();
        return static_cast<Pool<T>&>(*pools_[slot]);
    }

    // --- resources: one value per type
    template <class T>
    struct ResourceBox;

    // Inserts or replaces (the old value's destructor runs); a replaced value counts as changed.
    template <class T>
    T& insert_resource(T value) {
        auto& slot = resource_slot(type_slot<T>());
        auto box = std::make_unique<ResourceBox<T>>(std::move(value), tick_);
        if (slot) box->ticks.added = slot->ticks.added;
        T& ref = box->value;
        auto replaced = std::exchange(slot, std::move(box));  // destroyed once the new value is in place
        return ref;
    }
    // Inserts the default value when the resource is absent.
    template <class T>
    T& init_resource() {
        if (auto* box = resource_box<T>()) return box->value;
        return insert_resource(T{});
    }
    template <class T>
    bool remove_resource() {
        const auto slot = type_slot<T>();
        if (slot >= resources_.size() || !resources_[slot]) return false;
        auto removed = std::move(resources_[slot]);  // destroyed after the slot is empty
        return true;
    }
    // Remove, then insert the default: nothing of an earlier value carries over.
    template <class T>
    T& reset() {
        remove_resource<T>();
        return insert_resource(T{});
    }
    template <class T>
    bool contains_resource() const {
        return resource_box<T>() != nullptr;
    }
    // Panics when the resource is missing.
    template <class T>
    const T& resource() const {
        if (const auto* box = resource_box<T>()) return box->value;
        missing_resource(type_name<T>());
    }
    // Marks the resource changed; panics when it is missing.
    template <class T>
    T& resource_mut() {
        if (auto* value = get_resource_mut<T>()) return *value;
        missing_resource(type_name<T>());
    }
    template <class T>
    const T* get_resource() const {
        const auto* box = resource_box<T>();
        return box ? &box->value : nullptr;
    }
    // Marks the resource changed when present.
    template <class T>
    T* get_resource_mut() {
        auto* box = resource_box<T>();
        if (!box) return nullptr;
        box->ticks.changed = tick_;
        return &box->value;
    }
    template <class T>
    ResourceBox<T>* resource_box() {
        const auto slot = type_slot<T>();
        return slot < resources_.size() ? static_cast<ResourceBox<T>*>(resources_[slot].get()) : nullptr;
    }
    template <class T>
    const ResourceBox<T>* resource_box() const {
        const auto slot = type_slot<T>();
        return slot < resources_.size() ? static_cast<const ResourceBox<T>*>(resources_[slot].get()) : nullptr;
    }

    // --- messages (registered as the resource Messages<T>)
    // False when the message type is not registered.
    template <class T>
    bool write_message(T message) {
        auto* messages = get_resource_mut<Messages<T>>();
        if (!messages) return false;
        messages->write(std::move(message));
        return true;
    }

    // --- deferred commands
    void queue(Command command) { commands_.push_back(std::move(command)); }
    // Applies queued commands in order, also those queued while applying; errors go to the handler.
    void apply_commands();

    // --- observers: callbacks on one entity, dropped with it
    // callback: void or core::Result<void> (World&, Entity target, const E& event).
    template <class E, class F>
    void observe(Entity target, F&& callback) {
        if (!alive(target)) return;
        using Fn = std::decay_t<F>;
        add_observer(target, type_slot<E>(), std::string(system_name(callback)),
                     [fn = Fn(std::forward<F>(callback))](World& world, Entity entity, const void* event) mutable {
                         const E& e = *static_cast<const E*>(event);
                         if constexpr (std::is_void_v<decltype(fn(world, entity, e))>) {
                             fn(world, entity, e);
                             return core::Result<void>{};
                         } else {
                             return core::Result<void>(fn(world, entity, e));
                         }
                     });
    }
    // Runs the target's observers of E at once, in the order they were added.
    template <class E>
    void trigger(Entity target, const E& event) {
        run_observers(target, type_slot<E>(), &event);
    }
    std::size_t observer_count(Entity target) const;

    // --- change ticks: every system run and every command batch gets a later tick
    Tick change_tick() const { return tick_; }
    Tick advance_tick() { return ++tick_; }

    // --- errors
    void set_error_handler(ErrorHandler handler) { error_handler_ = std::move(handler); }
    void report_error(std::string_view kind, std::string_view name, std::string_view error) const;

    struct ResourceBoxBase {
        explicit ResourceBoxBase(Tick tick) : ticks{tick, tick} {}
        virtual ~ResourceBoxBase() = default;
        ChangeTicks ticks;
        TickRef tick_ref() { return TickRef{&ticks.added, &ticks.changed}; }
    };

private:
    using ObserverFn = std::function<core::Result<void>(World&, Entity, const void*)>;
    struct Observer {
        std::size_t event_slot;
        std::uint32_t generation;
        std::string name;
        std::shared_ptr<ObserverFn> call;
    };

    std::unique_ptr<ResourceBoxBase>& resource_slot(std::size_t slot);
    bool remove_from(PoolBase& pool, Entity entity);
    [[noreturn]] static void missing_resource(const std::string& type);
    [[noreturn]] static void missing_component(const std::string& type, Entity entity);
    void add_observer(Entity target, std::size_t event_slot, std::string name, ObserverFn call);
    void run_observers(Entity target, std::size_t event_slot, const void* event);

    Entities entities_;
    std::vector<std::unique_ptr<PoolBase>> pools_;  // by type slot
    std::vector<std::unique_ptr<ResourceBoxBase>> resources_;  // by type slot
    std::vector<Command> commands_;
    std::unordered_map<std::uint32_t, std::vector<Observer>> observers_;  // by entity index
    ErrorHandler error_handler_;
    Tick tick_ = 1;
};

template <class T>
struct World::ResourceBox final : World::ResourceBoxBase {
    ResourceBox(T v, Tick tick) : ResourceBoxBase(tick), value(std::move(v)) {}
    T value;
};

}  // namespace quill::ecs
