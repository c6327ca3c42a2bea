#include "shell/start_request.hpp"

#include "engine/core/env.hpp"

namespace startup {

StartEnv read_start_env() {
    const auto& env = quill::core::env();
    return StartEnv{env.text("TRWK_MODE"), env.text("TRWK_NOBOTS").has_value(), env.text("TRWK_AUTOSHOT").has_value()};
}

scene::SceneRequest choose_start_request(std::span<const std::string> args, const StartEnv& env,
                                         const std::function<bool()>& has_playable_maps,
                                         const std::function<bool()>& game_changed) {
    using Request = scene::SceneRequest;
    if (!args.empty()) {
        if (args.front() == "--setup") return Request::Setup{};
        return Request::Game{args.front(), env.mode, env.nobots};
    }
    if (!has_playable_maps()) return Request::Setup{};
    if (env.autoshot) return Request::Menu{};
    if (game_changed()) return Request::Setup{};
    return Request::Menu{};
}

}  // namespace startup
