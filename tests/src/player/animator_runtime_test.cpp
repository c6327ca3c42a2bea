/*
 * Steps an animator through small controller libraries built by the fixtures, then checks which
 * state each layer is in, how far that state has run, and which fades and triggers are left. A
 * test either lets the first step enter the default state or places the layers by hand, sets
 * parameters and triggers, and calls step_animator with a time step in seconds. Progress carries
 * over from step to step in the Animator alone, since the library is only an input. Two tables of
 * cases cover exit times and single conditions. The remaining tests cover state lengths and names
 * or indices that lead nowhere.
 */
#include <cmath>
#include <limits>
#include <ostream>

#include <gtest/gtest.h>

#include "animator_fixtures.hpp"

namespace {

using namespace animator_fixtures;

// Entering a state and advancing it happen in the same step, so no frame is spent at time 0. The
// second layer runs a machine whose default "Nowhere" matches neither A nor B.
TEST(StepAnimator, FirstStepEntersEachDefaultStateAndAdvancesAtOnce) {
    AnimLibrary library = one_layer(machine("Run", {state("Idle"), state("Run", {}, "run")}), {{"run", clip(4.0f)}});
    library.controller.state_machines[0].states[1].speed = 2.0f;
    library.controller.state_machines.push_back(machine("Nowhere", {state("A"), state("B")}));
    library.controller.layers.push_back(layer(1));

    Animator animator;
    step_animator(animator, library, 0.5f);

    ASSERT_EQ(animator.layers.size(), 2u);
    EXPECT_EQ(animator.layers[0].current, 1u);
    // Times are normalised to the state's length: speed 2 × 0.5 s over a 4 s clip gives 0.25.
    EXPECT_FLOAT_EQ(animator.layers[0].current_time, 2.0f * 0.5f / 4.0f);
    EXPECT_TRUE(animator.layers[0].started);
    // A default that names no state starts in the first one.
    EXPECT_EQ(animator.layers[1].current, 0u);
    // State A has no clip and so counts as 1 s long, which makes the normalised time equal to dt.
    EXPECT_FLOAT_EQ(animator.layers[1].current_time, 0.5f);
    EXPECT_EQ(current_state_name(animator, library), "Run");
}

// Progress is not matched up layer by layer: when the counts differ, layer 0 is reset as well,
// although it exists on both sides. It leaves state 1 at 5.0, re-enters the default A and advances
// by 0.25.
TEST(StepAnimator, ALayerCountChangeDropsAllProgress) {
    const AnimLibrary library = one_layer(machine("A", {state("A"), state("B")}));
    Animator animator;
    animator.layers = {playing(1, 5.0f), playing(1, 5.0f)};
    step_animator(animator, library, 0.25f);
    ASSERT_EQ(animator.layers.size(), 1u);
    EXPECT_EQ(animator.layers[0].current, 0u);
    EXPECT_FLOAT_EQ(animator.layers[0].current_time, 0.25f);
}

// One row of the exit time table. Both times are normalised, so 1.70 means 70 % into the second
// pass of the state.
struct ExitTimeCase {
    bool loop;
    float exit_time;
    float time;  // before the step
    float dt;    // the state lasts 1 s at speed 1, so dt is also the normalised advance
    bool fires;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ExitTimeCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const ExitTimeCase& c, std::ostream* out) {
    *out << (c.loop ? "looping" : "held") << " exit " << c.exit_time << " from " << c.time << " by " << c.dt;
}

class ExitTime : public testing::TestWithParam<ExitTimeCase> {};

// The transition has no conditions, so the exit time alone decides. The layer is placed in A at
// the row's time, and ending in state 1 means that the transition fired within this single step.
TEST_P(ExitTime, FiresOnCrossingsForLoopsAndAfterTheTimeOtherwise) {
    const ExitTimeCase c = GetParam();
    Transition exit = to("B");
    exit.has_exit_time = true;
    exit.exit_time = c.exit_time;
    AnimLibrary library = one_layer(machine("A", {state("A", {exit}), state("B")}));
    library.controller.state_machines[0].states[0].loop = c.loop;

    Animator animator;
    animator.layers = {playing(0, c.time)};
    step_animator(animator, library, c.dt);
    EXPECT_EQ(animator.layers[0].current, c.fires ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitTime,
                         testing::Values(ExitTimeCase{true, 0.75f, 0.70f, 0.1f, true},
                                         ExitTimeCase{true, 0.75f, 0.80f, 0.1f, false},
                                         ExitTimeCase{true, 0.75f, 0.60f, 0.1f, false},
                                         ExitTimeCase{true, 0.75f, 1.70f, 0.1f, true},
                                         ExitTimeCase{true, 0.75f, 2.72f, 0.1f, true},
                                         ExitTimeCase{true, 1.5f, 0.40f, 0.2f, true},
                                         ExitTimeCase{true, 1.5f, 0.60f, 0.1f, false},
                                         ExitTimeCase{true, 1.5f, 1.45f, 0.1f, true},
                                         ExitTimeCase{true, 1.5f, 1.60f, 0.1f, true},
                                         ExitTimeCase{true, 1.5f, 7.20f, 0.1f, true},
                                         ExitTimeCase{false, 0.75f, 0.70f, 0.1f, false},
                                         ExitTimeCase{false, 0.75f, 0.80f, 0.1f, true},
                                         ExitTimeCase{false, 0.75f, 3.00f, 0.1f, true}));

// Five steps of 0.3 s add up to 1.5, more than one full pass of the 1 s state, so reaching the end
// of the state does not count as a reason to leave either.
TEST(StepAnimator, AStateTransitionWithoutExitTimeOrConditionsNeverFires) {
    const AnimLibrary library = one_layer(machine("A", {state("A", {to("B")}), state("B")}));
    Animator animator;
    for (int frame = 0; frame < 5; ++frame) step_animator(animator, library, 0.3f);
    EXPECT_EQ(animator.layers[0].current, 0u);
    EXPECT_FALSE(animator.layers[0].from.has_value());
}

// This is the opposite of a state's own transition, which needs an exit time or a condition. A
// fade in progress does not hold it back: the duration of 10 s keeps the fade running over all
// three frames, and B is still entered anew in each.
TEST(StepAnimator, AnAnyStateTransitionWithoutConditionsFiresEveryFrame) {
    Transition any = to("B");
    any.offset = 0.25f;
    any.duration = 10.0f;
    const AnimLibrary library = one_layer(machine("A", {state("A"), state("B")}, {any}));
    Animator animator;
    for (int frame = 0; frame < 3; ++frame) {
        step_animator(animator, library, 0.1f);
        EXPECT_EQ(animator.layers[0].current, 1u);
        // Each entry resets the time to the offset and then advances it, 0.25 + 0.1, so the value
        // stays the same instead of growing. The fade clock likewise restarts and shows one
        // frame's 0.1.
        EXPECT_FLOAT_EQ(animator.layers[0].current_time, 0.35f);
        EXPECT_FLOAT_EQ(animator.layers[0].fade_elapsed, 0.1f);
    }
    // From the second frame on the state that fades out is B itself.
    ASSERT_TRUE(animator.layers[0].from.has_value());
    EXPECT_EQ(animator.layers[0].from->state, 1u);
}

// The machine has a single state, so the transition can only lead from A to A. Two steps are
// needed to tell a restart from normal progress.
TEST(StepAnimator, CanSelfDecidesWhetherAnAnyStateTransitionRestartsTheCurrentState) {
    for (const bool can_self : {false, true}) {
        Transition any = to("A");
        any.can_self = can_self;
        any.offset = 0.5f;
        const AnimLibrary library = one_layer(machine("A", {state("A")}, {any}));
        Animator animator;
        step_animator(animator, library, 0.1f);
        step_animator(animator, library, 0.1f);
        // With can_self each step starts again from the offset, 0.5 + 0.1 = 0.6. Without it the
        // transition is passed over and two plain steps add up to 0.2, the offset never being
        // applied.
        EXPECT_FLOAT_EQ(animator.layers[0].current_time, can_self ? 0.6f : 0.2f) << can_self;
    }
}

// The states are Idle 0, Hit 1 and Run 2. The transition to Hit can be taken from any state, the
// one to Run belongs to Idle. A trigger that no taken transition names has to survive the steps,
// or input meant for a later transition would be lost.
TEST(StepAnimator, TakingATransitionConsumesTheTriggersOfItsConditions) {
    const Transition hit = to("Hit", {condition("TakeDamage", ConditionMode::If)});
    const Transition fast = to("Run", {condition("Speed", ConditionMode::Greater, 1.0f)});
    const AnimLibrary library = one_layer(machine("Idle", {state("Idle", {fast}), state("Hit"), state("Run")}, {hit}));

    Animator animator;
    animator.triggers = {"Other"};
    step_animator(animator, library, 0.1f);
    EXPECT_EQ(animator.layers[0].current, 0u);

    animator.triggers.insert("TakeDamage");
    step_animator(animator, library, 0.1f);
    EXPECT_EQ(animator.layers[0].current, 1u);
    EXPECT_EQ(animator.triggers, (Triggers{"Other"}));

    // Any condition's parameter name is removed, also one tested by ConditionMode::Greater.
    Animator runner;
    // The parameter satisfies the Greater test (2 > 1). The trigger of the same name plays no part
    // in that comparison and is removed all the same.
    runner.params["Speed"] = 2.0f;
    runner.triggers = {"Speed"};
    step_animator(runner, library, 0.1f);
    EXPECT_EQ(runner.layers[0].current, 2u);
    EXPECT_TRUE(runner.triggers.empty());
}

// Covers both a name that matches no state and a target that is not set at all.
TEST(StepAnimator, ATargetThatNamesNoStateLeadsToTheDefault) {
    Transition lost = to("Missing", {condition("Go", ConditionMode::If)});
    Transition unnamed = lost;
    unnamed.to.reset();
    for (const Transition& transition : {lost, unnamed}) {
        const AnimLibrary library = one_layer(machine("B", {state("A", {transition}), state("B")}));
        Animator animator;
        // The layer is put into A by hand. A fresh one would enter the default B on its first
        // step, and the check would pass without the transition being taken.
        animator.layers = {playing(0, 0.0f)};
        // A non-zero parameter satisfies ConditionMode::If without a trigger, so nothing is
        // consumed.
        animator.params["Go"] = 1.0f;
        step_animator(animator, library, 0.1f);
        EXPECT_EQ(animator.layers[0].current, 1u);
    }
}

// The trace over four steps of 0.1 s: the first starts the fade, the second leaves it at 0.2 of
// 0.25 s, the third reaches 0.3 and ends it, and only the fourth takes the way back to A. Back is
// set from the start, so only the running fade can delay it.
TEST(StepAnimator, ACrossFadeAdvancesBothStatesAndEndsAfterItsDuration) {
    Transition fade = to("B", {condition("Go", ConditionMode::If)});
    fade.duration = 0.25f;
    fade.offset = 0.5f;
    Transition back = to("A", {condition("Back", ConditionMode::If)});
    const AnimLibrary library =
        one_layer(machine("A", {state("A", {fade}), state("B", {back}, "two")}), {{"two", clip(2.0f)}});

    Animator animator;
    animator.layers = {playing(0, 0.3f)};
    animator.params["Go"] = 1.0f;
    animator.params["Back"] = 1.0f;
    step_animator(animator, library, 0.1f);
    // The reference is used across later steps, which relies on step_animator keeping the layers
    // in place while their number does not change.
    const LayerState& layer = animator.layers[0];
    EXPECT_EQ(layer.current, 1u);
    // The new state starts at the offset and moves by its own length of 2 s, giving 0.55. The old
    // state has no clip and moves by the full 0.1 below, from 0.3 to 0.4.
    EXPECT_FLOAT_EQ(layer.current_time, 0.5f + 0.1f / 2.0f);
    ASSERT_TRUE(layer.from.has_value());
    EXPECT_EQ(layer.from->state, 0u);
    EXPECT_FLOAT_EQ(layer.from->time, 0.4f);
    EXPECT_FLOAT_EQ(layer.fade_elapsed, 0.1f);
    EXPECT_FLOAT_EQ(layer.fade_duration, 0.25f);

    // While it fades, the current state's own transitions wait.
    step_animator(animator, library, 0.1f);
    EXPECT_EQ(layer.current, 1u);
    ASSERT_TRUE(layer.from.has_value());
    step_animator(animator, library, 0.1f);
    EXPECT_EQ(layer.current, 1u);
    EXPECT_FALSE(layer.from.has_value());
    step_animator(animator, library, 0.1f);
    EXPECT_EQ(layer.current, 0u);
}

// One step does everything here: the fresh layer enters A, takes the transition and drops the
// state it came from, so there is no frame that blends with A.
TEST(StepAnimator, AZeroDurationTransitionEndsItsFadeOnTheSameFrame) {
    const AnimLibrary library = one_layer(machine("A", {state("A", {to("B", {condition("Go", ConditionMode::If)})}), state("B")}));
    Animator animator;
    animator.params["Go"] = 1.0f;
    step_animator(animator, library, 0.1f);
    EXPECT_EQ(animator.layers[0].current, 1u);
    EXPECT_FALSE(animator.layers[0].from.has_value());
}

// An unwritten parameter reads as 0, and that becomes the speed. Once written, 0.5 × 0.5 s on a 1
// s state adds 0.25, from 0.4 to 0.65.
TEST(StepAnimator, ASpeedParameterNeverWrittenFreezesTheState) {
    AnimLibrary library = one_layer(machine("A", {state("A")}));
    library.controller.state_machines[0].states[0].speed_param = "Pace";
    Animator animator;
    animator.layers = {playing(0, 0.4f)};
    step_animator(animator, library, 0.5f);
    EXPECT_FLOAT_EQ(animator.layers[0].current_time, 0.4f);
    animator.params["Pace"] = 0.5f;
    step_animator(animator, library, 0.5f);
    EXPECT_FLOAT_EQ(animator.layers[0].current_time, 0.65f);
}

// One row of the condition table, tested against a single parameter and trigger that share the
// name "P".
struct ConditionCase {
    ConditionMode mode;
    float value;  // NaN: the parameter is never written
    bool trigger;
    float threshold;
    bool holds;
};

void PrintTo(const ConditionCase& c, std::ostream* out) {
    *out << "mode " << static_cast<int>(c.mode) << " value " << c.value << (c.trigger ? " triggered" : "") << " threshold " << c.threshold;
}

class Conditions : public testing::TestWithParam<ConditionCase> {};

TEST_P(Conditions, HoldAsTheirModeSays) {
    const ConditionCase c = GetParam();
    Animator animator;
    // NaN marks an absent parameter in this table, so a parameter that really holds NaN cannot be
    // a row and has its own test below.
    if (!std::isnan(c.value)) animator.params["P"] = c.value;
    if (c.trigger) animator.triggers.insert("P");
    const Condition tested = condition("P", c.mode, c.threshold);
    // The span only points at the local condition, which therefore has to be a named variable that
    // outlives the call.
    EXPECT_EQ(conditions_met(animator, std::span(&tested, 1)), c.holds);
}

constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();

// If holds for a trigger or a non-zero value, and IfNot needs both to be missing: value 0 with a
// trigger fails it. An unset parameter compares as 0, so Less with threshold -1 is false. Equals
// and NotEqual work with a tolerance and stay opposites: a difference of 0.00005 counts as equal,
// 0.0002 does not. Greater is strict, as 1.0 against 1.0 shows. Always ignores the value and the
// threshold.
INSTANTIATE_TEST_SUITE_P(Cases, Conditions,
                         testing::Values(ConditionCase{ConditionMode::If, kUnset, true, 0, true},
                                         ConditionCase{ConditionMode::If, 0.5f, false, 0, true},
                                         ConditionCase{ConditionMode::If, 0.0f, false, 0, false},
                                         ConditionCase{ConditionMode::If, kUnset, false, 0, false},
                                         ConditionCase{ConditionMode::IfNot, 0.0f, false, 0, true},
                                         ConditionCase{ConditionMode::IfNot, kUnset, false, 0, true},
                                         ConditionCase{ConditionMode::IfNot, 0.0f, true, 0, false},
                                         ConditionCase{ConditionMode::IfNot, 3.0f, false, 0, false},
                                         ConditionCase{ConditionMode::Greater, 1.5f, false, 1.0f, true},
                                         ConditionCase{ConditionMode::Greater, 1.0f, false, 1.0f, false},
                                         ConditionCase{ConditionMode::Less, 0.5f, false, 1.0f, true},
                                         ConditionCase{ConditionMode::Less, kUnset, false, -1.0f, false},
                                         ConditionCase{ConditionMode::Equals, 1.00005f, false, 1.0f, true},
                                         ConditionCase{ConditionMode::Equals, 1.0002f, false, 1.0f, false},
                                         ConditionCase{ConditionMode::NotEqual, 1.0002f, false, 1.0f, true},
                                         ConditionCase{ConditionMode::NotEqual, 1.00005f, false, 1.0f, false},
                                         ConditionCase{ConditionMode::Always, 0.0f, false, 5.0f, true}));

// NaN breaks the usual pairs: Equals and NotEqual are both false, since a NaN difference is
// neither within the tolerance nor beyond it. If holds because NaN differs from 0, which makes
// IfNot false.
TEST(ConditionsMet, NaNValuesFailComparisonsButSatisfyIf) {
    Animator animator;
    animator.params["P"] = std::numeric_limits<float>::quiet_NaN();
    for (const ConditionMode mode :
         {ConditionMode::Greater, ConditionMode::Less, ConditionMode::Equals, ConditionMode::NotEqual, ConditionMode::IfNot}) {
        const Condition tested = condition("P", mode);
        EXPECT_FALSE(conditions_met(animator, std::span(&tested, 1))) << static_cast<int>(mode);
    }
    const Condition tested = condition("P", ConditionMode::If);
    EXPECT_TRUE(conditions_met(animator, std::span(&tested, 1)));
}

// The animator has neither parameters nor triggers, so nothing but the missing name or mode can
// make these conditions hold. In the last line the default Condition holds, and the unset "P"
// alone fails the list.
TEST(ConditionsMet, AConditionWithoutParamOrModeHoldsAndAllMustHold) {
    const Animator animator;
    EXPECT_TRUE(conditions_met(animator, std::vector<Condition>{}));
    EXPECT_TRUE(conditions_met(animator, std::vector<Condition>{condition({}, ConditionMode::Always, 3.0f)}));
    EXPECT_TRUE(conditions_met(animator, std::vector<Condition>{condition({}, ConditionMode::If, 3.0f)}));
    EXPECT_FALSE(conditions_met(animator, std::vector<Condition>{Condition{}, condition("P", ConditionMode::If)}));
}

// The state is passed in directly, so the library needs only the clips and its machine can be
// empty.
TEST(StateDuration, IsTheWeightedMeanOfTheClipLengths) {
    const ClipMap clips{{"one", clip(1.0f)}, {"three", clip(3.0f)}, {"tiny", clip(0.0f)}};
    const AnimLibrary library = one_layer(Machine{}, clips);
    Animator animator;
    animator.params["x"] = 0.5f;
    State blended = state("S");
    // The blend node refers to its children by their index in the tree, 1 and 2. With x halfway
    // between the thresholds 0 and 1 both weigh 0.5, so the length is 0.5 × 1 + 0.5 × 3 = 2 s.
    blended.tree = {blend_1d("x", {0, 1}, {1, 2}), leaf("one"), leaf("three")};
    EXPECT_FLOAT_EQ(state_duration(animator, library, blended), 2.0f);
    EXPECT_FLOAT_EQ(state_duration(animator, library, state("Empty")), 1.0f);
    EXPECT_FLOAT_EQ(state_duration(animator, library, state("Unknown clip", {}, "missing")), 1.0f);
    // The length has a floor above zero because steps are divided by it. A state with no clip or
    // an unknown one gets 1 s instead.
    EXPECT_FLOAT_EQ(state_duration(animator, library, state("Zero", {}, "tiny")), 0.001f);
}

// Such layers still take up their slot, so layer numbers keep matching the controller, but they
// are never marked as started.
TEST(StepAnimator, IndicesThatNameNothingAreSkippedWithoutHarm) {
    AnimLibrary library = one_layer(machine("A", {state("A"), state("B")}));
    library.controller.layers.push_back(layer(7));                     // no such machine
    library.controller.state_machines.push_back(machine("A", {}));  // no states
    library.controller.layers.push_back(layer(1));

    Animator animator;
    step_animator(animator, library, 0.1f);
    ASSERT_EQ(animator.layers.size(), 3u);
    EXPECT_FALSE(animator.layers[1].started);
    EXPECT_FALSE(animator.layers[2].started);

    // State indices left by another controller: the layer waits; a fade from nowhere runs out.
    animator.layers[0] = playing(9, 0.5f);
    step_animator(animator, library, 0.1f);
    // State 9 does not exist, so the time stays as it was and the layer is not sent back to its
    // default.
    EXPECT_FLOAT_EQ(animator.layers[0].current_time, 0.5f);
    EXPECT_FALSE(current_state_name(animator, library).has_value());

    animator.layers[0] = playing(1, 0.5f);
    animator.layers[0].from = FadingState{12, 0.0f};
    // Two steps of 0.1 s outlast the 0.15 s fade. Its clock has to run although state 12 cannot be
    // advanced, or the fade would never end.
    animator.layers[0].fade_duration = 0.15f;
    step_animator(animator, library, 0.1f);
    EXPECT_FLOAT_EQ(animator.layers[0].current_time, 0.6f);
    step_animator(animator, library, 0.1f);
    EXPECT_FALSE(animator.layers[0].from.has_value());
}

// A fresh Animator has no layers yet, so there is no first layer to take a name from.
TEST(CurrentStateName, IsNoneBeforeTheFirstStep) {
    const AnimLibrary library = one_layer(machine("A", {state("A")}));
    EXPECT_FALSE(current_state_name(Animator{}, library).has_value());
}

}  // namespace
