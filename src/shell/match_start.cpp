/*
 * Turns a choice made on a screen into a logged scene request; the second function delegates to
 * the first, so both obey the same switch.
 */
#include "shell/match_start.hpp"

#include "engine/core/debug_format.hpp"
#include "engine/core/log.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace scene {

void start_match(const launch::LaunchOptions& options, std::optional<std::string> map, bool sandbox,
                 std::optional<std::string> mode) {
    quill::log::info("starting {} mode={} sandbox={}", core::debug(map), core::debug(mode), sandbox);
    // Checked after the log line, so a test can still see what would have started.
    if (options.no_relaunch) return;
    if (!map) {
        request_scene(SceneRequest::Menu{});
        return;
    }
    // The strings are moved only here, after the log line has read them.
    request_scene(SceneRequest::Game{std::move(*map), std::move(mode), sandbox});
}

void start_match_same_mode(const launch::LaunchOptions& options, std::optional<std::string> map, bool sandbox) {
    start_match(options, std::move(map), sandbox, options.mode);
}

}  // namespace scene
