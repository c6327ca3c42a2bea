// One lobby frame at 1280 x 720 (its layout screens over the 3D scene, the music playing) beside
// the same frame with the screens hidden, the floor. The two take turns in rounds; each frame
// waits for the GPU, so a frame's time is its whole cost. Both sides draw the same 3D triangles.
// Goal: the screens add at most 30 %.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/anim/anim.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/audio/audio.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "frontend/menu_scene.hpp"
#include "ngui/ngui_plugin.hpp"
#include "ngui/screen.hpp"
#include "shell/scene.hpp"
#include "support/bench_window.hpp"
#include "support/goal_line.hpp"
#include "support/work_ledger.hpp"

namespace {

using namespace quill;
using Clock = std::chrono::steady_clock;

constexpr int WIDTH = bench::WINDOW_WIDTH, HEIGHT = bench::WINDOW_HEIGHT, WARMUP = 120, ROUNDS = 6, FRAMES_PER_ROUND = 40, SETTLE = 5;
constexpr const char* goal_name = "lobby frame at 1280x720, median";

void build_lobby(ecs::World& world) {
    ngui::add_ngui_systems(world);
    menu::setup_menu_scene(world);
}

void show_screens(ecs::World& world, bool shown) {
    std::vector<ecs::Entity> screens;
    for (auto [entity, screen] : world.query<ecs::Entity, const ngui::NguiScreen&>()) screens.push_back(entity);
    // The lobby screen alone shows, as in the lobby; the floor hides it too.
    const auto& menu_screens = world.resource<menu::MenuScreens>();
    for (const ecs::Entity entity : screens)
        world.insert(entity, shown && entity == menu_screens.lobby ? ecs::Visibility::Inherited : ecs::Visibility::Hidden);
}

struct Side {
    std::vector<double> seconds;
    std::vector<std::uint64_t> triangles;
};

void time_frames(app::App& app, int frames, Side& side) {
    for (int frame = 0; frame < SETTLE; ++frame) app.update(1.0 / 60.0);
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = Clock::now();
        app.update(1.0 / 60.0);
        side.seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        side.triangles.push_back(app.world().resource<render::FrameStats>().triangles);
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string side_work(const Side& side) {
    auto triangles = side.triangles;
    std::sort(triangles.begin(), triangles.end());
    triangles.erase(std::unique(triangles.begin(), triangles.end()), triangles.end());
    std::string text = std::to_string(side.seconds.size()) + " frames\n3D triangles per frame:";
    for (const auto count : triangles) text += " " + std::to_string(count);
    return text;
}

}  // namespace

int main() {
    const std::filesystem::path data_dir = std::filesystem::path(QUILL_BINARY_DIR) / "demo-export";
    app::App app;
    app.add_plugin(window::WindowPlugin{bench::bench_window("bench_lobby")});
    app.add_plugin(assets::AssetsPlugin{data_dir});
    app.add_plugin(audio::AudioPlugin{});
    app.add_plugin(gltf::gltf_plugin);
    app.add_plugin(render::RenderPlugin{});
    app.add_plugin(ui::UiPlugin{});
    window::add_frame_drawer(app, [](ecs::World&) { glFinish(); });
    app.insert_resource(launch::LaunchOptions{}).insert_resource(paths::DataDir{data_dir});
    app.insert_resource(settings::Settings{}).insert_resource(wallet::Wallet{1234, 56});
    app.insert_resource(scene::CurrentMap{"lobby"}).insert_resource(scene::SceneHooks{{}, build_lobby, {}});
    ngui::add_ngui_messages(app);
    app.add_plugin(scene::ScenesPlugin{});
    app.add_plugin(anim::anim_plugin);
    scene::request_scene(scene::SceneRequest::Menu{});

    ecs::World& world = app.world();
    for (int frame = 0; frame < WARMUP; ++frame) app.update(1.0 / 60.0);
    if (!world.contains_resource<menu::MenuScreens>() || !world.resource<menu::MenuScreens>().lobby) {
        std::fprintf(stderr, "the lobby screen did not load from %s\n", data_dir.c_str());
        return 1;
    }
    Side screens, floor;
    for (int round = 0; round < ROUNDS; ++round) {
        show_screens(world, true);
        time_frames(app, FRAMES_PER_ROUND, screens);
        show_screens(world, false);
        time_frames(app, FRAMES_PER_ROUND, floor);
    }
    bench::work_ledger().record(goal_name, "ours", side_work(screens));
    bench::work_ledger().record(goal_name, "floor", side_work(floor));
    std::printf("lobby %dx%d, %d frames a side in %d alternating rounds after %d warm-up, window present included\n", WIDTH,
                HEIGHT, ROUNDS * FRAMES_PER_ROUND, ROUNDS, WARMUP);
    const bool figures = bench::print_goal_line({.name = goal_name,
                                                 .unit = "ms",
                                                 .ours = median(screens.seconds) * 1e3,
                                                 .floor_name = "the same frame with the screens hidden",
                                                 .floor = median(floor.seconds) * 1e3,
                                                 .target = bench::Target::RatioAtMost,
                                                 .limit = 1.30});
    return figures && bench::work_ledger().all_same() ? 0 : 1;
}
