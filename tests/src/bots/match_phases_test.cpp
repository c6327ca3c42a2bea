// A scripted Arena match, headless on the demo export, assembled from the match's modules as the
// program assembles them: once in the listed order and once in reverse. The frame's phases, not
// the list, order the systems of a frame, so both runs log the same frames line for line; the
// start-up loads log the same lines, in list order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "bots/bots.hpp"
#include "bots/bots_options.hpp"
#include "bots/tdm_bots.hpp"
#include "bots/team_match.hpp"
#include "combat/beams.hpp"
#include "combat/death_fx.hpp"
#include "combat/explosives.hpp"
#include "combat/feel.hpp"
#include "combat/particles.hpp"
#include "combat/projectiles.hpp"
#include "combat/weapons.hpp"
#include "combat/weapons_options.hpp"
#include "engine/anim/anim.hpp"
#include "engine/assets/assets.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/physics/physics.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "frontend/armory.hpp"
#include "frontend/menu_scene.hpp"
#include "frontend/settings_ui.hpp"
#include "ngui/ngui_plugin.hpp"
#include "player/controls.hpp"
#include "player/player_build.hpp"
#include "shell/assembly.hpp"
#include "shell/engine.hpp"
#include "shell/settings_save.hpp"
#include "shell/sound.hpp"
#include "shell/wallet.hpp"
#include "support/log_capture.hpp"
#include "support/user_folder.hpp"
#include "world/graphics.hpp"
#include "world/map.hpp"

namespace match_phases_test {
namespace {

using modules::Module;

// The program's modules that take part in a match, in the program's order.
constexpr Module MATCH_MODULES[] = {
    controls::module, wallet::module,      settings::module,    map::module,       player::module,
    weapons::module,  explosives::module,  beams::module,       bots::module,      death_fx::module,
    particles::module, projectiles::module, team_match::module, tdm_bots::module,  feel::module,
    sound::module,    ngui::module,        graphics::module,    menu::module,      armory::module,
    settings_ui::module,
};

const std::filesystem::path DEMO_EXPORT = std::filesystem::path(QUILL_BINARY_DIR) / "demo-export";
constexpr double STEP = 1.0 / 64.0;
constexpr int FRAMES = 64 * 12;  // the first wave comes in, is shot and killed

// The program's start-up steps that concern a match, from the given module list: engine plugins
// without a window, drawing or sound device, the resources, the messages, the scenes and the
// systems outside them.
struct HeadlessGame {
    app::App app = app::App::headless();

    explicit HeadlessGame(std::span<const Module> list) {
        app.add_plugin(window::InputPlugin{});
        app.add_plugin(assets::AssetsPlugin{DEMO_EXPORT, 2});
        app.add_plugin(gltf::gltf_plugin);
        app.add_plugin(ui::UiLayoutPlugin{});
        app.add_plugin(physics::PhysicsPlugin{});
        app.insert_resource(window::WindowSize{1280, 720});
        app.insert_resource(launch::LaunchOptions{}).insert_resource(paths::DataDir{DEMO_EXPORT}).insert_resource(settings::Settings{});
        modules::insert_launch_options(list, app);
        app.world().resource_mut<weapons::WeaponOptions>().autofire = true;
        auto& bot_options = app.world().resource_mut<bots::BotOptions>();
        bot_options.autoaim = "head";
        bot_options.hunt = true;
        bot_options.wave_size.value = 2;
        modules::call_each(list, &Module::add_resources, app);
        app.insert_resource(scene::CurrentMap{"lobby"}).insert_resource(modules::scene_hooks_of(list));
        modules::call_each(list, &Module::add_messages, app);
        app.add_plugin(scene::ScenesPlugin{});
        app.add_plugin(anim::anim_plugin);
        modules::call_each(list, &Module::add_systems, app);
    }
    // Every load the last frame started is in before the next frame, so both runs see the same
    // assets in the same frames.
    void step() {
        app.world().resource<assets::AssetServer>().wait_idle();
        app.update(STEP);
    }
};

// The lines of the match's start (the switch and the start-up schedules, which run the modules'
// loads in list order) and those of its frames.
struct MatchLog {
    std::vector<std::string> start;
    std::vector<std::string> frames;
};

MatchLog match_log(std::span<const Module> list) {
    support::UserFolder user;
    support::LogCapture log;
    HeadlessGame game(list);
    scene::request_scene(scene::SceneRequest::Game{"arena"});
    game.step();
    MatchLog out{log.lines(), {}};
    for (int frame = 1; frame < FRAMES; ++frame) game.step();
    const auto all = log.lines();
    out.frames.assign(all.begin() + static_cast<std::ptrdiff_t>(out.start.size()), all.end());
    return out;
}

std::size_t lines_with(const std::vector<std::string>& lines, std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(MatchPhases, AReversedModuleListLogsTheSameMatch) {
    const std::vector<Module> listed(std::begin(MATCH_MODULES), std::end(MATCH_MODULES));
    const std::vector<Module> reversed(listed.rbegin(), listed.rend());
    const MatchLog forward = match_log(listed);
    const MatchLog backward = match_log(reversed);
    // The script plays a wave: shots, kills, a blast and the prize, in the frames' phases.
    for (const char* text : {"wave 1 (2 zombies)", "killed ", "wave prize at "})
        ASSERT_GE(lines_with(forward.frames, text), 1u) << text << " is missing:\n" << testing::PrintToString(forward.frames);
    EXPECT_EQ(forward.frames, backward.frames);
    EXPECT_EQ(sorted(forward.start), sorted(backward.start));
}

}  // namespace
}  // namespace match_phases_test
