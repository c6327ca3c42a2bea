/*
 * Takes screenshots on a key press and, when the launch options ask for it, one automatic shot
 * that ends the run. Both systems go through take_shot, which yields a shared status. The
 * automatic one keeps that status in AutoShotOutcome, and some frames later turns it into the exit
 * code. The decision what to do in a frame lies in auto_shot_step, which touches nothing but its
 * own state.
 */
#include "shell/screenshot.hpp"

#include <fmt/format.h>

#include <system_error>

#include "engine/core/log.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace screenshot {
namespace {

using window::CaptureStatus;

std::shared_ptr<CaptureStatus> take_shot(Option<ResMut<window::Screenshots>>& screenshots,
                                         const std::filesystem::path& path) {
    // Without a window the caller still gets a status, already Failed, so an automatic run goes on
    // to its exit frame and ends with code 1.
    if (!screenshots) {
        quill::log::error("could not save the screenshot {}: there is no window to capture", path.string());
        return std::make_shared<CaptureStatus>(CaptureStatus::Failed);
    }
    return window::request_screenshot(*screenshots, path);
}

// The error_code form does not throw. A path that cannot be checked counts as free, which also
// lets the search in next_key_shot_path end.
bool file_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

// With counter 0 and shot-0.png and shot-1.png present, the result is shot-2.png and the counter
// becomes 3.
std::filesystem::path next_key_shot_path(const std::filesystem::path& folder, std::uint32_t& counter) {
    for (;;) {
        auto path = folder / fmt::format("shot-{}.png", counter);
        ++counter;
        if (!file_exists(path)) return path;
    }
}

std::optional<AutoShotConfig> auto_shot_config(const launch::LaunchOptions& options) {
    if (!options.autoshot) return std::nullopt;
    // The options refuse a time that never comes (inf, nan), which would keep the run alive for ever.
    return AutoShotConfig{*options.autoshot, options.autoshot_time, options.autoshot_frame};
}

AutoShotStep auto_shot_step(const AutoShotConfig& config, AutoShotState& state, std::uint32_t frame, float elapsed) {
    // Added in 64 bits, so a shot frame near the 32-bit limit does not wrap round to an early
    // exit.
    const auto exit_frame = [](std::uint32_t shot) { return std::uint64_t{shot} + EXIT_DELAY_FRAMES; };
    if (config.time) {
        // By time, the exit counts from the frame actually shot: a shot in frame 130 exits in
        // frame 190.
        if (state.taken) return frame == exit_frame(state.frame) ? AutoShotStep::Exit : AutoShotStep::Wait;
        if (!(*config.time <= elapsed)) return AutoShotStep::Wait;
        state = AutoShotState{true, frame};
        return AutoShotStep::Shoot;
    }
    // By frame, no state is needed: with frame 300 the exit falls in 360, even if the scene
    // changed in between.
    if (frame == config.frame) return AutoShotStep::Shoot;
    if (frame == exit_frame(config.frame)) return AutoShotStep::Exit;
    return AutoShotStep::Wait;
}

int auto_shot_exit_code(const AutoShotOutcome& outcome) {
    return outcome.status && *outcome.status == CaptureStatus::Saved ? 0 : 1;
}

void save_screenshot_on_key(Res<window::KeyboardInput> keys, Option<ResMut<window::Screenshots>> screenshots,
                            Local<std::uint32_t> counter) {
    if (!window::was_just_pressed(*keys, window::KeyCode::F12)) return;
    std::error_code ignored;
    // An existing folder is no error, and a failure to create it does not stop the request.
    std::filesystem::create_directories(KEY_SHOT_FOLDER, ignored);
    // The counter starts at 0 again in each scene; the check for existing files keeps the names
    // from clashing.
    const auto path = next_key_shot_path(KEY_SHOT_FOLDER, *counter);
    quill::log::info("saving {}", path.string());
    take_shot(screenshots, path);
}

void auto_screenshot(Res<launch::LaunchOptions> options, Res<app::FrameCount> frames, Res<app::RealTime> time,
                     Option<ResMut<window::Screenshots>> screenshots, ResMut<AutoShotOutcome> outcome,
                     MessageWriter<app::AppExit> exits, Local<AutoShotState> state) {
    const auto config = auto_shot_config(*options);
    if (!config) return;
    switch (auto_shot_step(*config, *state, frames->value, static_cast<float>(time->elapsed))) {
        case AutoShotStep::Wait: return;
        case AutoShotStep::Shoot: outcome->status = take_shot(screenshots, config->path); return;
        case AutoShotStep::Exit: {
            const int code = auto_shot_exit_code(outcome.read());
            if (code != 0) quill::log::error("the automatic screenshot {} was not saved", config->path);
            exits.write(app::AppExit{code});
            return;
        }
    }
}

void add_screenshot_systems(ecs::World& world) {
    // Kept across scenes: an exit in a later scene still knows how the shot went.
    if (!world.contains_resource<AutoShotOutcome>()) world.insert_resource(AutoShotOutcome{});
    scene::add_scene_systems(world, scene::Update, ecs::group(ecs::sys<save_screenshot_on_key>, ecs::sys<auto_screenshot>));
}

}  // namespace screenshot
