#pragma once
// Queries: Query<Terms...> yields one tuple per matching entity.
//   const T&  the component, read-only          T&  Mut<T>: marks the component changed on write
//   const T*  optional component (null if none)  T*  optional Mut<T> (empty if none)
//   Entity    the entity id
//   With<T>, Without<T>, Added<T>, Changed<T>: filters that yield nothing.
// Iteration drives from the smallest required pool in that pool's dense order (see pool.hpp);
// a query without a required component walks all live entities in index order. A query is for
// immediate use: spawning, inserting or removing invalidates it (use Commands, which apply after
// the system; an exclusive system makes a new query after changing the world).
#include <array>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/ecs/world.hpp"

namespace quill::ecs {

template <class T>
struct With {};
template <class T>
struct Without {};
template <class T>
struct Added {};
template <class T>
struct Changed {};

namespace detail {

// One term's pool as raw arrays, taken when the query is made.
struct PoolView {
    PoolBase* pool = nullptr;
    const std::uint32_t* sparse = nullptr;
    std::size_t sparse_size = 0;
    void* data = nullptr;
    const Tick* added = nullptr;
    Tick* changed = nullptr;

    std::uint32_t position(std::uint32_t index) const { return index < sparse_size ? sparse[index] : no_position; }
};

template <class T>
PoolView view_of(Pool<T>* pool) {
    if (!pool) return {};
    return PoolView{pool, pool->sparse_data(), pool->sparse_size(), pool->data(), pool->added_data(), pool->changed_data()};
}

template <class T>
T& component_at(const PoolView& view, std::uint32_t pos) {
    return static_cast<T*>(view.data)[pos];
}

template <class T>
Mut<T> mut_at(const PoolView& view, std::uint32_t pos, TickWindow window) {
    return Mut<T>(&component_at<T>(view, pos), TickRef{view.added + pos, view.changed + pos}, window);
}

// Each term says which pool it looks at, whether that pool must hold the entity, how it matches
// and what it yields; narrows when it can refuse an entity its pool holds, by_tick when it only
// accepts entries written since the last run, writes when it hands out Mut.
template <class Term>
struct QueryTerm;

template <class T, bool Required, bool Yields>
struct ComponentTerm {
    using Component = T;
    static constexpr bool required = Required;
    static constexpr bool uses_pool = true;
    static constexpr bool yields = Yields;
    static constexpr bool narrows = false;
    static constexpr bool by_tick = false;
    static constexpr bool writes = false;
    // The check left when pos is already known (the driving pool's own entry).
    static bool accept(const PoolView&, std::uint32_t, TickWindow) { return true; }
    static bool match(const PoolView& view, std::uint32_t index, std::uint32_t& pos, TickWindow) {
        pos = view.position(index);
        return !Required || pos != no_position;
    }
};

template <class T>
struct QueryTerm<const T&> : ComponentTerm<T, true, true> {
    static std::tuple<const T&> fetch(const PoolView& view, std::uint32_t pos, Entity, TickWindow) {
        return {component_at<T>(view, pos)};
    }
};

template <class T>
struct QueryTerm<T&> : ComponentTerm<T, true, true> {
    static constexpr bool writes = true;
    static std::tuple<Mut<T>> fetch(const PoolView& view, std::uint32_t pos, Entity, TickWindow window) {
        return {mut_at<T>(view, pos, window)};
    }
};

template <class T>
struct QueryTerm<const T*> : ComponentTerm<T, false, true> {
    static std::tuple<const T*> fetch(const PoolView& view, std::uint32_t pos, Entity, TickWindow) {
        if (pos == no_position) return {nullptr};
        return {&component_at<T>(view, pos)};
    }
};

template <class T>
struct QueryTerm<T*> : ComponentTerm<T, false, true> {
    static constexpr bool writes = true;
    static std::tuple<Mut<T>> fetch(const PoolView& view, std::uint32_t pos, Entity, TickWindow window) {
        if (pos == no_position) return {Mut<T>()};
        return {mut_at<T>(view, pos, window)};
    }
};

template <class T>
struct QueryTerm<With<T>> : ComponentTerm<T, true, false> {
    static std::tuple<> fetch(const PoolView&, std::uint32_t, Entity, TickWindow) { return {}; }
};

template <class T>
struct QueryTerm<Added<T>> : ComponentTerm<T, true, false> {
    static constexpr bool narrows = true;
    static constexpr bool by_tick = true;
    static bool accept(const PoolView& view, std::uint32_t pos, TickWindow window) { return window.is_new(view.added[pos]); }
    static bool match(const PoolView& view, std::uint32_t index, std::uint32_t& pos, TickWindow window) {
        pos = view.position(index);
        return pos != no_position && accept(view, pos, window);
    }
    static std::tuple<> fetch(const PoolView&, std::uint32_t, Entity, TickWindow) { return {}; }
};

template <class T>
struct QueryTerm<Changed<T>> : ComponentTerm<T, true, false> {
    static constexpr bool narrows = true;
    static constexpr bool by_tick = true;
    static bool accept(const PoolView& view, std::uint32_t pos, TickWindow window) { return window.is_new(view.changed[pos]); }
    static bool match(const PoolView& view, std::uint32_t index, std::uint32_t& pos, TickWindow window) {
        pos = view.position(index);
        return pos != no_position && accept(view, pos, window);
    }
    static std::tuple<> fetch(const PoolView&, std::uint32_t, Entity, TickWindow) { return {}; }
};

template <class T>
struct QueryTerm<Without<T>> : ComponentTerm<T, false, false> {
    static constexpr bool narrows = true;
    static bool match(const PoolView& view, std::uint32_t index, std::uint32_t&, TickWindow) {
        return view.position(index) == no_position;
    }
    static std::tuple<> fetch(const PoolView&, std::uint32_t, Entity, TickWindow) { return {}; }
};

template <>
struct QueryTerm<Entity> {
    using Component = void;
    static constexpr bool required = false;
    static constexpr bool uses_pool = false;
    static constexpr bool yields = true;
    static constexpr bool narrows = false;
    static constexpr bool by_tick = false;
    static constexpr bool writes = false;
    static bool match(const PoolView&, std::uint32_t, std::uint32_t&, TickWindow) { return true; }
    static std::tuple<Entity> fetch(const PoolView&, std::uint32_t, Entity entity, TickWindow) { return {entity}; }
};

template <class Term>
PoolView term_view(World& world) {
    using Info = QueryTerm<Term>;
    if constexpr (Info::uses_pool)
        return view_of(world.pool<typename Info::Component>());
    else
        return {};
}

}  // namespace detail

template <class... Terms>
class Query {
    static_assert(sizeof...(Terms) > 0, "a query needs at least one term");
    static constexpr std::size_t count_ = sizeof...(Terms);
    static constexpr bool has_required = (detail::QueryTerm<Terms>::required || ...);
    // One required pool and nothing else that refuses: every entry of that pool matches.
    static constexpr bool whole_pool = ((detail::QueryTerm<Terms>::required ? 1 : 0) + ...) == 1 &&
                                       !(detail::QueryTerm<Terms>::narrows || ...);
    using Positions = std::array<std::uint32_t, count_>;

public:
    using Item = decltype(std::tuple_cat(detail::QueryTerm<Terms>::fetch(detail::PoolView{}, 0, Entity{}, TickWindow{})...));

    Query(World& world, TickWindow window) : world_(&world), window_(window), views_{detail::term_view<Terms>(world)...} {
        if constexpr (has_required) {
            ready_ = choose_driver(std::index_sequence_for<Terms...>{});
        } else {
            all_ = world.entities();
        }
    }

    class iterator {
    public:
        using difference_type = std::ptrdiff_t;
        using value_type = Item;

        iterator(const Query* query, std::size_t at) : query_(query), at_(at) {
            const auto& entities = query->driving();
            entities_ = entities.data();
            size_ = entities.size();
            settle();
        }
        Item operator*() const { return query_->fetch(entities_[at_], positions_); }
        iterator& operator++() {
            ++at_;
            settle();
            return *this;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        void settle() {
            while (at_ < size_ && !query_->match_driven(entities_[at_].index, static_cast<std::uint32_t>(at_), positions_)) ++at_;
        }

        const Query* query_;
        const Entity* entities_ = nullptr;
        std::size_t size_ = 0;
        std::size_t at_;
        Positions positions_{};
    };

    // Mutable access is noted when items are handed out, not when the query is made: a system
    // whose query goes unused leaves the pools' latest write where it was.
    iterator begin() const {
        note_writes(std::index_sequence_for<Terms...>{});
        return iterator(this, 0);
    }
    iterator end() const { return iterator(this, driving().size()); }

    std::optional<Item> get(Entity entity) const {
        Positions positions{};
        if (!ready_ || !world_->alive(entity) || !match(entity.index, positions)) return std::nullopt;
        note_writes(std::index_sequence_for<Terms...>{});
        return fetch(entity, positions);
    }
    bool contains(Entity entity) const {
        Positions positions{};
        return ready_ && world_->alive(entity) && match(entity.index, positions);
    }
    // The one matching entity's item; empty when none or more than one match.
    std::optional<Item> single() const {
        auto it = begin();
        if (it == end()) return std::nullopt;
        auto next = it;
        if (++next != end()) return std::nullopt;
        return *it;
    }
    std::size_t count() const {
        if constexpr (whole_pool) return driving().size();
        std::size_t n = 0;
        for (auto it = iterator(this, 0); it != end(); ++it) ++n;
        return n;
    }
    // Counting and testing hand nothing out, so they note no write.
    bool empty() const { return iterator(this, 0) == end(); }

private:
    const std::vector<Entity>& driving() const {
        static const std::vector<Entity> none;
        if constexpr (has_required)
            return ready_ ? views_[driver_].pool->entities() : none;
        else
            return all_;
    }

    template <std::size_t... I>
    void note_writes(std::index_sequence<I...>) const {
        auto note = [&](std::size_t i, bool writes) {
            if (writes && views_[i].pool) views_[i].pool->note_write(window_.this_run);
        };
        (note(I, detail::QueryTerm<Terms>::writes), ...);
    }

    template <std::size_t... I>
    bool choose_driver(std::index_sequence<I...>) {
        constexpr std::array<bool, count_> by_tick{detail::QueryTerm<Terms>::by_tick...};
        bool ready = true;
        std::size_t smallest = SIZE_MAX;
        auto consider = [&](std::size_t i, bool required) {
            if (!required) return;
            if (!views_[i].pool) {
                ready = false;
                return;
            }
            // Nothing in the pool was written since the last run: no entry can be new.
            if (by_tick[i] && !window_.is_new(views_[i].pool->last_write())) ready = false;
            if (views_[i].pool->size() < smallest) {
                smallest = views_[i].pool->size();
                driver_ = i;
            }
        };
        (consider(I, detail::QueryTerm<Terms>::required), ...);
        return ready;
    }

    bool match(std::uint32_t index, Positions& positions) const {
        return match_all(index, positions, std::index_sequence_for<Terms...>{});
    }
    template <std::size_t... I>
    bool match_all(std::uint32_t index, Positions& positions, std::index_sequence<I...>) const {
        return (detail::QueryTerm<Terms>::match(views_[I], index, positions[I], window_) && ...);
    }
    // While iterating, the driving pool's position is the iteration index: no lookup for it.
    bool match_driven(std::uint32_t index, std::uint32_t at, Positions& positions) const {
        return match_driven_all(index, at, positions, std::index_sequence_for<Terms...>{});
    }
    template <std::size_t... I>
    bool match_driven_all(std::uint32_t index, std::uint32_t at, Positions& positions, std::index_sequence<I...>) const {
        return (match_driven_term<I, Terms>(index, at, positions[I]) && ...);
    }
    template <std::size_t I, class Term>
    bool match_driven_term(std::uint32_t index, std::uint32_t at, std::uint32_t& pos) const {
        using Info = detail::QueryTerm<Term>;
        if constexpr (has_required && Info::required) {
            if (I == driver_) {
                pos = at;
                return Info::accept(views_[I], at, window_);
            }
        }
        return Info::match(views_[I], index, pos, window_);
    }
    Item fetch(Entity entity, const Positions& positions) const {
        return fetch_all(entity, positions, std::index_sequence_for<Terms...>{});
    }
    template <std::size_t... I>
    Item fetch_all(Entity entity, const Positions& positions, std::index_sequence<I...>) const {
        return std::tuple_cat(detail::QueryTerm<Terms>::fetch(views_[I], positions[I], entity, window_)...);
    }

    World* world_;
    TickWindow window_;
    std::array<detail::PoolView, count_> views_;
    std::size_t driver_ = 0;
    bool ready_ = true;
    std::vector<Entity> all_;
};

template <class... Terms>
Query<Terms...> World::query() {
    return Query<Terms...>(*this, TickWindow{0, change_tick()});
}

}  // namespace quill::ecs
