#pragma once
// How a game module joins the program. Each module describes itself once, next to its own code;
// the program's assembly lists the modules in order and calls every part that is set, module by
// module, so the list order is the order of the messages, the resources, the systems outside the
// scenes and the builds within each scene.
#include <string_view>

#include "shell/engine.hpp"

namespace quill::app {
class App;
}
namespace quill::ecs {
class World;
}
namespace launch {
struct ModuleOptions;
}

namespace modules {

using AppPart = void (*)(app::App&);
using ScenePart = void (*)(ecs::World&);

struct Module {
    std::string_view name;
    const launch::ModuleOptions* launch_options = nullptr;  // its TRWK_ variables, read before its resources
    AppPart add_messages = nullptr;   // scene messages (scene::add_scene_messages), at start-up
    AppPart add_resources = nullptr;  // resources that live for the whole run
    AppPart add_systems = nullptr;    // systems outside the scenes, in the engine's own schedules
    ScenePart setup_scene = nullptr;  // its part of the import scene
    ScenePart menu_scene = nullptr;   // its part of the lobby
    ScenePart game_scene = nullptr;   // its part of a match
};

}  // namespace modules
