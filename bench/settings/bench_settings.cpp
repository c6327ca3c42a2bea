// A lobby frame while the music slider of the demo settings screen is dragged (a slider message
// every frame: the value, its label, the layout and the settings.json saves), beside
// the same frame without the drag; and one atomic save of settings.json beside a plain write of
// the same bytes. Goal: the drag adds less than 1 ms to a frame. A save costs more than that
// (it syncs the file and the folder), which is why a drag's saves are coalesced; the drag frame
// saving every time is printed beside them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/files.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/json/json.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "frontend/settings_ui.hpp"
#include "frontend/settings_ui_options.hpp"
#include "ngui/layout_pass.hpp"
#include "ngui/ngui_options.hpp"
#include "ngui/ngui_plugin.hpp"
#include "ngui/node_methods.hpp"
#include "shell/scene.hpp"
#include "shell/settings_save.hpp"
#include "shell/user_files.hpp"
#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/work_ledger.hpp"

namespace {

namespace ecs = quill::ecs;
namespace fs = std::filesystem;

constexpr const char* drag_goal = "frame during a slider drag";
constexpr const char* save_goal = "one settings.json save";
const fs::path DEMO_EXPORT = fs::path(QUILL_BINARY_DIR) / "demo-export";

// The per-user files go to a folder of the run's own.
const fs::path& config_home() {
    static const fs::path folder = [] {
        const fs::path made = fs::temp_directory_path() / ("quill-bench-settings-" + std::to_string(::getpid()));
        fs::create_directories(made);
        ::setenv("XDG_CONFIG_HOME", made.c_str(), 1);
        return made;
    }();
    return folder;
}

ngui::NguiScreen settings_screen() {
    ngui::NguiScreen screen;
    auto text = quill::core::read_file(DEMO_EXPORT / "ui/settings/ui.json");
    if (!text) return screen;
    auto nodes = ngui::parse_screen_nodes(*text);
    if (nodes) screen.nodes = std::move(*nodes);
    screen.widget_entities.resize(screen.nodes.size());
    screen.hit_entities.resize(screen.nodes.size());
    return screen;
}

// The settings window's systems and the layout over the demo settings screen, headless.
struct SettingsWorld {
    quill::app::App app = quill::app::App::headless();
    ecs::Entity screen;
    std::size_t slider = 0;

    SettingsWorld() {
        config_home();
        app.add_plugin(quill::window::InputPlugin{}).add_plugin(quill::ui::UiLayoutPlugin{});
        app.insert_resource(quill::window::WindowSize{1280, 720});
        ngui::add_ngui_messages(app);
        app.insert_resource(settings::Settings{});
        app.insert_resource(controls::Controls{});
        app.insert_resource(launch::LaunchOptions{});
        app.insert_resource(settings_ui::SettingsUiOptions{});
        app.insert_resource(paths::DataDir{DEMO_EXPORT});
        app.add_plugin(quill::assets::AssetsPlugin{DEMO_EXPORT, 1});
        settings::insert_settings_save(app);
        settings_ui::add_settings_ui_systems(app.world());
        app.add_systems(quill::app::Update, ecs::chain(ecs::sys<ngui::ngui_layout>, ecs::sys<scene::run_scene_update>));
        settings::add_settings_save(app);
        ngui::NguiScreen loaded = settings_screen();
        settings_ui::build_settings_window(loaded, {}, {}, {});
        slider = ngui::find_by_path(loaded, "MusicCont/Slider").value_or(0);
        screen = app.world().spawn(ecs::Name{"ngui settings"},
                                   quill::ui::Node{.width = quill::ui::percent(100), .height = quill::ui::percent(100)},
                                   quill::ui::PassThrough{}, std::move(loaded));
        for (int i = 0; i < 3; ++i) app.update(1.0 / 60.0);
    }
    void drag_to(float value) {
        app.world().resource_mut<ecs::Messages<ngui::NguiSlider>>().write(ngui::NguiSlider{screen, slider, value});
    }
    std::string work() {
        const auto& nguiscreen = app.world().component<ngui::NguiScreen>(screen);
        return std::to_string(nguiscreen.nodes.size()) + " nodes";
    }
};

void BM_IdleFrame(benchmark::State& state) {
    SettingsWorld world;
    for (auto _ : state) world.app.update(1.0 / 60.0);
    bench::work_ledger().record(drag_goal, "floor", world.work());
}
BENCHMARK(BM_IdleFrame)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DragFrame(benchmark::State& state) {
    SettingsWorld world;
    int step = 0;
    for (auto _ : state) {
        world.drag_to(static_cast<float>(step++ % 100) / 100.0f);
        world.app.update(1.0 / 60.0);
    }
    bench::work_ledger().record(drag_goal, "ours", world.work());
}
BENCHMARK(BM_DragFrame)->Repetitions(9)->ReportAggregatesOnly(true);

// What the drag would cost saving in every frame, as it did before the saves were coalesced.
void BM_DragFrameSavingEach(benchmark::State& state) {
    SettingsWorld world;
    int step = 0;
    for (auto _ : state) {
        world.drag_to(static_cast<float>(step++ % 100) / 100.0f);
        world.app.update(1.0 / 60.0);
        settings::save_settings(world.app.world().resource<settings::Settings>());
    }
    bench::work_ledger().record_alone("drag frame saving each frame", world.work());
}
BENCHMARK(BM_DragFrameSavingEach)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SaveSettings(benchmark::State& state) {
    config_home();
    settings::Settings values;
    for (auto _ : state) {
        values.music = values.music > 0.5f ? 0.25f : 0.75f;
        settings::save_settings(values);
    }
    bench::work_ledger().record(save_goal, "ours", std::to_string(quill::json::write(values).size()) + " bytes");
}
BENCHMARK(BM_SaveSettings)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlainWrite(benchmark::State& state) {
    const fs::path file = config_home() / "plain.json";
    settings::Settings values;
    for (auto _ : state) {
        values.music = values.music > 0.5f ? 0.25f : 0.75f;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << quill::json::write(values);
    }
    bench::work_ledger().record(save_goal, "floor", std::to_string(quill::json::write(values).size()) + " bytes");
}
BENCHMARK(BM_PlainWrite)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    const double idle = reporter.time("BM_IdleFrame", benchmark::kMillisecond);
    const bool drag = bench::print_goal_line({.name = drag_goal,
                                              .unit = "ms",
                                              .ours = reporter.time("BM_DragFrame", benchmark::kMillisecond),
                                              .floor_name = "the same frame without the drag",
                                              .floor = idle,
                                              .target = bench::Target::OursBelow,
                                              .limit = idle + 1.0});
    // Why a drag's saves are coalesced; figures beside the goal, not goals of their own.
    std::printf("for comparison: a drag frame saving in every frame %.2f ms; one settings.json save %.2f ms, a plain "
                "write of the same bytes %.2f ms\n",
                reporter.time("BM_DragFrameSavingEach", benchmark::kMillisecond),
                reporter.time("BM_SaveSettings", benchmark::kMillisecond),
                reporter.time("BM_PlainWrite", benchmark::kMillisecond));
    std::error_code ignored;
    fs::remove_all(config_home(), ignored);
    return bench::finish(reporter, drag);
}
