// The layout pass over a generated screen of 2,000 nodes, and an idle frame with that screen,
// each against a plain walk over the same nodes that only reads their records.
// Goals: a full layout (every node placed, every widget entity's parts compared and kept) costs
// at most ten walks and under 80 ns a node; an idle frame (the headless app's whole update, the UI's own layout included)
// at most two. Each side writes down how many nodes and widgets it saw.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "ngui/layout_pass.hpp"
#include "ngui/ngui_options.hpp"
#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/work_ledger.hpp"

namespace {

namespace ecs = quill::ecs;
namespace ui = quill::ui;
using namespace ngui;

constexpr std::size_t NODE_COUNT = 2000;
constexpr std::size_t PANEL_EVERY = 50;  // each panel holds the 49 widgets after it
constexpr const char* layout_goal = "layout pass of a 2,000-node screen";
constexpr const char* idle_goal = "idle frame with a 2,000-node screen";
constexpr ecs::ScheduleLabel LAYOUT_ONLY{"bench", "ngui layout"};

// Rows of sprites of every kind in panels of five depths, some anchored to their panel's sprite.
NguiScreen generated_screen() {
    NguiScreen screen;
    screen.atlases["Atlas"] = {ImageHandle{}, AtlasDef{"atlas.png",
                                                       {{"simple", {{0, 0, 8, 8}, {}, {1, 1, 1, 1}}},
                                                        {"sliced", {{8, 0, 8, 8}, {2, 2, 2, 2}}},
                                                        {"tile", {{16, 0, 8, 8}}},
                                                        {"bar", {{24, 0, 8, 4}}}}}};
    NodeDef root;
    root.name = "UI Root";
    root.root = RootDef{};
    screen.nodes.push_back(root);
    constexpr std::pair<const char*, SpriteType> kinds[] = {
        {"simple", SpriteType::Simple}, {"sliced", SpriteType::Sliced}, {"tile", SpriteType::Tiled}, {"bar", SpriteType::Filled}};
    NodeIndex panel = 0;
    while (screen.nodes.size() < NODE_COUNT) {
        const std::size_t i = screen.nodes.size();
        NodeDef node;
        node.name = "Node " + std::to_string(i);
        node.widget.emplace();
        node.sprite.emplace();
        node.sprite->atlas = "Atlas";
        if (i % PANEL_EVERY == 1) {
            node.parent = 0;
            node.pos = {static_cast<float>(i % 7) * 40.0f - 120.0f, static_cast<float>(i % 5) * 30.0f - 60.0f, 0.0f};
            node.panel = PanelDef{.alpha = 0.9f, .depth = static_cast<std::int32_t>(i % 5)};
            node.widget->w = 400.0f;
            node.widget->h = 300.0f;
            node.sprite->name = "sliced";
            node.sprite->type = SpriteType::Sliced;
            panel = i;
        } else {
            node.parent = panel;
            node.pos = {static_cast<float>(i % 10) * 36.0f - 180.0f, static_cast<float>(i % 7) * 36.0f - 120.0f, 0.0f};
            node.widget->w = 32.0f;
            node.widget->h = 24.0f;
            node.widget->depth = static_cast<std::int32_t>(i % 9);
            node.sprite->name = kinds[i % 4].first;
            node.sprite->type = kinds[i % 4].second;
            node.sprite->fill_amount = 0.5f;
            if (i % 10 == 0) node.widget->anchors["left"] = AnchorDef{.target = panel, .rel = 0.0f, .abs = 10.0f};
        }
        screen.nodes.push_back(std::move(node));
    }
    screen.widget_entities.resize(screen.nodes.size());
    screen.hit_entities.resize(screen.nodes.size());
    return screen;
}

std::string work(std::size_t nodes, std::size_t widgets) {
    return std::to_string(nodes) + " nodes, " + std::to_string(widgets) + " widgets";
}

// The floor: every node's record read once, in index order, as the layout first reads it.
void BM_WalkNodes(benchmark::State& state) {
    const NguiScreen screen = generated_screen();
    std::size_t widgets = 0;
    for (auto _ : state) {
        float sum = 0.0f;
        widgets = 0;
        for (const NodeDef& node : screen.nodes) {
            sum += node.pos.x + node.pos.y + node.scale.x + node.scale.y + static_cast<float>(node.parent.value_or(0));
            if (node.panel) sum += node.panel->alpha + static_cast<float>(node.panel->depth);
            if (!node.widget) continue;
            ++widgets;
            sum += node.widget->w + node.widget->h + node.widget->color.a + static_cast<float>(node.widget->depth) +
                   static_cast<float>(node.widget->anchors.size()) + static_cast<float>(node.widget->pivot);
        }
        benchmark::DoNotOptimize(sum);
    }
    bench::work_ledger().record(layout_goal, "floor", work(screen.nodes.size(), widgets));
    bench::work_ledger().record(idle_goal, "floor", work(screen.nodes.size(), widgets));
}
BENCHMARK(BM_WalkNodes)->Repetitions(9)->ReportAggregatesOnly(true);

// A headless app with the UI's layout and the screen, run until its widget entities exist.
struct ScreenWorld {
    quill::app::App app = quill::app::App::headless();
    ecs::Entity screen;

    ScreenWorld() {
        app.add_plugin(quill::window::InputPlugin{}).add_plugin(ui::UiLayoutPlugin{});
        app.insert_resource(quill::window::WindowSize{1280, 720});
        app.add_systems(quill::app::Update, ecs::sys<ngui_layout>);
        app.add_systems(LAYOUT_ONLY, ecs::sys<ngui_layout>);
        screen = app.world().spawn(ecs::Name{"ngui bench"},
                                   ui::Node{.width = ui::percent(100), .height = ui::percent(100)}, ui::PassThrough{},
                                   generated_screen());
        for (int i = 0; i < 3; ++i) app.update(1.0 / 60.0);
    }
    const NguiScreen& read() { return app.world().component<NguiScreen>(screen); }
    std::size_t widget_entities() {
        std::size_t count = 0;
        for (const auto& entity : read().widget_entities) count += entity.has_value();
        return count;
    }
};

void BM_FullLayout(benchmark::State& state) {
    ScreenWorld world;
    for (auto _ : state) {
        world.app.world().get_mut<NguiScreen>(world.screen)->dirty = true;
        ecs::run_schedule(world.app.world(), LAYOUT_ONLY);
    }
    // Laid out at every iteration: the flag the pass clears is clear again.
    const std::size_t widgets = world.read().dirty ? 0 : world.widget_entities();
    bench::work_ledger().record(layout_goal, "ours", work(world.read().nodes.size(), widgets));
}
BENCHMARK(BM_FullLayout)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_IdleFrame(benchmark::State& state) {
    ScreenWorld world;
    const std::uint64_t ui_layouts = world.app.world().resource<ui::LayoutRuns>().count;
    for (auto _ : state) world.app.update(1.0 / 60.0);
    // Idle throughout: neither the UI's layout nor the screen's ran again.
    const bool idle = world.app.world().resource<ui::LayoutRuns>().count == ui_layouts && !world.read().dirty;
    bench::work_ledger().record(idle_goal, "ours", work(world.read().nodes.size(), idle ? world.widget_entities() : 0));
}
BENCHMARK(BM_IdleFrame)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    const double walk = reporter.time("BM_WalkNodes", benchmark::kMicrosecond);
    const auto goal = [&](const char* name, const char* ours, double limit) {
        return bench::print_goal_line({.name = name,
                                       .unit = "us",
                                       .ours = reporter.time(ours, benchmark::kMicrosecond),
                                       .floor_name = "a walk reading the 2,000 node records",
                                       .floor = walk,
                                       .target = bench::Target::RatioAtMost,
                                       .limit = limit});
    };
    const bool layout = goal(layout_goal, "BM_FullLayout", 10.0);
    const bool idle = goal(idle_goal, "BM_IdleFrame", 2.0);
    // The same full layout by the node, beside the walk's share of a node for scale.
    const double nodes = static_cast<double>(NODE_COUNT);
    const bool per_node = bench::print_goal_line({.name = std::string(layout_goal) + ", per node",
                                                  .unit = "ns",
                                                  .ours = reporter.time("BM_FullLayout", benchmark::kNanosecond) / nodes,
                                                  .floor_name = "the walk reading the node records",
                                                  .floor = walk * 1e3 / nodes,
                                                  .target = bench::Target::OursBelow,
                                                  .limit = 80.0});
    return bench::finish(reporter, layout && idle && per_node);
}
