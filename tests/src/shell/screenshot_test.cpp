/*
 * Checks screenshots at three levels: picking a free file name for a key shot, stepping the
 * automatic shot frame by frame, and running a headless app until it exits. The step tests call
 * auto_shot_step directly with made-up frames and clock values. The app tests go through ShotApp,
 * which reads the launch options in its constructor, so the environment guards have to come first.
 * They then run frames and judge the result by the exit code, the frame count or the paths in
 * ShotApp::taken, a list that outlives each app.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/screenshot.hpp"
#include "support/case_name.hpp"
#include "support/env_guard.hpp"
#include "support/temp_folder.hpp"
#include "support/working_dir.hpp"

namespace screenshot {
namespace {

using window::CaptureStatus;

// The counter is passed by reference and ends one past the number handed out. No file is created
// here, so the step from shot-0 to shot-1 comes from the counter alone.
TEST(KeyShotPath, CountsFromTheCounter) {
    support::TempFolder dir;
    std::uint32_t counter = 0;
    EXPECT_EQ(next_key_shot_path(dir.path(), counter), dir.path() / "shot-0.png");
    EXPECT_EQ(next_key_shot_path(dir.path(), counter), dir.path() / "shot-1.png");
    EXPECT_EQ(counter, 2u);
}

// With 0, 1 and 3 on disk, the first call starts at 0, stops at 2 and leaves the counter at 3. The
// second finds 3 taken, returns 4 and leaves 5.
TEST(KeyShotPath, SkipsNumbersWhoseFileExists) {
    support::TempFolder dir;
    for (const char* name : {"shot-0.png", "shot-1.png", "shot-3.png"}) std::ofstream(dir.path() / name) << "x";
    std::uint32_t counter = 0;
    EXPECT_EQ(next_key_shot_path(dir.path(), counter), dir.path() / "shot-2.png");
    EXPECT_EQ(next_key_shot_path(dir.path(), counter), dir.path() / "shot-4.png");
    EXPECT_EQ(counter, 5u);
}

// The length of elapsed sets how many frames are run, so expected needs one step for each of its
// entries.
struct StepCase {
    std::string name;
    std::optional<float> time;
    std::uint32_t frame;           // N of frame mode
    std::vector<float> elapsed;    // per frame, from frame 0
    std::vector<AutoShotStep> expected;
};

class AutoShotSteps : public testing::TestWithParam<StepCase> {};

// One state lives through the whole run, so a step can depend on what an earlier frame did.
// Comparing the full list also catches a second shot or a second exit.
TEST_P(AutoShotSteps, FollowTheClock) {
    const auto& c = GetParam();
    const AutoShotConfig config{"shot.png", c.time, c.frame};
    AutoShotState state;
    std::vector<AutoShotStep> steps;
    for (std::uint32_t frame = 0; frame < c.elapsed.size(); ++frame)
        steps.push_back(auto_shot_step(config, state, frame, c.elapsed[frame]));
    EXPECT_EQ(steps, c.expected);
}

// Frames 0..n-1, each 0.5 s after the one before.
std::vector<float> clock(std::uint32_t n) {
    // Halves are exact in binary floating point, so frame 5 is exactly 2.5 s and the case that
    // hits the time on the dot does not hang on rounding.
    std::vector<float> out;
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(0.5f * static_cast<float>(i));
    return out;
}
// Fills n frames with Wait and then sets the listed ones. The index is not checked, so a listed
// frame must be below n.
std::vector<AutoShotStep> steps(std::uint32_t n, std::initializer_list<std::pair<std::uint32_t, AutoShotStep>> at) {
    std::vector<AutoShotStep> out(n, AutoShotStep::Wait);
    for (auto [frame, step] : at) out[frame] = step;
    return out;
}

// On this clock frame 4 is at 2.0 s and frame 5 at 2.5 s, so both 2.5 and 2.4 shoot at frame 5,
// and -1 has already passed at frame 0. The exit comes 60 frames after the shot. Time cases carry
// frame 300, which lies beyond the run, so their shot can only come from the time. Runs longer
// than the exit frame show that Wait follows it.
INSTANTIATE_TEST_SUITE_P(
    Table, AutoShotSteps,
    testing::Values(
        StepCase{"FrameMode", std::nullopt, 5, clock(70), steps(70, {{5, AutoShotStep::Shoot}, {65, AutoShotStep::Exit}})},
        StepCase{"FrameZero", std::nullopt, 0, clock(61), steps(61, {{0, AutoShotStep::Shoot}, {60, AutoShotStep::Exit}})},
        StepCase{"TimeModeFirstFrameAtOrAfter", 2.5f, 300, clock(70),
                 steps(70, {{5, AutoShotStep::Shoot}, {65, AutoShotStep::Exit}})},
        StepCase{"TimeModeBetweenFrames", 2.4f, 300, clock(70),
                 steps(70, {{5, AutoShotStep::Shoot}, {65, AutoShotStep::Exit}})},
        StepCase{"TimeModeAlreadyPassed", -1.0f, 300, clock(62),
                 steps(62, {{0, AutoShotStep::Shoot}, {60, AutoShotStep::Exit}})}),
    support::CaseName{});

// The shot frame is 16 below 2^32, so adding 60 does not fit in 32 bits. A wrapped sum would ask
// for the exit at frame 44, long before the run got there.
TEST(AutoShotStepsNearTheTop, NoExitFrameWrapsAround) {
    const AutoShotConfig config{"shot.png", std::nullopt, 0xFFFFFFF0u};
    AutoShotState state;
    EXPECT_EQ(auto_shot_step(config, state, 0xFFFFFFF0u, 0), AutoShotStep::Shoot);
    EXPECT_EQ(auto_shot_step(config, state, 0x2Cu, 0), AutoShotStep::Wait);  // (N + 60) mod 2^32
}

// The texts also pin the accepted number forms: an exponent for the time and a leading plus for
// the frame.
TEST(AutoShotConfigTest, ReadsTheVariables) {
    support::EnvGuard shot("TRWK_AUTOSHOT", "out/a.png");
    support::EnvGuard time("TRWK_AUTOSHOT_TIME", "1.5e0");
    support::EnvGuard frame("TRWK_AUTOSHOT_FRAME", "+12");
    const auto config = auto_shot_config(launch::read_launch_options());
    // Stops the test here when there is no config, since the lines below dereference it.
    ASSERT_TRUE(config);
    EXPECT_EQ(config->path, "out/a.png");
    EXPECT_EQ(config->time, 1.5f);
    EXPECT_EQ(config->frame, 12u);
}

// A time that is no finite number, or has text after it, counts as not given, which leaves frame
// mode. The negative frame is refused as well, so the default frame applies.
TEST(AutoShotConfigTest, FallsBackToFrameThreeHundred) {
    support::EnvGuard shot("TRWK_AUTOSHOT", "a.png");
    for (const char* bad_time : {"soon", "", "2.5s", "nan", "inf"}) {
        support::EnvGuard time("TRWK_AUTOSHOT_TIME", bad_time);
        support::EnvGuard frame("TRWK_AUTOSHOT_FRAME", "-5");
        const auto config = auto_shot_config(launch::read_launch_options());
        ASSERT_TRUE(config);
        EXPECT_EQ(config->time, std::nullopt) << bad_time;
        EXPECT_EQ(config->frame, launch::DEFAULT_SHOT_FRAME);
    }
}

TEST(AutoShotConfigTest, NoneWithoutTrwkAutoshot) {
    support::EnvGuard shot("TRWK_AUTOSHOT", std::nullopt);
    EXPECT_EQ(auto_shot_config(launch::read_launch_options()), std::nullopt);
}

// The screenshot group in a headless app's import scene; with a window stand-in that saves (or fails)
// each requested shot at the frame's end.
struct ShotApp {
    app::App app = app::App::headless();
    // Passing nullopt leaves out both the Screenshots resource and the callback that serves it,
    // which is how a run without a window is set up.
    explicit ShotApp(std::optional<CaptureStatus> window_result) {
        app.insert_resource(launch::read_launch_options());
        app.add_plugin(window::InputPlugin{}).add_plugin(scene::ScenesPlugin{});
        if (window_result) {
            app.init_resource<window::Screenshots>();
            // The result is copied into the callback because the constructor's parameter is gone
            // by the time a frame ends. The list of paths is static, so the callback does not need
            // to capture this.
            app.add_frame_end([result = *window_result](ecs::World& world) {
                auto& shots = world.resource_mut<window::Screenshots>();
                for (auto& request : shots.pending) {
                    *request.status = result;
                    taken.push_back(request.path);
                }
                // Without this the same requests would be served again at the end of each later
                // frame and their paths recorded again.
                shots.pending.clear();
            });
        }
        // Built the way the program builds a scene: at the end of the first frame, where the switch
        // adds the screenshot group to the new scene.
        app.insert_resource(scene::SceneHooks{});
        scene::request_scene(scene::SceneRequest::Setup{});
    }
    // Frames until the app exits, at most limit; the number of frames run.
    std::uint32_t run(std::uint32_t limit) {
        // The exit code is checked before each update, so an exit set in frame k gives a count of
        // k + 1. The limit ends a run that never exits.
        std::uint32_t frames = 0;
        while (!app.exit_code() && frames < limit) {
            app.update(1.0 / 60.0);
            ++frames;
        }
        return frames;
    }
    static inline std::vector<std::filesystem::path> taken;
};

// The shot is due at frame 3 and the exit at 3 + 60 = 63, which makes 64 frames when counting from
// 0.
TEST(AutoScreenshot, SavedShotExitsWithSuccessSixtyFramesLater) {
    support::EnvGuard shot("TRWK_AUTOSHOT", "a.png");
    support::EnvGuard time("TRWK_AUTOSHOT_TIME", std::nullopt);
    support::EnvGuard frame("TRWK_AUTOSHOT_FRAME", "3");
    ShotApp::taken.clear();
    ShotApp shots(CaptureStatus::Saved);
    EXPECT_EQ(shots.run(200), 64u);  // frames 0..63
    EXPECT_EQ(shots.app.exit_code(), 0);
    EXPECT_EQ(ShotApp::taken, std::vector<std::filesystem::path>{"a.png"});
}

TEST(AutoScreenshot, FailedSaveExitsWithFailure) {
    support::EnvGuard shot("TRWK_AUTOSHOT", "/no/such/folder/a.png");
    support::EnvGuard time("TRWK_AUTOSHOT_TIME", std::nullopt);
    support::EnvGuard frame("TRWK_AUTOSHOT_FRAME", "3");
    ShotApp shots(CaptureStatus::Failed);
    shots.run(200);
    EXPECT_EQ(shots.app.exit_code(), 1);
}

// Nobody answers the request, yet the run ends after the same 64 frames as a saved shot, so a
// missing window shows up as a failure and not as an endless run.
TEST(AutoScreenshot, NoWindowExitsWithFailure) {
    support::EnvGuard shot("TRWK_AUTOSHOT", "a.png");
    support::EnvGuard time("TRWK_AUTOSHOT_TIME", std::nullopt);
    support::EnvGuard frame("TRWK_AUTOSHOT_FRAME", "3");
    ShotApp shots(std::nullopt);
    EXPECT_EQ(shots.run(200), 64u);
    EXPECT_EQ(shots.app.exit_code(), 1);
}

TEST(AutoScreenshot, AShotFrameMissedBeforeTheSceneStartsIsAFailure) {
    // The scene's systems first run in frame 1, so a shot for frame 0 is never taken.
    support::EnvGuard shot("TRWK_AUTOSHOT", "a.png");
    support::EnvGuard time("TRWK_AUTOSHOT_TIME", std::nullopt);
    support::EnvGuard frame("TRWK_AUTOSHOT_FRAME", "0");
    ShotApp shots(CaptureStatus::Saved);
    EXPECT_EQ(shots.run(200), 61u);
    EXPECT_EQ(shots.app.exit_code(), 1);
}

TEST(KeyScreenshot, F12TakesTheNextFreeNumber) {
    support::TempFolder dir;
    // Key shots go to a folder relative to the working directory. The guard is declared after the
    // temporary folder and so is destroyed before it.
    support::WorkingDirGuard cwd(dir.path());
    support::EnvGuard shot("TRWK_AUTOSHOT", std::nullopt);
    std::filesystem::create_directories("screenshots");
    std::ofstream("screenshots/shot-0.png") << "earlier run";
    ShotApp::taken.clear();
    ShotApp shots(CaptureStatus::Saved);
    auto press_f12 = [&] {
        // The assignment replaces the event list, so each call delivers one press. The release
        // goes with it, so the key is not still held when the next press comes.
        shots.app.world().resource_mut<window::PendingInput>().events = {
            window::KeyEvent{window::KeyCode::F12, true},
            window::KeyEvent{window::KeyCode::F12, false}};
        shots.app.update(1.0 / 60.0);
    };
    shots.app.update(1.0 / 60.0);  // the scene is built at the end of this frame
    press_f12();
    press_f12();
    EXPECT_EQ(ShotApp::taken, (std::vector<std::filesystem::path>{"screenshots/shot-1.png", "screenshots/shot-2.png"}));
}

}  // namespace
}  // namespace screenshot
