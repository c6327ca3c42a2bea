#pragma once
// Screens are scenes: a set of entities plus six scene schedules that one build function fills.
// Any code files a SceneRequest; at the end of the frame switch_scene tears the scene down (its
// entities, schedules and scene resources, and the scene messages still queued) and builds the
// requested one in the same world.
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "shell/engine.hpp"

namespace scene {

using ecs::World;

struct SceneRequest {
    struct Setup {
        friend bool operator==(const Setup&, const Setup&) = default;
    };
    struct Menu {
        friend bool operator==(const Menu&, const Menu&) = default;
    };
    struct Game {
        std::string map;
        std::optional<std::string> mode;
        bool sandbox = false;
        friend bool operator==(const Game&, const Game&) = default;
    };

    SceneRequest(Setup v) : kind(v) {}
    SceneRequest(Menu v) : kind(v) {}
    SceneRequest(Game v) : kind(std::move(v)) {}

    std::variant<Setup, Menu, Game> kind;
    friend bool operator==(const SceneRequest&, const SceneRequest&) = default;
};

// The log's debug form: Setup, Menu, Game { map: "arena", mode: Some("tdm"), sandbox: false }.
std::string debug(const SceneRequest& request);

// Files the request, replacing one still pending; callable from any thread.
void request_scene(SceneRequest request);
// Empties the slot; what switch_scene applies.
std::optional<SceneRequest> take_scene_request();

// The program's own schedule labels; they share the engine's names, not its schedules.
inline constexpr ecs::ScheduleLabel PreStartup{"scene", "PreStartup"};
inline constexpr ecs::ScheduleLabel Startup{"scene", "Startup"};
inline constexpr ecs::ScheduleLabel PostStartup{"scene", "PostStartup"};
inline constexpr ecs::ScheduleLabel Update{"scene", "Update"};
inline constexpr ecs::ScheduleLabel FixedUpdate{"scene", "FixedUpdate"};
inline constexpr ecs::ScheduleLabel PostUpdate{"scene", "PostUpdate"};

// The roots that existed when the first request was applied; never despawned by a switch.
struct PersistentRoots {
    std::unordered_set<ecs::Entity> roots;
};

// The three scene builds, chosen by the request's variant.
struct SceneHooks {
    using Build = std::function<void(World&)>;
    Build setup;
    Build menu;
    Build game;
};

// The map of the last applied Game request; "lobby" at start.
struct CurrentMap {
    std::string name = "lobby";
};

// The one way a build adds a system or a group to a scene schedule, creating the schedule when
// the scene has none yet. Returns the world so that calls can be strung together.
template <class Config>
World& add_scene_systems(World& world, const ecs::ScheduleLabel& label, Config&& config) {
    world.resource_mut<ecs::ScheduleStore>().get_or_create(label).add(std::forward<Config>(config));
    return world;
}

// Applies the pending request, if any (an exclusive system in the engine's Last).
void switch_scene(World& world);

// The drivers: each runs its scene schedule when the scene has one.
void run_scene_update(World& world);
void run_scene_fixed_update(World& world);
void run_scene_post_update(World& world);

// Adds the four drivers to the engine's Update, FixedUpdate, PostUpdate (after transform
// propagation) and Last.
struct ScenesPlugin : app::Plugin {
    void build(app::App& app) override;
};

}  // namespace scene
