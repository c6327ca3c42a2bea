#include "engine/ecs/transform.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"

namespace quill::ecs {
namespace {

// When each propagation last ran (0: never, so the next run walks everything), and a per-index
// stamp that marks the entities a run has to recompute.
struct PropagationTicks {
    Tick transforms = 0;
    Tick visibility = 0;
    std::vector<Tick> marks;
};

// A root has no parent matrix: its own is its global one, without a product by the identity.
void propagate_matrix(World& world, Entity entity, const glm::mat4* parent) {
    glm::mat4 matrix = parent ? *parent : glm::mat4(1.0f);
    if (const auto* local = world.get<Transform>(entity)) {
        matrix = parent ? *parent * local->matrix() : local->matrix();
        if (auto global = world.get_mut<GlobalTransform>(entity)) set_if_neq(global, GlobalTransform{matrix});
    }
    if (const auto* children = world.get<Children>(entity))
        for (Entity child : children->entities) propagate_matrix(world, child, &matrix);
}

void propagate_visible(World& world, Entity entity, bool parent_visible) {
    bool visible = parent_visible;
    if (const auto* own = world.get<Visibility>(entity)) {
        visible = *own == Visibility::Visible || (*own == Visibility::Inherited && parent_visible);
        if (auto inherited = world.get_mut<InheritedVisibility>(entity)) set_if_neq(inherited, InheritedVisibility{visible});
    }
    if (const auto* children = world.get<Children>(entity))
        for (Entity child : children->entities) propagate_visible(world, child, visible);
}

// What each propagation passes down, and where it keeps its last run.
struct TransformRule {
    using Source = Transform;
    using Computed = GlobalTransform;
    static Tick& last_run(PropagationTicks& ticks) { return ticks.transforms; }
    static glm::mat4 passed_down(const GlobalTransform& global) { return global.matrix; }
    static glm::mat4 top() { return glm::mat4(1.0f); }
    static void walk(World& world, Entity entity, const std::optional<glm::mat4>& above) {
        propagate_matrix(world, entity, above ? &*above : nullptr);
    }
};

struct VisibilityRule {
    using Source = Visibility;
    using Computed = InheritedVisibility;
    static Tick& last_run(PropagationTicks& ticks) { return ticks.visibility; }
    static bool passed_down(const InheritedVisibility& inherited) { return inherited.visible; }
    static bool top() { return true; }
    static void walk(World& world, Entity entity, const std::optional<bool>& above) {
        propagate_visible(world, entity, above.value_or(true));
    }
};

template <class Rule>
using Passed = decltype(Rule::top());

// The pools whose writes or removals change what a propagation computes.
template <class Rule>
std::array<PoolBase*, 4> watched_pools(World& world) {
    return {&world.pool_or_create<typename Rule::Source>(), &world.pool_or_create<typename Rule::Computed>(),
            &world.pool_or_create<Parent>(), &world.pool_or_create<Children>()};
}

template <class Rule>
void add_computed_where_missing(World& world, const std::vector<Entity>& candidates) {
    using Computed = typename Rule::Computed;
    for (Entity entity : candidates)
        if (world.has<typename Rule::Source>(entity) && !world.has<Computed>(entity)) world.insert(entity, Computed{});
}

// Pools whose items were handed out mutably are scanned whole each frame: eight ticks are
// compared at once, and only a block with a newer one is looked into.
void collect_newer(PoolBase& pool, Tick last_run, std::vector<Entity>& out) {
    constexpr std::size_t block = 8;
    const Tick* ticks = pool.changed_data();
    const Entity* entities = pool.entities().data();
    const std::size_t size = pool.size();
    for (std::size_t start = 0; start < size; start += block) {
        const std::size_t end = std::min(start + block, size);
        bool any = false;
        for (std::size_t pos = start; pos < end; ++pos) any |= ticks[pos] > last_run;
        if (!any) continue;
        for (std::size_t pos = start; pos < end; ++pos)
            if (ticks[pos] > last_run) out.push_back(entities[pos]);
    }
}

// Everything since the last run that may change a result: entries written (added, replaced or
// marked changed) and components removed, of live entities.
std::vector<Entity> touched_since(World& world, const std::array<PoolBase*, 4>& pools, Tick last_run) {
    std::vector<Entity> touched;
    for (PoolBase* pool : pools) {
        if (pool->last_write() > last_run) collect_newer(*pool, last_run, touched);
        const auto& removals = pool->removals();
        for (auto it = removals.rbegin(); it != removals.rend() && it->tick > last_run; ++it)
            if (world.alive(it->entity)) touched.push_back(it->entity);
    }
    return touched;
}

template <class Rule>
struct FromAbove {
    bool covered = false;  // a marked ancestor's walk recomputes this entity too
    std::optional<Passed<Rule>> passed;  // empty for a root
};

// What the full walk would hand this entity from above: nothing for a root, else the computed
// value of the nearest ancestor with its own source, or the top value when there is none.
template <class Rule>
FromAbove<Rule> from_above(const World& world, Entity entity, const PropagationTicks& ticks, Tick stamp) {
    using Source = typename Rule::Source;
    using Computed = typename Rule::Computed;
    FromAbove<Rule> above;
    const Parent* up = world.get<Parent>(entity);
    if (!up) return above;
    for (; up; up = world.get<Parent>(up->entity)) {
        const Entity ancestor = up->entity;
        const bool marked = ancestor.index < ticks.marks.size() && ticks.marks[ancestor.index] == stamp;
        if (marked) return {.covered = true, .passed = std::nullopt};
        if (above.passed || !world.has<Source>(ancestor)) continue;
        if (const auto* computed = world.get<Computed>(ancestor)) above.passed = Rule::passed_down(*computed);
    }
    if (!above.passed) above.passed = Rule::top();
    return above;
}

template <class Rule>
void walk_everything(World& world) {
    std::vector<Entity> missing;
    for (auto [entity] : world.query<Entity, With<typename Rule::Source>, Without<typename Rule::Computed>>())
        missing.push_back(entity);
    for (Entity entity : missing) world.insert(entity, typename Rule::Computed{});
    for (Entity root : root_entities(world)) Rule::walk(world, root, std::nullopt);
}

template <class Rule>
void walk_touched(World& world, PropagationTicks& ticks, const std::vector<Entity>& touched, Tick stamp) {
    std::vector<Entity> starts;
    for (Entity entity : touched) {
        if (entity.index >= ticks.marks.size()) ticks.marks.resize(std::size_t{entity.index} + 1, 0);
        if (ticks.marks[entity.index] == stamp) continue;
        ticks.marks[entity.index] = stamp;
        starts.push_back(entity);
    }
    for (Entity entity : starts) {
        const auto above = from_above<Rule>(world, entity, ticks, stamp);
        if (!above.covered) Rule::walk(world, entity, above.passed);
    }
}

// Recomputes only what changed since the last run; the first run walks the whole tree. Results
// equal a full walk's: an entity's value depends on its own components and those on its path to
// the root, and every change to one of them marks the entity or an ancestor.
template <class Rule>
void propagate(World& world) {
    auto& ticks = world.init_resource<PropagationTicks>();
    const auto pools = watched_pools<Rule>(world);
    Tick& last_run = Rule::last_run(ticks);
    const Tick stamp = world.advance_tick();
    if (last_run == 0) {
        for (PoolBase* pool : pools) pool->track_removals();
        walk_everything<Rule>(world);
    } else {
        const auto touched = touched_since(world, pools, last_run);
        if (!touched.empty()) {
            add_computed_where_missing<Rule>(world, touched);
            walk_touched<Rule>(world, ticks, touched, stamp);
        }
    }
    last_run = stamp;
    // A log entry can go once every propagation that has run has seen it.
    Tick seen = stamp;
    for (Tick other : {ticks.transforms, ticks.visibility})
        if (other != 0) seen = std::min(seen, other);
    for (PoolBase* pool : pools) pool->forget_removals_through(seen);
    // Writes after this run, also outside any system, must count as new at the next one.
    world.advance_tick();
}

}  // namespace

// translate * rotate * scale, written out: the rotation's columns scaled, the translation last.
glm::mat4 Transform::matrix() const {
    glm::mat4 out = glm::mat4_cast(rotation);
    for (int axis = 0; axis < 3; ++axis) out[axis] *= scale[axis];
    out[3] = glm::vec4(translation, 1.0f);
    return out;
}

void propagate_transforms(World& world) { propagate<TransformRule>(world); }

void propagate_visibility(World& world) { propagate<VisibilityRule>(world); }

}  // namespace quill::ecs
