// The per-frame step of every layer's state machine: transitions, exit times, triggers, fades.
#include <cmath>

#include "player/animator.hpp"

namespace animator {
namespace {

// Equals and NotEqual split at this distance, so for finite values exactly one of them holds: with
// a threshold of 2, a value of 2.00005 counts as equal and 2.001 does not.
constexpr float kEqualEpsilon = 0.0001f;
// The floor, in seconds, of state_duration. progress divides by that duration, so a clip of zero
// length must not reach it as 0.
constexpr float kMinDuration = 0.001f;

// The first state with that name.
std::optional<std::size_t> find_state(const Machine& machine, std::string_view name) {
    for (std::size_t i = 0; i < machine.states.size(); ++i)
        if (machine.states[i].name == name) return i;
    return std::nullopt;
}

// Empty when the transition names no target or names a state the machine lacks; take_transition
// then goes to the default state.
std::optional<std::size_t> find_target(const Machine& machine, const Transition& transition) {
    if (!transition.to) return std::nullopt;
    return find_state(machine, *transition.to);
}

// An unknown default name falls back to index 0. That index exists only when the machine has
// states, which step_layer checks before calling this.
std::size_t default_state(const Machine& machine) {
    return find_state(machine, machine.default_state).value_or(0);
}

// A speed parameter that is not set reads as 0, so its state stands still.
float speed_factor(const Params& params, const State& state) {
    if (!state.speed_param) return state.speed;
    return state.speed * param_value(params, state.speed_param);
}

// Normalised time the state gains in dt seconds.
float progress(const Animator& animator, const AnimLibrary& library, const State& state, float dt) {
    // With speed 2, dt 0.1 and a duration of 0.5 s the state gains 0.4, that is 40% of one pass.
    return speed_factor(animator.params, state) * dt / state_duration(animator, library, state);
}

bool condition_holds(const Animator& animator, const Condition& condition) {
    // A condition without a parameter holds whatever its mode and threshold are.
    if (!condition.param) return true;
    const float v = param_value(animator.params, condition.param);
    const float t = condition.threshold;
    // A pending trigger counts as true for If and IfNot even while the parameter of that name is
    // 0; the numeric modes look at the value alone.
    const bool triggered = animator.triggers.contains(*condition.param);
    switch (condition.mode) {
        case ConditionMode::If: return triggered || v != 0.0f;
        case ConditionMode::IfNot: return v == 0.0f && !triggered;
        case ConditionMode::Greater: return v > t;
        case ConditionMode::Less: return v < t;
        case ConditionMode::Equals: return std::abs(v - t) < kEqualEpsilon;
        case ConditionMode::NotEqual: return std::abs(v - t) >= kEqualEpsilon;
        case ConditionMode::Always: break;
    }
    return true;
}

// `now` is the state's time before this frame's advance, `next` after it.
bool exit_time_passes(const State& state, float exit_time, float now, float next) {
    // Tested against the time before the advance, so the frame that reaches the exit time does not
    // pass yet; the next one does, and so does each later one.
    if (!state.loop) return now >= exit_time;
    // The floor rises only in the frame that crosses the exit point of a loop. For exit time 0.75,
    // going from 1.7 to 1.8 takes it from 0 to 1 and passes; 1.8 to 1.9 stays at 1 and fails until
    // 2.75 is crossed.
    if (std::floor(next - exit_time) > std::floor(now - exit_time)) return true;
    // An exit time beyond the first loop is a minimum wait: for 2.5, any time from 2.5 on passes,
    // not just the crossings.
    return exit_time > 1.0f && now >= exit_time;
}

bool state_transition_passes(const Animator& animator, const State& state, const Transition& transition,
                             float now, float next) {
    // conditions_met accepts an empty list, so without this check a transition with neither exit
    // time nor conditions would fire at once.
    if (!transition.has_exit_time && transition.conditions.empty()) return false;
    if (transition.has_exit_time && !exit_time_passes(state, transition.exit_time, now, next)) return false;
    return conditions_met(animator, transition.conditions);
}

// The first match in list order wins. Only conditions are tested here; exit times play no part.
const Transition* any_state_transition(const Animator& animator, const Machine& machine, const LayerState& layer) {
    for (const Transition& transition : machine.any_state) {
        const std::optional<std::size_t> target = find_target(machine, transition);
        // An empty target never equals the current index, so a transition whose target cannot be
        // found is not skipped here.
        if (!transition.can_self && target == layer.current) continue;
        if (conditions_met(animator, transition.conditions)) return &transition;
    }
    return nullptr;
}

const Transition* own_transition(const Animator& animator, const AnimLibrary& library, const State& state,
                                 const LayerState& layer, float dt) {
    // The same gain that step_layer adds when nothing is taken, so the tested spans of successive
    // frames join up and no exit point falls between them.
    const float next = layer.current_time + progress(animator, library, state, dt);
    for (const Transition& transition : state.transitions)
        if (state_transition_passes(animator, state, transition, layer.current_time, next)) return &transition;
    return nullptr;
}

// Uses up the trigger of every condition, including those that held through their value. The set
// belongs to the animator, so layers stepped later no longer see these triggers.
void take_transition(Triggers& triggers, const Machine& machine, const Transition& transition, LayerState& layer) {
    for (const Condition& condition : transition.conditions)
        if (condition.param) triggers.erase(*condition.param);
    // Must be saved before current is overwritten. It also replaces a fade still under way, whose
    // older state is dropped at once.
    layer.from = FadingState{layer.current, layer.current_time};
    layer.current = find_target(machine, transition).value_or(default_state(machine));
    layer.current_time = transition.offset;
    layer.fade_elapsed = 0;
    layer.fade_duration = transition.duration;
}

void step_layer(Animator& animator, const AnimLibrary& library, const Machine& machine, LayerState& layer, float dt) {
    if (machine.states.empty()) return;
    if (!layer.started) {
        layer.current = default_state(machine);
        layer.current_time = 0;
        layer.started = true;
    }
    // A state index from another controller names nothing here: the layer waits.
    const State* current = state_at(machine, layer.current);
    if (!current) return;

    const Transition* taken = any_state_transition(animator, machine, layer);
    // An any-state transition may interrupt a fade; the state's own transitions wait until it is
    // over.
    if (!taken && !layer.from) taken = own_transition(animator, library, *current, layer, dt);
    if (taken) {
        take_transition(animator.triggers, machine, *taken, layer);
        // The pointer still names the old state; the advance below must use the new state's speed
        // and duration.
        current = &machine.states[layer.current];  // a target is always a state of the machine
    }

    // A state entered this frame advances by the full dt too: offset 0.2 and a gain of 0.05 leave
    // it at 0.25.
    layer.current_time += progress(animator, library, *current, dt);
    if (layer.from)
        if (const State* fading = state_at(machine, layer.from->state))
            layer.from->time += progress(animator, library, *fading, dt);

    layer.fade_elapsed += dt;
    // The entering frame counts towards the fade: with duration 0.1 and dt 0.04 it ends in the
    // third frame, at 0.12. A duration of 0 ends at once, and the negated test also ends it when
    // the duration is NaN.
    if (layer.from && !(layer.fade_elapsed < layer.fade_duration)) layer.from.reset();
}

}  // namespace

const Machine* layer_machine(const ControllerDef& controller, std::size_t layer) {
    if (layer >= controller.layers.size()) return nullptr;
    const std::size_t machine = controller.layers[layer].state_machine;
    if (machine >= controller.state_machines.size()) return nullptr;
    return &controller.state_machines[machine];
}

const State* state_at(const Machine& machine, std::size_t index) {
    return index < machine.states.size() ? &machine.states[index] : nullptr;
}

float param_value(const Params& params, const std::optional<std::string>& name) {
    if (!name) return 0.0f;
    const auto found = params.find(*name);
    return found == params.end() ? 0.0f : found->second;
}

bool conditions_met(const Animator& animator, std::span<const Condition> conditions) {
    for (const Condition& condition : conditions)
        if (!condition_holds(animator, condition)) return false;
    return true;
}

// The mean clip length weighted by the blend: 1 s at weight 0.25 and 2 s at 0.75 give 1.75 s. A
// clip the library lacks counts as 1 s.
float state_duration(const Animator& animator, const AnimLibrary& library, const State& state) {
    BlendList blend;
    eval_blend_tree(state.tree, 0, 1.0f, animator.params, blend);
    float total_weight = 0;
    float weighted_length = 0;
    for (const BlendEntry& entry : blend) {
        const auto clip = library.clips.find(entry.clip);
        const float length = clip == library.clips.end() ? 1.0f : clip->second.length;
        weighted_length += length * entry.weight;
        total_weight += entry.weight;
    }
    if (blend.empty() || !(total_weight > 0.0f)) return 1.0f;
    const float duration = weighted_length / total_weight;
    // Also catches NaN from bad lengths, so state times stay finite.
    return duration >= kMinDuration ? duration : kMinDuration;
}

void step_animator(Animator& animator, const AnimLibrary& library, float dt) {
    const ControllerDef& controller = library.controller;
    // A changed layer count restarts every layer. With an equal count the old indices stay, which
    // is why step_layer looks them up through state_at.
    if (animator.layers.size() != controller.layers.size())
        animator.layers.assign(controller.layers.size(), LayerState{});
    // Layers step in index order and share the triggers, so a lower layer gets first use of them.
    for (std::size_t i = 0; i < animator.layers.size(); ++i)
        if (const Machine* machine = layer_machine(controller, i))
            step_layer(animator, library, *machine, animator.layers[i], dt);
}

// Looks at layer 0 only and names the incoming state during a fade. The view copies no text, so it
// must not outlive the library's state names.
std::optional<std::string_view> current_state_name(const Animator& animator, const AnimLibrary& library) {
    if (animator.layers.empty()) return std::nullopt;
    const Machine* machine = layer_machine(library.controller, 0);
    if (!machine) return std::nullopt;
    const State* state = state_at(*machine, animator.layers[0].current);
    if (!state) return std::nullopt;
    return state->name;
}

}  // namespace animator
