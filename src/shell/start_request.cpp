/*
 * Picks the first scene by early returns whose order is the priority, calling each callback only
 * once the earlier checks have left the choice open.
 */
#include "shell/start_request.hpp"

namespace startup {

scene::SceneRequest choose_start_request(std::span<const std::string> args, const launch::LaunchOptions& options,
                                         const std::function<bool()>& has_playable_maps,
                                         const std::function<bool()>& game_changed) {
    using Request = scene::SceneRequest;
    if (!args.empty()) {
        if (args.front() == "--setup") return Request::Setup{};
        return Request::Game{args.front(), options.mode, options.nobots};
    }
    if (!has_playable_maps()) return Request::Setup{};
    // Must precede game_changed, or an automatic shot could end up in Setup.
    if (options.autoshot) return Request::Menu{};
    if (game_changed()) return Request::Setup{};
    return Request::Menu{};
}

}  // namespace startup
