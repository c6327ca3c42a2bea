/*
 * Flattens nested system configs into a list of nodes, sorts the nodes by their constraints and
 * runs them one after another against the world. Adding or absorbing nodes only marks the order
 * stale; the next run or name listing sorts again, and a run reports order targets that matched
 * nothing. A store keeps the schedules by label, and run_schedule takes one out for the length of
 * its run, so systems added to that label meanwhile land in a fresh schedule that is merged in
 * when the first is put back.
 */
#include "engine/ecs/schedule.hpp"

#include <algorithm>
#include <queue>

#include "engine/core/log.hpp"

namespace quill::ecs {
namespace {

bool answers_to(const System& system, const std::vector<SystemKey>& sets, SystemKey key) {
    return system.key() == key || std::find(sets.begin(), sets.end(), key) != sets.end();
}

template <class T>
std::vector<T> joined(const std::vector<T>& a, const std::vector<T>& b) {
    std::vector<T> out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace

std::string to_string(const ScheduleLabel& label) { return std::string(label.domain) + "::" + std::string(label.name); }

void Schedule::add_configs(SystemConfigs config) {
    flatten(std::move(config), Inherited{});
    dirty_ = true;
}

// Returns the half-open range of node indices the config produced, which the enclosing level needs
// for chaining. Constraints, sets and conditions pile up on the way down, outer ones first, so
// each leaf node carries everything that was put on its groups.
std::pair<std::size_t, std::size_t> Schedule::flatten(SystemConfigs&& config, const Inherited& outer) {
    const Inherited merged{joined(outer.after, config.after_), joined(outer.before, config.before_),
                           joined(outer.sets, config.sets_), joined(outer.conditions, config.conditions_)};
    const std::size_t first = nodes_.size();
    if (config.system_) {
        nodes_.push_back(Node{std::move(config.system_), merged.conditions, merged.after, merged.before, merged.sets, {}});
        return {first, first + 1};
    }
    std::pair<std::size_t, std::size_t> previous{first, first};
    for (auto& member : config.members_) {
        const auto range = flatten(std::move(member), merged);
        // Each member waits for all nodes of the member before it. A chain of a, the group (b, c)
        // and d gives nodes 0 to 3: b and c each wait for 0, and d waits for 1 and 2, while b and
        // c stay unordered between themselves.
        if (config.chained_)
            for (std::size_t i = range.first; i < range.second; ++i)
                for (std::size_t before = previous.first; before < previous.second; ++before)
                    nodes_[i].after_nodes.push_back(before);
        previous = range;
    }
    return {first, nodes_.size()};
}

void Schedule::absorb(Schedule&& other) {
    const std::size_t offset = nodes_.size();
    for (auto& node : other.nodes_) {
        // Chain links are indices into the other schedule's list, so they shift by the nodes
        // already here: with three nodes present, a link to 0 becomes 3.
        for (auto& before : node.after_nodes) before += offset;
        nodes_.push_back(std::move(node));
    }
    other.nodes_.clear();
    add_reported_gaps(other.reported_);
    dirty_ = true;
}

void Schedule::add_reported_gaps(const std::vector<OrderGap>& gaps) {
    for (const auto& gap : gaps)
        if (std::find(reported_.begin(), reported_.end(), gap) == reported_.end()) reported_.push_back(gap);
}

void Schedule::resolve_order() {
    const std::size_t n = nodes_.size();
    std::vector<std::vector<std::size_t>> next(n);
    std::vector<std::size_t> waiting(n, 0);
    auto edge = [&](std::size_t before, std::size_t after) {
        // A system may be ordered against a set it belongs to; an edge to itself would keep it
        // waiting forever.
        if (before == after) return;
        next[before].push_back(after);
        // The same pair may be joined twice. That is harmless, because the count and the successor
        // list both grow by one each time and the sort takes both back.
        ++waiting[after];
    };
    // Each constraint joins node i with every node that answers to the target.
    absent_.clear();
    auto constrain = [&](std::size_t i, const OrderTarget& target, std::string_view relation) {
        bool found = false;
        for (std::size_t j = 0; j < n; ++j) {
            if (!answers_to(*nodes_[j].system, nodes_[j].sets, target.key)) continue;
            found = true;
            if (relation == "after")
                edge(j, i);
            else
                edge(i, j);
        }
        if (!found) absent_.push_back(AbsentTarget{i, relation, target});
    };
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t before : nodes_[i].after_nodes) edge(before, i);
        for (const auto& target : nodes_[i].after) constrain(i, target, "after");
        for (const auto& target : nodes_[i].before) constrain(i, target, "before");
    }
    // Kahn's algorithm; the lowest registration index among the ready systems goes first.
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
    // Taking the lowest ready index makes the order depend only on registration and constraints.
    // With nodes 0, 1, 2 and 0 placed after 2, the result is 1, 2, 0.
    for (std::size_t i = 0; i < n; ++i)
        if (waiting[i] == 0) ready.push(i);
    order_.clear();
    while (!ready.empty()) {
        const std::size_t i = ready.top();
        ready.pop();
        order_.push_back(i);
        for (std::size_t after : next[i])
            if (--waiting[after] == 0) ready.push(after);
    }
    if (order_.size() < n) {
        log::warn("schedule {}: the order constraints form a cycle; those systems run in registration order", name_);
        // What still waits lies on a cycle or behind one. It is appended after the sorted part, so
        // every node still appears in the order exactly once.
        for (std::size_t i = 0; i < n; ++i)
            if (waiting[i] != 0) order_.push_back(i);
    }
    dirty_ = false;
}

void Schedule::report_absent_targets() {
    for (const auto& absent : absent_) {
        if (absent.target.may_be_absent) continue;
        const System& system = *nodes_[absent.node].system;
        // The gap is identified by keys, not node indices, so it is still recognised after the
        // order is resolved again or the schedule is rebuilt under its label.
        const OrderGap gap{system.key(), absent.target.key};
        if (std::find(reported_.begin(), reported_.end(), gap) != reported_.end()) continue;
        reported_.push_back(gap);
        log::warn("schedule {}: system {} is ordered {} {} {}, which has no system in this schedule; the order has no effect",
                  name_, system.name(), absent.relation, absent.target.kind, absent.target.name);
    }
    absent_.clear();
}

void Schedule::run(World& world) {
    if (dirty_) resolve_order();
    report_absent_targets();
    for (std::size_t i : order_) {
        auto& node = nodes_[i];
        // Conditions are evaluated right before their own system, so they see the effects of
        // earlier systems in this run. The first false one stops the check, and the conditions
        // behind it do not run.
        const bool go = std::all_of(node.conditions.begin(), node.conditions.end(),
                                    [&](const std::shared_ptr<System>& c) { return c->run(world, "run condition"); });
        if (!go) continue;
        node.system->run(world, "system");
        // Applied after each system, so the next one and its conditions already see the queued
        // changes.
        world.apply_commands();
    }
}

std::size_t Schedule::instances_of_key(SystemKey key) const {
    return static_cast<std::size_t>(
        std::count_if(nodes_.begin(), nodes_.end(), [&](const Node& node) { return node.system->key() == key; }));
}

std::vector<std::string> Schedule::ordered_names() {
    // Resolving here reports nothing; the absent targets stay listed until the next run logs them.
    if (dirty_) resolve_order();
    std::vector<std::string> names;
    for (std::size_t i : order_) names.push_back(nodes_[i].system->name());
    return names;
}

std::vector<ScheduleStore::Entry>::iterator ScheduleStore::find_entry(const ScheduleLabel& label) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.label == label; });
}

Schedule& ScheduleStore::get_or_create(const ScheduleLabel& label) {
    if (auto* found = get(label)) return *found;
    auto schedule = std::make_unique<Schedule>(to_string(label));
    // A schedule recreated after a removal starts with the gaps already reported under its label,
    // so the same warning is not logged again.
    for (const auto& removed : removed_gaps_)
        if (removed.label == label) schedule->add_reported_gaps(removed.gaps);
    entries_.push_back(Entry{label, std::move(schedule)});
    // The schedule sits behind its own pointer, so this reference survives growth of the entry
    // list, though not removal of the entry.
    return *entries_.back().schedule;
}

Schedule* ScheduleStore::get(const ScheduleLabel& label) {
    for (auto& entry : entries_)
        if (entry.label == label) return entry.schedule.get();
    return nullptr;
}

bool ScheduleStore::contains(const ScheduleLabel& label) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.label == label; });
}

bool ScheduleStore::remove(const ScheduleLabel& label) {
    auto found = find_entry(label);
    if (found == entries_.end()) return false;
    std::erase_if(removed_gaps_, [&](const RemovedGaps& r) { return r.label == label; });
    removed_gaps_.push_back(RemovedGaps{label, found->schedule->reported_gaps()});
    entries_.erase(found);
    return true;
}

// Unlike remove, this records no gaps, since the schedule carries its own list along and is
// expected back.
std::unique_ptr<Schedule> ScheduleStore::take(const ScheduleLabel& label) {
    auto found = find_entry(label);
    if (found == entries_.end()) return nullptr;
    auto schedule = std::move(found->schedule);
    entries_.erase(found);
    return schedule;
}

void ScheduleStore::put_back(const ScheduleLabel& label, std::unique_ptr<Schedule> schedule) {
    // Systems registered while the schedule was out are appended behind its own nodes, which keeps
    // the registration order. They first run the next time the label does.
    if (auto added = take(label)) schedule->absorb(std::move(*added));
    entries_.push_back(Entry{label, std::move(schedule)});
}

namespace {

// Puts a taken schedule back when the run ends, also by an exception, so the label stays usable.
class TakenSchedule {
public:
    // Holds null when the label is unknown or its schedule is already out, so a nested run of the
    // same label makes run_schedule return false.
    TakenSchedule(World& world, const ScheduleLabel& label)
        : world_(world), label_(label), schedule_(world.resource_mut<ScheduleStore>().take(label)) {}
    ~TakenSchedule() {
        if (!schedule_) return;
        // The store is looked up afresh, because the systems that ran had the whole world at hand
        // and may have removed it; the schedule is then simply destroyed.
        if (auto* store = world_.get_resource_mut<ScheduleStore>()) store->put_back(label_, std::move(schedule_));
    }
    TakenSchedule(const TakenSchedule&) = delete;
    TakenSchedule& operator=(const TakenSchedule&) = delete;
    Schedule* get() const { return schedule_.get(); }

private:
    World& world_;
    ScheduleLabel label_;
    std::unique_ptr<Schedule> schedule_;
};

}  // namespace

bool run_schedule(World& world, const ScheduleLabel& label) {
    TakenSchedule taken(world, label);
    if (!taken.get()) return false;
    taken.get()->run(world);
    return true;
}

}  // namespace quill::ecs
