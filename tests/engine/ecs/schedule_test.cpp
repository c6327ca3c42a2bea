/*
 * Checks how a Schedule orders its systems and what happens when something goes wrong. Systems are
 * added with constraints (chain, after, before, sets, run conditions), and most of them push a
 * letter into the Trace resource, so the recorded steps show the order in which they really ran.
 * Other tests capture the log for order targets that are absent, or install an error handler for
 * systems that fail or lack a resource. The last two go through ScheduleStore, which keeps
 * schedules by label.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ecs/ecs.hpp"
#include "support/log_capture.hpp"

namespace ecs_schedule_test {

using namespace quill::ecs;

struct Trace {
    std::vector<std::string> steps;
};
struct Marker {
    int value = 0;
};
struct Gate {
    bool open = false;
};

void step_a(ResMut<Trace> t) { t->steps.push_back("a"); }
void step_b(ResMut<Trace> t) { t->steps.push_back("b"); }
void step_c(ResMut<Trace> t) { t->steps.push_back("c"); }
void step_d(ResMut<Trace> t) { t->steps.push_back("d"); }
// Serves purely as an order target and is never put into a schedule.
void never_added(ResMut<Trace> t) { t->steps.push_back("never"); }

void spawn_marker(Commands commands) { commands.spawn(Marker{42}); }
void count_markers(Query<const Marker&> markers, ResMut<Trace> t) {
    t->steps.push_back("markers=" + std::to_string(markers.count()));
}

bool gate_open(Res<Gate> gate) { return gate->open; }

// Sets are empty types used as labels. One derived from OptionalSystemSet may stay without members
// without causing a warning.
struct Late : SystemSet {};
struct MaybeEmpty : OptionalSystemSet {};
struct Early : SystemSet {};

quill::core::Result<void> failing_system() { return quill::core::fail("out of ammo"); }

// Does nothing with the resource; asking for it as a parameter is enough to make it required.
void needs_gate(Res<Gate>) {}

struct Errors {
    std::vector<std::string> lines;
    void install(World& world) {
        // The handler keeps a pointer to this object, so the Errors must live as long as the world
        // may report to it.
        world.set_error_handler([this](std::string_view kind, std::string_view name, std::string_view error) {
            lines.push_back(std::string(kind) + " " + std::string(name) + " failed: " + std::string(error));
        });
    }
};

class ScheduleTest : public ::testing::Test {
protected:
    ScheduleTest() { world.insert_resource(Trace{}); }
    const std::vector<std::string>& steps() { return world.resource<Trace>().steps; }

    World world;
    Schedule schedule{"test"};
};

TEST_F(ScheduleTest, ChainRunsInOrderWhateverTheRegistrationOrder) {
    schedule.add(sys<step_d>);
    // The chain runs against the alphabet, so the result comes from the chain and not from names.
    // step_d has no constraint and goes first because it was registered first.
    schedule.add(chain(sys<step_c>, sys<step_b>, sys<step_a>));
    schedule.run(world);
    EXPECT_EQ(steps(), (std::vector<std::string>{"d", "c", "b", "a"}));
}

TEST_F(ScheduleTest, AfterMovesASystemBehindItsTarget) {
    // The target is not there yet when the constraint is given; it is looked up when the schedule
    // is resolved, so the order of the two add calls doesn't matter.
    schedule.add(configure(sys<step_a>).after(sys<step_b>));
    schedule.add(sys<step_b>);
    schedule.run(world);
    EXPECT_EQ(steps(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(ScheduleTest, AfterAnAbsentTargetHasNoEffect) {
    schedule.add(group(sys<step_a>, sys<step_b>).after(sys<never_added>));
    schedule.run(world);
    // With no constraint in force, the systems keep their registration order.
    EXPECT_EQ(steps(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ScheduleTest, AfterASetWaitsForEveryMember) {
    // A set as target stands for all its members: step_a was registered first but has to wait for
    // both b and c.
    schedule.add(configure(sys<step_a>).after(Late{}));
    schedule.add(group(sys<step_b>, sys<step_c>).in_set(Late{}));
    schedule.run(world);
    EXPECT_EQ(steps(), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(ScheduleTest, SetsAreToldApartByTheirType) {
    schedule.add(configure(sys<step_a>).after(Late{}));
    schedule.add(configure(sys<step_b>).in_set(Early{}));
    schedule.add(configure(sys<step_c>).in_set(Late{}));
    schedule.run(world);
    EXPECT_EQ(steps(), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(ScheduleTest, BeforeMovesASystemAheadOfItsTarget) {
    schedule.add(sys<step_a>);
    schedule.add(configure(sys<step_b>).before(sys<step_a>));
    schedule.run(world);
    EXPECT_EQ(steps(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(ScheduleTest, BeforeASetGoesAheadOfEveryMember) {
    schedule.add(group(sys<step_a>, sys<step_b>).in_set(Late{}));
    schedule.add(configure(sys<step_c>).before(Late{}));
    // c was registered last, yet it moves ahead of both members, which keep their own order.
    schedule.run(world);
    EXPECT_EQ(steps(), (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(ScheduleTest, AnAbsentTargetIsReportedOnceWhenTheScheduleRuns) {
    support::LogCapture log;
    schedule.add(configure(sys<step_a>).after(sys<never_added>));
    schedule.add(configure(sys<step_b>).before(Late{}));
    // Adding reports nothing, since the target could still be added before the schedule runs.
    EXPECT_TRUE(log.lines().empty());
    schedule.run(world);
    schedule.add(sys<step_c>);  // a new resolve finds the same gaps
    schedule.run(world);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "warning schedule test: system ecs_schedule_test::step_a is ordered after system "
                  "ecs_schedule_test::never_added, which has no system in this schedule; the order has no effect",
                  "warning schedule test: system ecs_schedule_test::step_b is ordered before set "
                  "ecs_schedule_test::Late, which has no system in this schedule; the order has no effect"}));
    // The first run gives a and b. The second also has step_c, and although that forces a new
    // resolve, the log above still holds just two lines.
    EXPECT_EQ(steps(), (std::vector<std::string>{"a", "b", "a", "b", "c"}));
}

TEST_F(ScheduleTest, AnEmptyOptionalSetIsNotReported) {
    support::LogCapture log;
    schedule.add(configure(sys<step_a>).after(MaybeEmpty{}));
    schedule.run(world);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(steps(), (std::vector<std::string>{"a"}));
}

TEST_F(ScheduleTest, ATargetAddedLaterInTheSameScheduleIsNotReported) {
    support::LogCapture log;
    // Neither target exists at this point. Both are added before the run, so no warning may appear
    // and step_a has to wait for both.
    schedule.add(configure(sys<step_a>).after(Late{}).after(sys<step_c>));
    EXPECT_EQ(schedule.ordered_names().size(), 1u);  // resolving for a look is not a run
    schedule.add(configure(sys<step_b>).in_set(Late{}));
    schedule.add(sys<step_c>);
    schedule.run(world);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(steps(), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(ScheduleTest, ChainThatEndsInAGroupOrdersTheWholeGroup) {
    schedule.add(group(sys<step_c>, sys<step_d>));  // registered first, unordered with the chain
    // This adds a second instance of step_c next to the one in the first group, which is why c
    // appears twice in the result.
    schedule.add(chain(sys<step_a>, group(sys<step_b>, sys<step_c>)));
    schedule.run(world);
    // step_c of the chain must follow a; the first group's members have no constraint.
    EXPECT_EQ(steps(), (std::vector<std::string>{"c", "d", "a", "b", "c"}));
}

TEST_F(ScheduleTest, CommandsOfOneChainMemberAreVisibleToTheNext) {
    schedule.add(chain(sys<spawn_marker>, sys<count_markers>));
    schedule.run(world);
    // Spawning through Commands is deferred, so the queue has to be applied between the two chain
    // members; otherwise the count would be 0.
    EXPECT_EQ(steps(), (std::vector<std::string>{"markers=1"}));
}

TEST_F(ScheduleTest, RunConditionIsEvaluatedEachRun) {
    world.insert_resource(Gate{false});
    // The condition is a system itself and guards the whole group. With the gate closed neither a
    // nor b runs, and after it opens both do.
    schedule.add(group(sys<step_a>, sys<step_b>).run_if(sys<gate_open>));
    schedule.run(world);
    EXPECT_TRUE(steps().empty());
    world.resource_mut<Gate>().open = true;
    schedule.run(world);
    EXPECT_EQ(steps(), (std::vector<std::string>{"a", "b"}));
}

// The two constraints contradict each other. The run must neither hang nor drop a system, and here
// it ends up in registration order.
TEST_F(ScheduleTest, CycleStillRunsEverySystemOnce) {
    schedule.add(configure(sys<step_a>).after(sys<step_b>));
    schedule.add(configure(sys<step_b>).after(sys<step_a>));
    schedule.run(world);
    EXPECT_EQ(steps(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ScheduleTest, ErrorIsReportedWithTheSystemNameAndTheFrameGoesOn) {
    Errors errors;
    errors.install(world);
    // The failing system comes first in the chain, so the recorded "a" proves that its error does
    // not stop the systems behind it.
    schedule.add(chain(sys<failing_system>, sys<step_a>));
    schedule.run(world);
    EXPECT_EQ(errors.lines, std::vector<std::string>{"system ecs_schedule_test::failing_system failed: out of ammo"});
    EXPECT_EQ(steps(), std::vector<std::string>{"a"});
}

TEST_F(ScheduleTest, MissingResourceSkipsTheSystemAndIsReportedOnce) {
    Errors errors;
    errors.install(world);
    schedule.add(sys<needs_gate>);
    schedule.run(world);
    schedule.run(world);
    // Two runs without the Gate resource leave one line, so a system that stays blocked does not
    // fill the log every frame.
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_EQ(errors.lines[0], "system ecs_schedule_test::needs_gate failed: resource ecs_schedule_test::Gate does not exist");
}

TEST_F(ScheduleTest, LambdasAreSystemsWithTheirOwnIdentity) {
    int runs = 0;
    // runs is captured by reference and must outlive the schedule's runs. The schedule may hold a
    // copy of the lambda and still count into it.
    auto counter = [&runs](ResMut<Trace> t) {
        ++runs;
        t->steps.push_back("lambda");
    };
    schedule.add(chain(counter, sys<step_a>));
    // The lambda is found again as an order target by its own type, with no name or handle needed.
    schedule.add(configure(sys<step_b>).after(counter));
    schedule.run(world);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(steps(), (std::vector<std::string>{"lambda", "a", "b"}));
    EXPECT_EQ(schedule.instances_of(counter), 1u);
    EXPECT_EQ(schedule.instances_of(sys<step_a>), 1u);
}

TEST_F(ScheduleTest, LocalsLiveWithTheSystemObject) {
    // A Local starts at 0 and belongs to the system object. Two runs of the first schedule give 1
    // and 2; the rebuilt schedule has a new object and starts again at 1.
    auto tally = [](Local<int> count, ResMut<Trace> t) { t->steps.push_back(std::to_string(++*count)); };
    schedule.add(tally);
    schedule.run(world);
    schedule.run(world);
    Schedule rebuilt{"rebuilt"};
    rebuilt.add(tally);
    rebuilt.run(world);
    EXPECT_EQ(steps(), (std::vector<std::string>{"1", "2", "1"}));
}

TEST(ScheduleStore, AScheduleBuiltAnewUnderTheSameLabelDoesNotRepeatAReport) {
    World world;
    world.insert_resource(Trace{});
    world.insert_resource(ScheduleStore{});
    constexpr ScheduleLabel scene{"test", "Scene"};
    constexpr ScheduleLabel other{"test", "Other"};
    support::LogCapture log;
    // scene is built, run and removed twice, other once. That makes three runs with the same gap
    // but two warnings, because the report is remembered by label beyond the life of the Schedule.
    for (const auto* label : {&scene, &scene, &other}) {
        world.resource_mut<ScheduleStore>().get_or_create(*label).add(configure(sys<step_a>).after(Late{}));
        run_schedule(world, *label);
        world.resource_mut<ScheduleStore>().remove(*label);
    }
    const std::string gap = "system ecs_schedule_test::step_a is ordered after set ecs_schedule_test::Late, which has no "
                            "system in this schedule; the order has no effect";
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"warning schedule test::Scene: " + gap, "warning schedule test::Other: " + gap}));
}

TEST(ScheduleStore, RunScheduleKeepsTheScheduleWhenASystemThrows) {
    World world;
    world.insert_resource(ScheduleStore{});
    constexpr ScheduleLabel label{"test", "Throwing"};
    // A thrown exception is not turned into a reported error as a failed Result is: it leaves
    // run_schedule and reaches the caller.
    world.resource_mut<ScheduleStore>().get_or_create(label).add([] { throw std::runtime_error("boom"); });
    EXPECT_THROW(run_schedule(world, label), std::runtime_error);
    // The schedule has to be back in the store even though the run ended by an exception, or the
    // label could not be run again.
    EXPECT_TRUE(world.resource<ScheduleStore>().contains(label));
    // An unknown label is no error: the call returns false and runs nothing.
    EXPECT_FALSE(run_schedule(world, ScheduleLabel{"test", "Absent"}));
}


}  // namespace ecs_schedule_test
