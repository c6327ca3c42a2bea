#pragma once
// F12 shots into screenshots/ and the automatic shot of TRWK_AUTOSHOT, which then ends the run:
// with status 0 only when its picture was saved.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/window/window.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"

namespace screenshot {

using ecs::Local;
using ecs::MessageWriter;
using ecs::Option;
using ecs::Res;
using ecs::ResMut;

inline constexpr std::string_view KEY_SHOT_FOLDER = "screenshots";
// Frames between the automatic shot and the exit.
inline constexpr std::uint32_t EXIT_DELAY_FRAMES = 60;

// folder/shot-{n}.png with the first n from counter on whose file does not exist yet; the counter
// moves past it, so earlier shots of this or another run are never overwritten.
std::filesystem::path next_key_shot_path(const std::filesystem::path& folder, std::uint32_t& counter);

struct AutoShotConfig {
    std::string path;           // TRWK_AUTOSHOT
    std::optional<float> time;  // TRWK_AUTOSHOT_TIME in seconds, when it parses as a finite number
    std::uint32_t frame = launch::DEFAULT_SHOT_FRAME;  // TRWK_AUTOSHOT_FRAME, else 300
};
// None when TRWK_AUTOSHOT is not set to valid text.
std::optional<AutoShotConfig> auto_shot_config(const launch::LaunchOptions& options);

// Per system, so it starts fresh with every scene.
struct AutoShotState {
    bool taken = false;
    std::uint32_t frame = 0;
};
enum class AutoShotStep { Wait, Shoot, Exit };
// What this frame does. By time: shoot in the first frame at or after the time, exit 60 frames
// after the shot. By frame: shoot in frame N, exit in frame N + 60.
AutoShotStep auto_shot_step(const AutoShotConfig& config, AutoShotState& state, std::uint32_t frame, float elapsed);

// The fate of the latest automatic shot; a resource that outlives scene switches.
struct AutoShotOutcome {
    std::shared_ptr<window::CaptureStatus> status;
};
// 0 once the latest automatic shot was saved; 1 when it failed, is still pending or never happened.
int auto_shot_exit_code(const AutoShotOutcome& outcome);

void save_screenshot_on_key(Res<window::KeyboardInput> keys, Option<ResMut<window::Screenshots>> screenshots,
                            Local<std::uint32_t> counter);
void auto_screenshot(Res<launch::LaunchOptions> options, Res<app::FrameCount> frames, Res<app::RealTime> time,
                     Option<ResMut<window::Screenshots>> screenshots, ResMut<AutoShotOutcome> outcome,
                     MessageWriter<app::AppExit> exits, Local<AutoShotState> state);

// The screenshot group {save_screenshot_on_key, auto_screenshot} in the scene Update schedule;
// the scene switch adds it to every scene.
void add_screenshot_systems(ecs::World& world);

}  // namespace screenshot
