/*
 * Drives an application frame by frame, with its state held as resources in one world. An update
 * advances the clocks, runs the schedules around the fixed steps, calls the frame-end hooks and
 * then looks for exit messages. The runner decides when updates happen; the default one repeats
 * them until an exit code is set.
 */
#include "engine/app/app.hpp"

#include <algorithm>
#include <chrono>

#include "engine/ecs/transform.hpp"

namespace quill::app {
namespace {

void advance_clocks(ecs::World& world, double real_delta) {
    // A negative delta would turn the clocks back, so it counts as zero.
    real_delta = std::max(real_delta, 0.0);
    auto& real = world.resource_mut<RealTime>();
    real.delta = real_delta;
    real.elapsed += real_delta;

    auto& game = world.resource_mut<GameTime>();
    // The clamp limits the catching up after a long stall: a 3 second frame adds 0.25 seconds,
    // which is 16 fixed steps at the default timestep.
    game.delta = game.paused ? 0.0 : std::min(real_delta, GameTime::max_delta);
    game.elapsed += game.delta;

    world.resource_mut<FixedTime>().overstep += game.delta;
}

// As many fixed steps as the game time since the last one holds; none while paused.
void run_fixed_steps(ecs::World& world) {
    for (;;) {
        // Fetched again on each pass, because systems in the schedule may change the clock,
        // including its timestep.
        auto& fixed = world.resource_mut<FixedTime>();
        // A timestep of zero or less would never use up the overstep, so it turns fixed steps off.
        // A remainder shorter than a step is kept for later frames.
        if (fixed.timestep <= 0 || fixed.overstep < fixed.timestep) return;
        fixed.overstep -= fixed.timestep;
        fixed.elapsed += fixed.timestep;
        ecs::run_schedule(world, FixedUpdate);
    }
}

int run_on_real_clock(App& app) {
    using Clock = std::chrono::steady_clock;
    auto previous = Clock::now();
    while (!app.exit_code()) {
        const auto now = Clock::now();
        app.update(std::chrono::duration<double>(now - previous).count());
        // The next delta runs from the start of this frame, so the time spent in update is
        // counted.
        previous = now;
    }
    return *app.exit_code();
}

}  // namespace

App::App() : world_(std::make_unique<ecs::World>()), runner_(run_on_real_clock) {
    // The store has to exist before add_message and add_systems below, which look it up.
    world_->insert_resource(ecs::ScheduleStore{});
    auto& store = world_->resource_mut<ecs::ScheduleStore>();
    for (const auto* label : {&PreStartup, &Startup, &PostStartup, &First, &PreUpdate, &FixedUpdate, &Update, &PostUpdate, &Last})
        store.get_or_create(*label);
    world_->insert_resource(RealTime{});
    world_->insert_resource(GameTime{});
    world_->insert_resource(FixedTime{});
    world_->insert_resource(FrameCount{});
    world_->insert_resource(UpdatePolicy{});
    add_message<AppExit>();
    add_systems(PostUpdate, ecs::group(ecs::sys<ecs::propagate_transforms>, ecs::sys<ecs::propagate_visibility>).in_set(ecs::TransformPropagate{}));
}

App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

App& App::set_error_handler(ecs::ErrorHandler handler) {
    world_->set_error_handler(std::move(handler));
    return *this;
}

App& App::add_frame_end(std::function<void(ecs::World&)> hook) {
    frame_end_.push_back(std::move(hook));
    return *this;
}

App& App::set_runner(std::function<int(App&)> runner) {
    runner_ = std::move(runner);
    return *this;
}

void App::start_up() {
    started_ = true;
    for (const auto* label : {&PreStartup, &Startup, &PostStartup}) ecs::run_schedule(*world_, *label);
}

void App::update(double real_delta) {
    // Start-up comes before the clocks move, so on the first frame its systems still see zero
    // elapsed time.
    if (!started_) start_up();
    advance_clocks(*world_, real_delta);
    ecs::run_schedule(*world_, First);
    ecs::run_schedule(*world_, PreUpdate);
    run_fixed_steps(*world_);
    ecs::run_schedule(*world_, Update);
    ecs::run_schedule(*world_, PostUpdate);
    ecs::run_schedule(*world_, Last);
    for (auto& hook : frame_end_) hook(*world_);
    ++world_->resource_mut<FrameCount>().value;
    check_exit();
}

// Reads the exit messages not yet seen. Within a frame, codes 0, 3, 5 give 3: a zero yields to a
// later failure, but the first failure stays.
void App::check_exit() {
    const auto* messages = world_->get_resource<ecs::Messages<AppExit>>();
    if (!messages) return;
    auto [older, newer] = messages->since(exit_cursor_);
    // Moving the cursor on keeps messages that stay buffered into the next frame from being
    // counted twice.
    exit_cursor_ = messages->next_id();
    std::optional<int> code;
    for (const auto* part : {&older, &newer})
        for (const AppExit& exit : *part)
            if (!code || (*code == 0 && exit.code != 0)) code = exit.code;
    // The same rule holds across frames, if updates continue after an exit with code 0.
    if (code && (!exit_code_ || *exit_code_ == 0)) exit_code_ = code;
}

int App::run() { return runner_(*this); }

}  // namespace quill::app
