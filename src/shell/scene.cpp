/*
 * Replaces one scene by another inside a single world. A request waits in a process-wide slot
 * until switch_scene takes it at the end of a frame, clears away the old scene, sets the match
 * kind, map and window for the new one, lets the matching hook fill the schedules and runs the
 * three start-up schedules. The drivers then run the update schedules in the following frames. The
 * order inside switch_scene matters: clearing comes before anything is added, and the match kind
 * and map are set before the build that may read them.
 */
#include "shell/scene.hpp"

#include <fmt/format.h>

#include <mutex>

#include "engine/core/debug_format.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/transform.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/scene_state.hpp"
#include "shell/screenshot.hpp"

namespace scene {
namespace {

using ecs::Entity;
using ecs::ScheduleLabel;

constexpr const char* base_title = "Tarnwick (Quill)";
// Every schedule a scene can fill must be listed here, since drop_scene_schedules removes just
// these. A label left out would keep the old scene's systems running in the next one.
constexpr const ScheduleLabel* scene_labels[] = {&PreStartup, &Startup, &PostStartup, &Update, &FixedUpdate, &PostUpdate};

// One process-wide slot. The lock is held only to move a request in or out, never while calling
// out, so no failure elsewhere can leave the slot locked or unusable.
struct RequestSlot {
    std::mutex lock;
    std::optional<SceneRequest> pending;
};

// The slot is built on first use, which the language makes thread-safe, so a request may come from
// any thread at any time.
RequestSlot& request_slot() {
    static RequestSlot slot;
    return slot;
}

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// clang-14 does not deduce aggregate template arguments by itself.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The first switch records the roots it finds as persistent and so despawns none of them. Later
// switches despawn each root outside that set, with its descendants, unless it is marked
// EngineOwned.
void despawn_scene_entities(World& world) {
    const auto roots = ecs::root_entities(world);
    if (!world.contains_resource<PersistentRoots>())
        world.insert_resource(PersistentRoots{{roots.begin(), roots.end()}});
    // A copy of the set, so it stays valid while the despawns below change the world.
    const auto keep = world.resource<PersistentRoots>().roots;
    for (Entity root : roots) {
        if (keep.contains(root) || world.has<ecs::EngineOwned>(root)) continue;
        ecs::despawn_recursive(world, root);
    }
}

void drop_scene_schedules(World& world) {
    auto& store = world.resource_mut<ecs::ScheduleStore>();
    for (const auto* label : scene_labels) store.remove(*label);
}

// A scene left while paused would otherwise hand a stopped clock to the next one.
void unpause_game_clock(World& world) {
    if (auto* time = world.get_resource_mut<app::GameTime>()) time->paused = false;
}

// TRWK_MODE and TRWK_NOBOTS in the environment (child processes inherit them) and in the launch
// options, which the scene systems read.
void set_match_kind(World& world, const std::optional<std::string>& mode, bool nobots) {
    // Unset values are removed rather than skipped, so the mode or sandbox of an earlier game
    // cannot carry over into the next.
    auto& env = core::env();
    if (mode)
        env.set("TRWK_MODE", *mode);
    else
        env.remove("TRWK_MODE");
    if (nobots)
        env.set("TRWK_NOBOTS", "1");
    else
        env.remove("TRWK_NOBOTS");
    if (auto* options = world.get_resource_mut<launch::LaunchOptions>()) {
        options->mode = mode;
        options->nobots = nobots;
    }
}

// The match kind and CurrentMap the new scene reads; returns the window title.
std::string apply_request(World& world, const SceneRequest& request) {
    // Menu resets the match kind but leaves CurrentMap at the last game's map; Setup changes
    // neither.
    return std::visit(Overloaded{
                          [&](const SceneRequest::Game& game) {
                              set_match_kind(world, game.mode, game.sandbox);
                              world.insert_resource(CurrentMap{game.map});
                              return fmt::format("{} - {}", base_title, game.map);
                          },
                          [&](const SceneRequest::Menu&) {
                              set_match_kind(world, std::nullopt, false);
                              return std::string(base_title);
                          },
                          [&](const SceneRequest::Setup&) { return fmt::format("{} - import", base_title); },
                      },
                      request.kind);
}

void update_window(World& world, const std::string& title) {
    const auto* windows = world.get_resource<app::Windows>();
    // With no window, or more than one, neither title nor cursor is changed.
    if (!windows || windows->open.size() != 1) return;
    auto& window = *windows->open.front();
    window.set_title(title);
    // The old scene may have hidden or grabbed the cursor. This runs before the build, so a build
    // that wants it grabbed can still do so.
    window.set_cursor_visible(true);
    window.set_cursor_grabbed(false);
}

// The groups every scene has. The switch adds them to each new scene, so there is exactly one
// instance per scene and its local state starts fresh with every build.
void add_shared_scene_systems(World& world) { screenshot::add_screenshot_systems(world); }

void build_scene(World& world, const SceneRequest& request) {
    const auto* hooks = world.get_resource<SceneHooks>();
    if (!hooks) return;
    // A copy: the build may replace SceneHooks.
    SceneHooks::Build build = std::visit(Overloaded{
                                             [&](const SceneRequest::Setup&) { return hooks->setup; },
                                             [&](const SceneRequest::Menu&) { return hooks->menu; },
                                             [&](const SceneRequest::Game&) { return hooks->game; },
                                         },
                                         request.kind);
    // An unset hook is skipped; the scene then holds just the shared systems.
    if (build) build(world);
}

}  // namespace

std::string debug(const SceneRequest& request) {
    // There is no fallback case, so a new kind of request does not compile until it is handled
    // here.
    return std::visit(Overloaded{
                          [](const SceneRequest::Setup&) { return std::string("Setup"); },
                          [](const SceneRequest::Menu&) { return std::string("Menu"); },
                          [](const SceneRequest::Game& game) {
                              return fmt::format("Game {{ map: {}, mode: {}, sandbox: {} }}", core::debug(game.map),
                                                 core::debug(game.mode), game.sandbox);
                          },
                      },
                      request.kind);
}

void request_scene(SceneRequest request) {
    auto& slot = request_slot();
    // Locals are destroyed in reverse order, so this must stay declared above the guard for the
    // old request to outlive the lock.
    std::optional<SceneRequest> replaced;  // dropped after the lock is released
    std::lock_guard guard(slot.lock);
    replaced = std::exchange(slot.pending, std::move(request));
}

std::optional<SceneRequest> take_scene_request() {
    auto& slot = request_slot();
    std::lock_guard guard(slot.lock);
    return std::exchange(slot.pending, std::nullopt);
}

void switch_scene(World& world) {
    // The slot is emptied before the work starts. A request filed during the switch, for example
    // by a start-up system, therefore stays pending for the next call instead of being lost.
    const auto request = take_scene_request();
    if (!request) return;
    quill::log::info("scene: {}", debug(*request));
    despawn_scene_entities(world);
    drop_scene_schedules(world);
    drop_scene_state(world);
    unpause_game_clock(world);
    const std::string title = apply_request(world, *request);
    update_window(world, title);
    // Must come after drop_scene_schedules, which would remove these systems again.
    add_shared_scene_systems(world);
    build_scene(world, *request);
    // Start-up runs here, once per scene, after the build has filled the schedules. No driver runs
    // these three labels.
    for (const auto* label : {&PreStartup, &Startup, &PostStartup}) ecs::run_schedule(world, *label);
}

void run_scene_update(World& world) { ecs::run_schedule(world, Update); }

void run_scene_fixed_update(World& world) { ecs::run_schedule(world, FixedUpdate); }

void run_scene_post_update(World& world) { ecs::run_schedule(world, PostUpdate); }

void ScenesPlugin::build(app::App& app) {
    // The app:: labels are the engine's schedules; the drivers use the scene's labels of the same
    // names.
    app.add_systems(app::Update, ecs::sys<run_scene_update>);
    app.add_systems(app::FixedUpdate, ecs::sys<run_scene_fixed_update>);
    // Running after the propagation lets the scene's systems read this frame's final transforms.
    app.add_systems(app::PostUpdate, ecs::configure(ecs::sys<run_scene_post_update>).after(ecs::TransformPropagate{}));
    // In Last, the old scene finishes its frame before it is torn down.
    app.add_systems(app::Last, ecs::sys<switch_scene>);
}

}  // namespace scene
