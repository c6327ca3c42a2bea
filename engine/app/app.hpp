#pragma once
// The application: a world, the engine's schedules and the frame loop.
//   once:        PreStartup, Startup, PostStartup
//   each frame:  First (message buffers swap), PreUpdate, FixedUpdate zero or more times
//                (the fixed clock follows the game clock), Update, PostUpdate (transform
//                propagation in the set TransformPropagate), Last, then the frame-end hooks
//                (render and present), then the frame counter steps.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ecs/ecs.hpp"

namespace quill::app {

inline constexpr ecs::ScheduleLabel PreStartup{"engine", "PreStartup"};
inline constexpr ecs::ScheduleLabel Startup{"engine", "Startup"};
inline constexpr ecs::ScheduleLabel PostStartup{"engine", "PostStartup"};
inline constexpr ecs::ScheduleLabel First{"engine", "First"};
inline constexpr ecs::ScheduleLabel PreUpdate{"engine", "PreUpdate"};
inline constexpr ecs::ScheduleLabel FixedUpdate{"engine", "FixedUpdate"};
inline constexpr ecs::ScheduleLabel Update{"engine", "Update"};
inline constexpr ecs::ScheduleLabel PostUpdate{"engine", "PostUpdate"};
inline constexpr ecs::ScheduleLabel Last{"engine", "Last"};

class App;

// A plugin adds resources, messages and systems to an app. A plain function void(App&) serves too.
struct Plugin {
    virtual ~Plugin() = default;
    virtual void build(App& app) = 0;
};

// Wall-clock time of the frames, unclamped.
struct RealTime {
    double delta = 0;
    double elapsed = 0;
};

// The game's clock: stops while paused; a frame's step is at most max_delta.
struct GameTime {
    static constexpr double max_delta = 0.25;
    double delta = 0;
    double elapsed = 0;
    bool paused = false;
};

// The fixed-step clock, fed by the game clock. During a FixedUpdate run, elapsed is the step's
// time and timestep the step's length.
struct FixedTime {
    double timestep = 1.0 / 64.0;
    double elapsed = 0;
    double overstep = 0;  // game time not yet consumed by steps
};

// The number of frames finished: 0 during the first frame.
struct FrameCount {
    std::uint32_t value = 0;
};

// Written by any system to stop the app; the first non-zero code wins, else 0.
struct AppExit {
    int code = 0;
};

// How the window's event loop paces frames while the window has focus and while it has not. The
// window module reads it; without a window the app always updates continuously.
enum class UpdateMode { Continuous, Reactive };
struct UpdatePolicy {
    UpdateMode focused = UpdateMode::Continuous;
    UpdateMode unfocused = UpdateMode::Reactive;
    double reactive_wait_seconds = 1.0 / 60.0;  // longest wait for an event in Reactive mode
};

// What game code may do to a window. The window module implements it and lists its windows in
// the Windows resource; headless runs have no windows, so these calls never happen there.
class WindowFacade {
public:
    virtual ~WindowFacade() = default;
    virtual void set_title(std::string_view title) = 0;
    virtual void set_cursor_visible(bool visible) = 0;
    virtual void set_cursor_grabbed(bool grabbed) = 0;
};

struct Windows {
    std::vector<std::shared_ptr<WindowFacade>> open;
};

// The system that swaps one message type's buffers each frame.
template <class T>
void update_messages(ecs::ResMut<ecs::Messages<T>> messages) {
    messages->update();
}

class App {
public:
    // The engine's core: schedules, clocks, frame counter, AppExit, hierarchy and transform
    // propagation. No window, renderer or audio until their plugins are added.
    App();
    // An app that stays without window, renderer and audio, stepped by update(seconds) with a
    // clock the caller controls.
    static App headless() { return App(); }

    App(App&&) noexcept;
    App& operator=(App&&) noexcept;
    ~App();

    ecs::World& world() { return *world_; }

    template <class P>
    App& add_plugin(P&& plugin) {
        if constexpr (std::is_invocable_v<P&, App&>)
            plugin(*this);
        else
            plugin.build(*this);
        return *this;
    }

    template <class C>
    App& add_systems(const ecs::ScheduleLabel& label, C&& config) {
        world_->resource_mut<ecs::ScheduleStore>().get_or_create(label).add(std::forward<C>(config));
        return *this;
    }
    template <class T>
    App& insert_resource(T value) {
        world_->insert_resource(std::move(value));
        return *this;
    }
    template <class T>
    App& init_resource() {
        world_->init_resource<T>();
        return *this;
    }
    // Registers Messages<T> and its buffer swap in First; a second call changes nothing.
    template <class T>
    App& add_message() {
        if (world_->contains_resource<ecs::Messages<T>>()) return *this;
        world_->insert_resource(ecs::Messages<T>{});
        return add_systems(First, ecs::sys<update_messages<T>>);
    }

    // Replaces the handler of system, run-condition, command and observer errors (the default
    // logs "{kind} {name} failed: {error}" as a warning).
    App& set_error_handler(ecs::ErrorHandler handler);
    // Called after Last every frame, in the order added: the place for render and present.
    App& add_frame_end(std::function<void(ecs::World&)> hook);
    // Replaces the loop of run(); the window module installs its event loop here.
    App& set_runner(std::function<int(App&)> runner);

    // One frame, real_delta seconds after the previous one. The first call runs the start-up
    // schedules first.
    void update(double real_delta);
    // Runs the runner (by default frames on the real clock until an AppExit); the exit code.
    int run();
    // Set once a frame wrote AppExit.
    std::optional<int> exit_code() const { return exit_code_; }

private:
    void start_up();
    void check_exit();

    std::unique_ptr<ecs::World> world_;
    std::function<int(App&)> runner_;
    std::vector<std::function<void(ecs::World&)>> frame_end_;
    bool started_ = false;
    std::optional<int> exit_code_;
    ecs::MessageId exit_cursor_ = 0;
};

}  // namespace quill::app
