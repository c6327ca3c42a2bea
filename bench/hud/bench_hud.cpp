// The CPU cost of an idle in-match HUD: a headless match frame with the exported HUD and its
// screens, the overlays, the results, the pause and the cursor beside the same frame without
// them, the floor. Nothing changes between frames (the player stands, nobody is hurt), so every
// HUD system finds its signature unchanged. The two sides take turns in rounds.
// Goal: the HUD adds at most 0.2 ms a frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "hud/cursor_icon.hpp"
#include "hud/hud.hpp"
#include "hud/ingame_ui.hpp"
#include "hud/pause_screen.hpp"
#include "hud/plain_hud.hpp"
#include "hud/results.hpp"
#include "ngui/ngui_plugin.hpp"
#include "ngui/screen.hpp"
#include "shell/scene.hpp"
#include "support/goal_line.hpp"
#include "support/work_ledger.hpp"

namespace {

using namespace quill;
using Clock = std::chrono::steady_clock;

// The WARMUP frames run before any timing, so work done only when a match starts stays out of the
// samples. The timed part then gives 8 x 200 = 1,600 frame times a side.
constexpr int WARMUP = 120, ROUNDS = 8, FRAMES_PER_ROUND = 200;
constexpr const char* goal_name = "idle HUD, CPU per match frame, median";

// The build hook of the floor. match_with_hud calls it too, so whatever is added here costs both
// sides the same and drops out of the difference.
void match_without_hud(ecs::World& world) {
    ngui::add_ngui_systems(world);
    // side_work reads PlayerState from both worlds, so the floor needs it even though it has no
    // HUD.
    world.insert_resource(player::PlayerState{});
}

// Starts from the floor's hook, so the two worlds differ only by the calls that follow it. A
// system that belongs to the match rather than the HUD goes into match_without_hud, or its cost
// would be charged to the HUD.
void match_with_hud(ecs::World& world) {
    match_without_hud(world);
    ingame_ui::build_ingame_hud(world);
    hud::add_overlay_systems(world);
    plain_hud::add_plain_hud_systems(world);
    cursor::add_cursor_systems(world);
    results::add_results_systems(world);
    pause_screen::add_pause_systems(world);
}

// A match's loadout of six ranged weapons, as the HUD shows it.
weapons::ActiveLoadout loadout() {
    weapons::ActiveLoadout out;
    for (const char* id : {"Weapon3", "Weapon1", "Weapon9", "Weapon5", "Weapon61", "Weapon50"}) {
        weapons::WeaponSlot slot;
        slot.id = id;
        slot.clip = 30;
        slot.reserve = 90;
        out.slots.push_back(std::move(slot));
    }
    return out;
}

// Both sides come from this one function, and only `build` differs between them. The app is
// returned with its scene requested but not a single frame run, so the caller has to update it
// before it looks for the match.
app::App match_app(const std::filesystem::path& data_dir, scene::SceneHooks::Build build) {
    app::App app = app::App::headless();
    app.add_plugin(assets::AssetsPlugin{data_dir});
    app.add_plugin(ui::UiLayoutPlugin{});
    ngui::add_ngui_messages(app);
    app.add_message<bots::PlayerHit>();
    app.insert_resource(launch::LaunchOptions{}).insert_resource(paths::DataDir{data_dir});
    app.insert_resource(settings::Settings{}).insert_resource(controls::Controls{}).insert_resource(wallet::Wallet{1234, 56});
    // Nothing in this bench writes to the input and window resources after this point, which keeps
    // the frames idle: no key, click or resize arrives, and the layout stays at 1280 x 720.
    app.insert_resource(window::KeyboardInput{}).insert_resource(window::MouseButtonInput{});
    app.insert_resource(window::WindowSize{1280, 720}).insert_resource(window::CursorOptions{});
    app.insert_resource(window::CursorPosition{}).insert_resource(window::MouseWheel{});
    app.insert_resource(scene::CurrentMap{"arena"}).insert_resource(scene::SceneHooks{{}, {}, build});
    app.insert_resource(loadout()).insert_resource(bots::Wave{});
    app.add_plugin(scene::ScenesPlugin{});
    // The call names no app, so the request is not tied to this one by its arguments. main runs
    // the first app's warm-up before it makes the second, which keeps the two requests apart.
    scene::request_scene(scene::SceneRequest::Game{"arena", std::nullopt, false});
    return app;
}

// Takes a copy, so sorting leaves the caller's samples in order. The input must not be empty. For
// an even count this is the upper of the two middle values: of 1,600 samples, index 800, the 801st
// smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Appends to `seconds` rather than replacing it, so the rounds of one side add up in a single
// vector.
void time_frames(app::App& app, std::vector<double>& seconds) {
    for (int frame = 0; frame < FRAMES_PER_ROUND; ++frame) {
        const auto start = Clock::now();
        // The step is simulated time, fixed at 1/60 s however long the update really takes.
        app.update(1.0 / 60.0);
        // The clock is read before push_back runs, so a reallocation of the vector is not part of
        // the sample.
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

// What a side's match did: its frames and the state the HUD reads, which neither side changes.
std::string side_work(app::App& app, std::size_t frames) {
    const auto& state = app.world().resource<player::PlayerState>();
    const auto& weapons = app.world().resource<weapons::ActiveLoadout>();
    return fmt::format("{} frames\nhealth {} score {}\nslots {} current {}", frames, state.health, state.score,
                       weapons.slots.size(), weapons.current);
}

}  // namespace

int main() {
    const std::filesystem::path data_dir = std::filesystem::path(QUILL_BINARY_DIR) / "demo-export";
    app::App ours = match_app(data_dir, match_with_hud);
    for (int frame = 0; frame < WARMUP; ++frame) ours.update(1.0 / 60.0);
    const auto& screen = ours.world().resource<ingame_ui::IngameScreen>();
    // Without a loaded HUD this side would be nearly the floor, and the goal would be met by
    // measuring nothing. The entity is tested first because it is dereferenced for the HudNodes
    // lookup.
    if (!screen.entity || !ours.world().get<ingame_ui::HudNodes>(*screen.entity)) {
        std::fprintf(stderr, "the in-match HUD did not load from %s\n", data_dir.c_str());
        return 1;
    }
    app::App floor = match_app(data_dir, match_without_hud);
    for (int frame = 0; frame < WARMUP; ++frame) floor.update(1.0 / 60.0);
    std::vector<double> with_hud, without;
    // Short alternating rounds spread slow drifts of the machine, such as its clock speed, over
    // both sides.
    for (int round = 0; round < ROUNDS; ++round) {
        time_frames(ours, with_hud);
        time_frames(floor, without);
    }
    bench::work_ledger().record(goal_name, "ours", side_work(ours, with_hud.size()));
    bench::work_ledger().record(goal_name, "floor", side_work(floor, without.size()));
    std::printf("headless match, %d frames a side in %d alternating rounds after %d warm-up\n", ROUNDS * FRAMES_PER_ROUND,
                ROUNDS, WARMUP);
    // Samples are in seconds, the goal in milliseconds, hence the 1e3. With a floor of 0.50 ms,
    // the HUD side may take up to 0.70 ms.
    const bool figures = bench::print_goal_line({.name = goal_name,
                                                 .unit = "ms",
                                                 .ours = median(with_hud) * 1e3,
                                                 .floor_name = "the same match without the HUD",
                                                 .floor = median(without) * 1e3,
                                                 .target = bench::Target::AddsAtMost,
                                                 .limit = 0.2});
    // Asked after both sides are recorded. A good figure alone does not pass: the exit code is 0
    // only if the work matched as well.
    const bool same = bench::work_ledger().all_same();
    return same && figures ? 0 : 1;
}
