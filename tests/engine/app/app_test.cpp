/*
 * Drives a headless App frame by frame with hand-picked deltas and checks what its schedules did.
 * The systems are plain functions that write into small resources, so a test registers resources
 * and systems first, calls update with known times and then reads the resources back through the
 * world. The tests cover the fixed timestep, message delivery, the order of work within a frame,
 * exit codes, transform propagation and plugins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/transform.hpp"

namespace app_test {

using namespace quill::app;
using namespace quill::ecs;

struct Steps {
    int count = 0;
};
void count_step(ResMut<Steps> steps) { ++steps->count; }

TEST(FixedLoop, NoStepWhilePausedAndSeveralAfterALongFrame) {
    App app = App::headless();
    app.init_resource<Steps>();
    app.add_systems(FixedUpdate, sys<count_step>);
    // Hands back the steps counted since the last call and sets the counter to zero, so an
    // expectation covers just the updates in between.
    auto steps = [&] { return std::exchange(app.world().resource_mut<Steps>().count, 0); };

    // 1/64 is exact in binary floating point, so this runs one step and leaves no remainder for
    // the updates below.
    app.update(1.0 / 64.0);
    EXPECT_EQ(steps(), 1);
    app.world().resource_mut<GameTime>().paused = true;
    // Paused time must be dropped, not saved up: had this 0.1 s been kept, the next 0.1 s would
    // bring 12 steps (12.8 rounded down) instead of 6.
    app.update(0.1);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(app.world().resource<GameTime>().delta, 0.0);
    app.world().resource_mut<GameTime>().paused = false;
    app.update(0.1);  // 6.4 steps of 1/64 s
    EXPECT_EQ(steps(), 6);
    app.update(1.0);  // clamped at 0.25 s: 16 steps, plus the 0.4 step left over
    EXPECT_EQ(steps(), 16);
    // The clamp shows in GameTime alone; RealTime still reports the full second that was passed
    // in.
    EXPECT_EQ(app.world().resource<GameTime>().delta, 0.25);
    EXPECT_EQ(app.world().resource<RealTime>().delta, 1.0);
}

struct Shot {
    int id = 0;
};
struct Fired {
    int next = 0;
};
struct Received {
    std::vector<int> first, second;
};

// Ids run up from 0, so next is also the number of shots written, and a lost or doubled message
// shows as a gap or a repeat in what the readers collect.
void fire_each_step(MessageWriter<Shot> shots, ResMut<Fired> fired) { shots.write(Shot{fired->next++}); }
void first_reader(MessageReader<Shot> shots, ResMut<Received> received) {
    for (const Shot& shot : shots.read()) received->first.push_back(shot.id);
}
void second_reader(MessageReader<Shot> shots, ResMut<Received> received) {
    for (const Shot& shot : shots.read()) received->second.push_back(shot.id);
}

TEST(Messages, TwoReadersEachSeeEveryFixedStepMessageOnce) {
    App app = App::headless();
    app.add_message<Shot>().init_resource<Fired>().init_resource<Received>();
    app.add_systems(FixedUpdate, sys<fire_each_step>);
    app.add_systems(Update, group(sys<first_reader>, sys<second_reader>));
    // In 64ths of a second the deltas are 1, 0, 3, 0.5, 0.5, 0 and 2, so the frames run 1, 0, 3,
    // 0, 1, 0 and 2 fixed steps: 7 shots, with idle frames in between where a reader could miss or
    // repeat some.
    for (double delta : {1.0 / 64, 0.0, 3.0 / 64, 1.0 / 128, 1.0 / 128, 0.0, 2.0 / 64}) app.update(delta);

    const int fired = app.world().resource<Fired>().next;
    ASSERT_EQ(fired, 7);
    std::vector<int> all;
    for (int i = 0; i < fired; ++i) all.push_back(i);
    EXPECT_EQ(app.world().resource<Received>().first, all);
    EXPECT_EQ(app.world().resource<Received>().second, all);
}

void write_on_first_frame(MessageWriter<Shot> shots, Local<bool> done) {
    // exchange returns the old value: false on the first run, which lets the write happen, and
    // true from then on.
    if (std::exchange(*done, true)) return;
    shots.write(Shot{1});
}
void read_on_second_frame(MessageReader<Shot> shots, ResMut<Received> received, Local<int> frame) {
    // The Local counter survives between runs, so the first frame passes without touching the
    // reader and the read comes one frame after the write.
    if (++*frame != 2) return;
    for (const Shot& shot : shots.read()) received->first.push_back(shot.id);
}

TEST(Messages, LiveIntoTheNextFrameAndRegisteringTwiceSwapsOnce) {
    App app = App::headless();
    // If the second registration added a second buffer swap per frame, the shot would be gone
    // before the second frame reads it.
    app.add_message<Shot>().add_message<Shot>().init_resource<Received>();
    // The chain puts the reader ahead of the writer, so the shot of frame one has to outlive the
    // end of that frame to be seen.
    app.add_systems(Update, chain(sys<read_on_second_frame>, sys<write_on_first_frame>));
    app.update(0.01);
    app.update(0.01);
    EXPECT_EQ(app.world().resource<Received>().first, std::vector<int>{1});
}

TEST(Messages, ClearDropsBothBuffersAndKeepsReadersInStep) {
    Messages<Shot> shots;
    shots.write(Shot{1});
    // Moves the first shot into the older buffer, so that clear finds something in both.
    shots.update();
    shots.write(Shot{2});
    MessageId cursor = 1;  // a reader that has seen the first shot
    shots.clear();
    EXPECT_EQ(shots.size(), 0u);
    shots.write(Shot{3});
    // Ids go on counting across the clear. Had they restarted at 0, a cursor of 1 would skip the
    // new shot.
    const auto [older, newer] = shots.since(cursor);
    EXPECT_TRUE(older.empty());
    ASSERT_EQ(newer.size(), 1u);
    EXPECT_EQ(newer[0].id, 3);
    EXPECT_EQ(shots.since(0).second.size(), 1u);  // a new reader finds only what came after the clear
}

struct Log {
    std::vector<std::string> lines;
};
void log_frame(Res<FrameCount> frame, ResMut<Log> log) { log->lines.push_back("frame " + std::to_string(frame->value)); }
void log_startup(ResMut<Log> log) { log->lines.push_back("startup"); }
void log_last(ResMut<Log> log) { log->lines.push_back("last"); }

TEST(AppFrame, StartupOnceFrameCounterFromZeroAndFrameEndAfterLast) {
    App app = App::headless();
    app.init_resource<Log>();
    app.add_systems(Startup, sys<log_startup>);
    app.add_systems(Update, sys<log_frame>);
    app.add_systems(Last, sys<log_last>);
    // The callback gets the World directly and logs into the same list as the systems, which shows
    // its place after Last in both frames.
    app.add_frame_end([](World& world) { world.resource_mut<Log>().lines.push_back("render"); });
    app.update(0.01);
    app.update(0.01);
    EXPECT_EQ(app.world().resource<Log>().lines,
              (std::vector<std::string>{"startup", "frame 0", "last", "render", "frame 1", "last", "render"}));
}

void exit_on_second_frame(Res<FrameCount> frame, MessageWriter<AppExit> exit) {
    // The counter reads 0 during the first update, so 1 means the second.
    if (frame->value == 1) exit.write(AppExit{3});
}

TEST(AppFrame, AppExitCarriesItsCode) {
    App app = App::headless();
    app.add_systems(Update, sys<exit_on_second_frame>);
    app.update(0.01);
    EXPECT_FALSE(app.exit_code().has_value());
    app.update(0.01);
    EXPECT_EQ(app.exit_code(), 3);
    int frames = 0;
    // The runner replaces the frame loop, and run returns what it returns. Dereferencing the code
    // is valid because the second update above has set it.
    app.set_runner([&frames](App& a) {
        ++frames;
        return *a.exit_code();
    });
    EXPECT_EQ(app.run(), 3);
    EXPECT_EQ(frames, 1);
}

struct Mover {};
struct SeenX {
    float x = 0;
};
void move_right(Query<Transform&, With<Mover>> movers) {
    for (auto [transform] : movers) transform->translation.x += 1;
}
void read_global(Query<const GlobalTransform&, With<Mover>> movers, ResMut<SeenX> seen) {
    for (auto [global] : movers) seen->x = global.translation().x;
}

TEST(AppFrame, TransformsPropagateInPostUpdate) {
    App app = App::headless();
    app.init_resource<SeenX>();
    const Entity parent = app.world().spawn(Transform::from_xyz(10, 0, 0));
    // Spawned with no GlobalTransform, yet read_global asks for one: the query finds the child
    // only once the engine has supplied it.
    const Entity child = app.world().spawn(Transform{}, Mover{});
    set_parent(app.world(), child, parent);
    app.add_systems(Update, sys<move_right>);
    // Without this ordering the system could read the global transform before the move of this
    // frame has reached it.
    app.add_systems(PostUpdate, configure(sys<read_global>).after(TransformPropagate{}));
    app.update(0.01);
    // The parent's 10 plus the 1 that move_right added to the child in Update.
    EXPECT_EQ(app.world().resource<SeenX>().x, 11);
}

struct Plugged {
    int builds = 0;
};
struct CountingPlugin : Plugin {
    // init_resource returns the Plugged that is already there, so both plugins raise one counter;
    // a reset would leave it at 1.
    void build(App& app) override { ++app.world().init_resource<Plugged>().builds; }
};
void function_plugin(App& app) { ++app.world().init_resource<Plugged>().builds; }

TEST(AppPlugins, ObjectAndFunctionPlugins) {
    App app = App::headless();
    app.add_plugin(CountingPlugin{}).add_plugin(function_plugin);
    EXPECT_EQ(app.world().resource<Plugged>().builds, 2);
}

}  // namespace app_test
