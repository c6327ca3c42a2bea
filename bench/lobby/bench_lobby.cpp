// One lobby frame at 1280 x 720 as a player sees it (its layout screens over the 3D scene, the
// music playing, the post effects the graphics profile gives the lobby's camera) beside the same
// frame with the screens hidden, and beside the same frame with the effects off. The three take
// turns in rounds; each frame waits for the GPU, so a frame's time is its whole cost. Every side
// draws the same 3D triangles in the same scene draws.
// Then the same lobby with the armory preview in it (its character holding a weapon, the armory
// hidden) beside the lobby without the preview, each built afresh by a scene switch, in turns; both
// must draw the same triangles in the same draws, since a hidden preview draws nothing.
// Goals: the screens add at most 30 %; the default effects at most 60 %; the hidden preview 5 %.
// Then the first 60 frames of a lobby whose screen file gives the root node a 50 MB name, beside
// the same frames from the demo's own file (the scene built anew each time, the two taking turns):
// the screen edits and lookups must not cost by the length of the names above a node. Goal: at
// most 1.5 times the short name's frames (reading the 50 MB file itself is in them); both sides
// make the same edits.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <nlohmann/json.hpp>

#include "engine/app/app.hpp"
#include "engine/core/files.hpp"
#include "engine/render/render.hpp"
#include "engine/window/window.hpp"
#include "combat/particles.hpp"
#include "combat/particles_options.hpp"
#include "frontend/armory_preview.hpp"
#include "frontend/armory_preview_options.hpp"
#include "frontend/menu_scene.hpp"
#include "ngui/screen.hpp"
#include "shell/scene_state.hpp"
#include "support/bench_window.hpp"
#include "support/goal_line.hpp"
#include "support/rasteriser.hpp"
#include "support/work_ledger.hpp"
#include "tests/support/drawn_lobby.hpp"

namespace {

using namespace quill;
using Clock = std::chrono::steady_clock;

constexpr int WIDTH = bench::WINDOW_WIDTH, HEIGHT = bench::WINDOW_HEIGHT, WARMUP = 120, ROUNDS = 6, FRAMES_PER_ROUND = 40, SETTLE = 5;
constexpr const char* goal_name = "lobby frame at 1280x720, median";
constexpr const char* effects_goal = "lobby frame at 1280x720 with its default effects, median";
constexpr const char* long_name_goal = "the first 60 lobby frames with a 50 MB node name, median";
constexpr int FIRST_FRAMES = 60, NAME_ROUNDS = 3;
constexpr std::size_t LONG_NAME_BYTES = std::size_t{50} << 20;
constexpr const char* preview_goal = "lobby frame at 1280x720 with the armory preview hidden, median";
constexpr int PREVIEW_ROUNDS = 4, STEADY_FRAMES = 30, LOAD_FRAMES = 3000;

void show_screens(ecs::World& world, bool shown) {
    std::vector<ecs::Entity> screens;
    for (auto [entity, screen] : world.query<ecs::Entity, const ngui::NguiScreen&>()) screens.push_back(entity);
    // The lobby screen alone shows, as in the lobby; the floor hides it too.
    const auto& menu_screens = world.resource<menu::MenuScreens>();
    for (const ecs::Entity entity : screens)
        world.insert(entity, shown && entity == menu_screens.lobby ? ecs::Visibility::Inherited : ecs::Visibility::Hidden);
}

// The post effects a camera carries, taken off and put back as they were.
struct CameraEffects {
    quill::ecs::Entity camera{};
    std::optional<render::Hdr> hdr{};
    std::optional<render::Msaa> msaa{};
    std::optional<render::AmbientOcclusion> ambient_occlusion{};
    std::optional<render::MotionBlur> motion_blur{};
    std::optional<render::TemporalAntiAliasing> taa{};
    std::optional<render::Bloom> bloom{};
    std::optional<render::ChromaticAberration> aberration{};
    std::optional<render::ColorGrading> grading{};
    std::optional<render::LensDistortion> lens{};
    std::optional<render::Fxaa> fxaa{};
    std::optional<render::Smaa> smaa{};

    template <typename T>
    static void take(ecs::World& world, ecs::Entity camera, std::optional<T>& kept) {
        if (const T* effect = world.get<T>(camera)) kept = *effect;
        world.remove<T>(camera);
    }
    template <typename T>
    static void put(ecs::World& world, ecs::Entity camera, const std::optional<T>& kept) {
        if (kept) world.insert(camera, *kept);
    }
    template <typename F>
    void each(F&& f) {
        f(hdr), f(msaa), f(ambient_occlusion), f(motion_blur), f(taa), f(bloom), f(aberration), f(grading), f(lens), f(fxaa), f(smaa);
    }
};

std::vector<CameraEffects> take_effects(ecs::World& world) {
    std::vector<CameraEffects> taken;
    std::vector<ecs::Entity> cameras;
    for (auto [entity, camera] : world.query<ecs::Entity, const render::Camera&, ecs::Without<render::NoPostEffects>>()) cameras.push_back(entity);
    for (const ecs::Entity camera : cameras) {
        CameraEffects& effects = taken.emplace_back(CameraEffects{camera});
        effects.each([&](auto& kept) { CameraEffects::take(world, camera, kept); });
    }
    return taken;
}

void put_effects(ecs::World& world, std::vector<CameraEffects>& taken) {
    for (CameraEffects& effects : taken) effects.each([&](auto& kept) { CameraEffects::put(world, effects.camera, kept); });
}

std::string effect_names(std::vector<CameraEffects>& taken) {
    std::string names;
    for (CameraEffects& e : taken) {
        const auto add = [&names](bool on, const char* name) { names += on ? std::string(names.empty() ? "" : ", ") + name : ""; };
        add(e.hdr.has_value(), "HDR"), add(e.bloom.has_value(), "bloom"), add(e.aberration.has_value(), "chromatic aberration");
        add(e.grading.has_value(), "colour grading"), add(e.lens.has_value(), "lens distortion"), add(e.fxaa.has_value(), "FXAA");
        add(e.smaa.has_value(), "SMAA"), add(e.taa.has_value(), "TAA"), add(e.ambient_occlusion.has_value(), "ambient occlusion");
        add(e.motion_blur.has_value(), "motion blur"), add(e.msaa && e.msaa->samples > 1, "MSAA");
    }
    return names.empty() ? "none" : names;
}

struct Side {
    std::vector<double> seconds;
    std::vector<std::uint64_t> triangles;
    std::vector<std::uint32_t> draws;
    std::vector<std::uint64_t> screens_shown;
};

std::uint64_t screens_shown(ecs::World& world) {
    std::uint64_t shown = 0;
    for (auto [screen, visibility] : world.query<const ngui::NguiScreen&, const ecs::InheritedVisibility&>())
        shown += visibility.visible ? 1 : 0;
    return shown;
}

void time_frames(app::App& app, int frames, Side& side) {
    for (int frame = 0; frame < SETTLE; ++frame) app.update(1.0 / 60.0);
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = Clock::now();
        app.update(1.0 / 60.0);
        side.seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        side.triangles.push_back(app.world().resource<render::FrameStats>().triangles);
        side.draws.push_back(app.world().resource<render::FrameStats>().draw_calls);
        side.screens_shown.push_back(screens_shown(app.world()));
    }
}

// A copy of the demo tree whose lobby screen names its root with 50 MB more.
std::filesystem::path long_name_tree(const std::filesystem::path& demo) {
    namespace fs = std::filesystem;
    const fs::path copy = fs::temp_directory_path() / ("quill-bench-lobby-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(demo, copy, fs::copy_options::recursive);
    auto text = core::read_file(copy / "ui/lobby/ui.json");
    if (!text) return {};
    auto nodes = nlohmann::json::parse(*text);
    nodes[0]["name"] = nodes[0]["name"].get<std::string>() + std::string(LONG_NAME_BYTES, 'x');
    if (!core::write_file_atomic(copy / "ui/lobby/ui.json", nodes.dump())) return {};
    return copy;
}

// What the lobby's edits made of its screen, for the same-work check.
std::string lobby_edits(ecs::World& world) {
    const auto& menu_screens = world.resource<menu::MenuScreens>();
    if (!menu_screens.lobby) return "no lobby screen";
    const auto* screen = world.get<ngui::NguiScreen>(*menu_screens.lobby);
    if (!screen) return "no lobby screen";
    std::string text = std::to_string(screen->nodes.size()) + " nodes\nhidden:";
    for (const auto& [node, active] : screen->active_overrides) text += (active ? " +" : " -") + std::to_string(node);
    text += "\ntexts:";
    for (const auto& [node, value] : screen->text_overrides) text += " " + std::to_string(node) + "=" + value;
    return text;
}

// The first frames of a lobby scene built from that tree; their seconds.
double first_frames(app::App& app, const std::filesystem::path& tree, std::string& edits) {
    app.world().insert_resource(paths::DataDir{tree});
    scene::request_scene(scene::SceneRequest::Menu{});
    const auto start = Clock::now();
    for (int frame = 0; frame < FIRST_FRAMES; ++frame) app.update(1.0 / 60.0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    edits = lobby_edits(app.world());
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename T>
std::string distinct(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::string text;
    for (const auto value : values) text += " " + std::to_string(value);
    return text;
}

// Whether the lobby the next switch builds holds the armory preview. Both lobbies have the particle
// systems and a hidden armory screen, as the game's lobby has.
bool lobby_with_preview = false;

void build_preview_lobby(ecs::World& world) {
    drawn::build_lobby(world);
    particles::add_particle_systems(world);
    world.spawn(armory::Armory{}, ecs::Transform{}, ecs::Visibility::Hidden);
    if (!lobby_with_preview) return;
    armory_preview::add_armory_preview_systems(world);
    world.resource_mut<armory_preview::PreviewWeapon>().wanted = "Weapon3";
}

bool preview_in(ecs::World& world) {
    for (auto [character] : world.query<const armory_preview::PreviewChar&>())
        if (character.started) return world.resource<armory_preview::PreviewWeapon>().shown.has_value();
    return false;
}

// Builds the lobby afresh and runs frames until it is in: the same triangles for STEADY_FRAMES
// frames in a row, and the preview's character animated and armed when it has one.
bool switch_lobby(app::App& app, bool with_preview) {
    lobby_with_preview = with_preview;
    scene::request_scene(scene::SceneRequest::Menu{});
    std::uint64_t last = 0;
    int steady = 0;
    for (int frame = 0; frame < LOAD_FRAMES && steady < STEADY_FRAMES; ++frame) {
        app.update(1.0 / 60.0);
        const std::uint64_t triangles = app.world().resource<render::FrameStats>().triangles;
        const bool in = !with_preview || preview_in(app.world());
        steady = in && triangles != 0 && triangles == last ? steady + 1 : 0;
        last = triangles;
    }
    return steady >= STEADY_FRAMES;
}

std::string side_work(const Side& side) {
    return std::to_string(side.seconds.size()) + " frames\n3D triangles per frame:" + distinct(side.triangles);
}

// The effects' sides draw the same screens too, so their scene draws must match as well.
std::string shown_work(const Side& side) {
    return side_work(side) + "\ndraws per frame:" + distinct(side.draws) + "\nscreens shown per frame:" + distinct(side.screens_shown);
}

}  // namespace

int main() {
    bench::pin_rasteriser_threads();
    app::App app;
    settings::Settings settings;
    settings.vsync = false;  // the player's defaults otherwise
    drawn::add_lobby(app, bench::bench_window("bench_lobby"), drawn::demo_export(), settings);
    scene::add_scene_messages<particles::Burst>(app);
    app.insert_resource(particles::ParticleOptions{}).insert_resource(armory_preview::PreviewOptions{});
    window::add_frame_drawer(app, [](ecs::World&) { glFinish(); });
    const std::filesystem::path data_dir = drawn::demo_export();

    ecs::World& world = app.world();
    for (int frame = 0; frame < WARMUP; ++frame) app.update(1.0 / 60.0);
    if (!world.contains_resource<menu::MenuScreens>() || !world.resource<menu::MenuScreens>().lobby) {
        std::fprintf(stderr, "the lobby screen did not load from %s\n", data_dir.c_str());
        return 1;
    }
    Side screens, floor, effects_off;
    std::vector<CameraEffects> effects;
    for (int round = 0; round < ROUNDS; ++round) {
        show_screens(world, true);
        time_frames(app, FRAMES_PER_ROUND, screens);
        show_screens(world, false);
        time_frames(app, FRAMES_PER_ROUND, floor);
        show_screens(world, true);
        effects = take_effects(world);
        time_frames(app, FRAMES_PER_ROUND, effects_off);
        put_effects(world, effects);
    }
    app.insert_resource(scene::SceneHooks{{}, build_preview_lobby, {}});
    Side hidden_preview, no_preview;
    for (int round = 0; round < PREVIEW_ROUNDS; ++round) {
        if (!switch_lobby(app, true)) {
            std::fprintf(stderr, "the lobby with the armory preview did not settle\n");
            return 1;
        }
        time_frames(app, FRAMES_PER_ROUND, hidden_preview);
        if (!switch_lobby(app, false)) {
            std::fprintf(stderr, "the lobby without the armory preview did not settle\n");
            return 1;
        }
        time_frames(app, FRAMES_PER_ROUND, no_preview);
    }
    bench::work_ledger().record(preview_goal, "ours", shown_work(hidden_preview));
    bench::work_ledger().record(preview_goal, "floor", shown_work(no_preview));
    bench::work_ledger().record(goal_name, "ours", side_work(screens));
    bench::work_ledger().record(goal_name, "floor", side_work(floor));
    bench::work_ledger().record(effects_goal, "ours", shown_work(screens));
    bench::work_ledger().record(effects_goal, "floor", shown_work(effects_off));
    std::printf("lobby %dx%d, %d frames a side in %d alternating rounds after %d warm-up, window present included\n", WIDTH,
                HEIGHT, ROUNDS * FRAMES_PER_ROUND, ROUNDS, WARMUP);
    std::printf("the lobby camera's effects: %s\n", effect_names(effects).c_str());
    const bool figures = bench::print_goal_line({.name = goal_name,
                                                 .unit = "ms",
                                                 .ours = median(screens.seconds) * 1e3,
                                                 .floor_name = "the same frame with the screens hidden",
                                                 .floor = median(floor.seconds) * 1e3,
                                                 .target = bench::Target::RatioAtMost,
                                                 .limit = 1.30});
    const bool effect_figures = bench::print_goal_line({.name = effects_goal,
                                                        .unit = "ms",
                                                        .ours = median(screens.seconds) * 1e3,
                                                        .floor_name = "the same frame with the effects off",
                                                        .floor = median(effects_off.seconds) * 1e3,
                                                        .target = bench::Target::RatioAtMost,
                                                        .limit = 1.60});
    const bool preview_figures = bench::print_goal_line({.name = preview_goal,
                                                         .unit = "ms",
                                                         .ours = median(hidden_preview.seconds) * 1e3,
                                                         .floor_name = "the same lobby without the preview",
                                                         .floor = median(no_preview.seconds) * 1e3,
                                                         .target = bench::Target::RatioAtMost,
                                                         .limit = 1.05});

    const std::filesystem::path long_tree = long_name_tree(data_dir);
    if (long_tree.empty()) {
        std::fprintf(stderr, "could not write the long-named copy of %s\n", data_dir.c_str());
        return 1;
    }
    std::vector<double> long_runs, short_runs;
    for (int round = 0; round < NAME_ROUNDS; ++round) {
        std::string edits;
        long_runs.push_back(first_frames(app, long_tree, edits));
        // The long root name itself is the one difference the edits may show.
        bench::work_ledger().record(long_name_goal, "ours", edits);
        short_runs.push_back(first_frames(app, data_dir, edits));
        bench::work_ledger().record(long_name_goal, "floor", edits);
    }
    std::filesystem::remove_all(long_tree);
    const bool long_figures = bench::print_goal_line({.name = long_name_goal,
                                                      .unit = "s",
                                                      .ours = median(long_runs),
                                                      .floor_name = "the same frames with the demo's own names",
                                                      .floor = median(short_runs),
                                                      .target = bench::Target::RatioAtMost,
                                                      .limit = 1.5});
    const bool same = bench::work_ledger().all_same();
    return same && figures && effect_figures && preview_figures && long_figures ? 0 : 1;
}
