#pragma once
// Schedules: ordered lists of systems run on one thread. Configs are one system or a group:
//   group(a, b)            unordered members
//   chain(a, b, c)         each member after the one before (a chain member may be a group)
//   .after(sys<f>)         after every instance of system f (a lambda: its closure type)
//   .after(S{})            after every member of the set S, a type: struct CameraSet : SystemSet {};
//   .before(...)           the same the other way round
//   .in_set(S{})           membership of the set S
//   .run_if(condition)     a system returning bool, evaluated each time the config would run
// The order is resolved once per change: topological, registration order breaks ties. A target
// with no system in the schedule has no effect; when the schedule runs it is reported once per
// (schedule, system, target), so targets a later build step adds are fine, unless the target is
// an OptionalSystemSet. Commands queued by a
// system are applied as soon as it returns.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ecs/system.hpp"

namespace quill::ecs {

// A schedule's name. The domain keeps the engine's schedules apart from a program's own
// schedules of the same name.
struct ScheduleLabel {
    std::string_view domain;
    std::string_view name;
    friend bool operator==(const ScheduleLabel&, const ScheduleLabel&) = default;
};

// The base of every set type; the set's name is its type's.
struct SystemSet {};
// A set that some schedules have no member of by design: an order against it is then silently
// without effect, where an ordinary set's absence is reported.
struct OptionalSystemSet : SystemSet {};

template <class S>
concept system_set = std::is_base_of_v<SystemSet, S>;

// A system or a set, by its identity.
struct OrderTarget {
    SystemKey key = 0;
    std::string_view kind;  // "system" or "set"
    std::string_view name;
    bool may_be_absent = false;  // an OptionalSystemSet
};

template <class T>
OrderTarget order_target(const T& target) {
    if constexpr (system_set<T>)
        return OrderTarget{detail::identity_of<T>(), "set", detail::pretty_type_name<T>(), std::is_base_of_v<OptionalSystemSet, T>};
    else
        return OrderTarget{system_key(target), "system", system_name(target)};
}

// A system's ordering target that was absent when its schedule ran.
struct OrderGap {
    SystemKey system = 0;
    SystemKey target = 0;
    friend bool operator==(const OrderGap&, const OrderGap&) = default;
};

class SystemConfigs {
public:
    explicit SystemConfigs(std::unique_ptr<System> system) : system_(std::move(system)) {}
    SystemConfigs(std::vector<SystemConfigs> members, bool chained) : members_(std::move(members)), chained_(chained) {}

    SystemConfigs chain() && {
        chained_ = true;
        return std::move(*this);
    }
    // target: a system (sys<f>, a lambda) or a set (CameraSet{}).
    template <class T>
    SystemConfigs after(const T& target) && {
        after_.push_back(order_target(target));
        return std::move(*this);
    }
    template <class T>
    SystemConfigs before(const T& target) && {
        before_.push_back(order_target(target));
        return std::move(*this);
    }
    template <system_set S>
    SystemConfigs in_set(const S&) && {
        sets_.push_back(detail::identity_of<S>());
        return std::move(*this);
    }
    template <class Condition>
    SystemConfigs run_if(Condition&& condition) && {
        conditions_.push_back(make_system(std::forward<Condition>(condition)));
        return std::move(*this);
    }

private:
    friend class Schedule;

    std::unique_ptr<System> system_;  // a single system, or
    std::vector<SystemConfigs> members_;  // a group
    bool chained_ = false;
    std::vector<OrderTarget> after_;
    std::vector<OrderTarget> before_;
    std::vector<SystemKey> sets_;
    std::vector<std::shared_ptr<System>> conditions_;  // shared by every member of a group
};

namespace detail {
template <class S>
SystemConfigs into_configs(S&& item) {
    if constexpr (std::is_same_v<std::decay_t<S>, SystemConfigs>)
        return std::forward<S>(item);
    else
        return SystemConfigs(make_system(std::forward<S>(item)));
}
template <class... S>
std::vector<SystemConfigs> config_list(S&&... items) {
    std::vector<SystemConfigs> list;
    list.reserve(sizeof...(items));
    (list.push_back(into_configs(std::forward<S>(items))), ...);
    return list;
}
}  // namespace detail

// One system as a config, to order it or give it a condition: configure(sys<f>).after(sys<g>).
template <class S>
SystemConfigs configure(S&& system) {
    return detail::into_configs(std::forward<S>(system));
}
template <class... S>
SystemConfigs group(S&&... members) {
    return SystemConfigs(detail::config_list(std::forward<S>(members)...), false);
}
template <class... S>
SystemConfigs chain(S&&... members) {
    return SystemConfigs(detail::config_list(std::forward<S>(members)...), true);
}

class Schedule {
public:
    explicit Schedule(std::string name) : name_(std::move(name)) {}

    template <class C>
    void add(C&& config) {
        add_configs(detail::into_configs(std::forward<C>(config)));
    }
    void add_configs(SystemConfigs config);
    // Moves the other schedule's systems in after this one's.
    void absorb(Schedule&& other);

    void run(World& world);

    const std::string& name() const { return name_; }
    std::size_t system_count() const { return nodes_.size(); }
    template <class F>
    std::size_t instances_of(const F& system) const {
        return instances_of_key(system_key(system));
    }
    std::size_t instances_of_key(SystemKey key) const;
    // The systems' names in run order.
    std::vector<std::string> ordered_names();
    // The gaps reported so far; a schedule built anew under the same label takes them over, so
    // a scene rebuild does not repeat its warnings.
    const std::vector<OrderGap>& reported_gaps() const { return reported_; }
    void add_reported_gaps(const std::vector<OrderGap>& gaps);

private:
    struct Node {
        std::unique_ptr<System> system;
        std::vector<std::shared_ptr<System>> conditions;
        std::vector<OrderTarget> after;
        std::vector<OrderTarget> before;
        std::vector<SystemKey> sets;
        std::vector<std::size_t> after_nodes;  // from chains
    };
    struct Inherited {
        std::vector<OrderTarget> after;
        std::vector<OrderTarget> before;
        std::vector<SystemKey> sets;
        std::vector<std::shared_ptr<System>> conditions;
    };
    // An ordering target no system of the schedule answers to.
    struct AbsentTarget {
        std::size_t node;
        std::string_view relation;  // "after" or "before"
        OrderTarget target;
    };
    // Appends the config's systems as nodes; returns the range of node indices it added.
    std::pair<std::size_t, std::size_t> flatten(SystemConfigs&& config, const Inherited& outer);
    void resolve_order();
    void report_absent_targets();

    std::string name_;
    std::vector<Node> nodes_;
    std::vector<std::size_t> order_;
    std::vector<AbsentTarget> absent_;  // found by the last resolve
    std::vector<OrderGap> reported_;
    bool dirty_ = false;
};

// The world's schedules by label: the engine's and the program's own.
class ScheduleStore {
public:
    Schedule& get_or_create(const ScheduleLabel& label);
    Schedule* get(const ScheduleLabel& label);
    bool contains(const ScheduleLabel& label) const;
    // Drops the schedule with its systems and their local state.
    bool remove(const ScheduleLabel& label);
    std::unique_ptr<Schedule> take(const ScheduleLabel& label);
    // Systems added under the label while it was taken out are kept, after the returned ones.
    void put_back(const ScheduleLabel& label, std::unique_ptr<Schedule> schedule);

private:
    struct Entry {
        ScheduleLabel label;
        std::unique_ptr<Schedule> schedule;
    };
    struct RemovedGaps {
        ScheduleLabel label;
        std::vector<OrderGap> gaps;
    };
    std::vector<Entry>::iterator find_entry(const ScheduleLabel& label);

    std::vector<Entry> entries_;
    std::vector<RemovedGaps> removed_gaps_;  // of schedules dropped with their systems
};

// Takes the schedule out of the world's ScheduleStore, runs it and puts it back (also when a
// system throws). False when the store has no schedule of that label.
bool run_schedule(World& world, const ScheduleLabel& label);

std::string to_string(const ScheduleLabel& label);

}  // namespace quill::ecs
