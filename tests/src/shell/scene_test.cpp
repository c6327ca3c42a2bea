#include "shell/scene.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "support/env_guard.hpp"
#include "support/log_capture.hpp"

namespace scene_test {

using namespace quill::ecs;
using quill::app::App;
using quill::core::env;
using scene::SceneRequest;

struct Built {
    std::vector<std::string> hooks;
    std::vector<int> ticks;
};

// Stands in for the window module, recording what the switch asks of the window.
struct RecordingWindow : quill::app::WindowFacade {
    std::vector<std::string> titles;
    bool cursor_visible = false;
    bool cursor_grabbed = true;
    void set_title(std::string_view title) override { titles.emplace_back(title); }
    void set_cursor_visible(bool visible) override { cursor_visible = visible; }
    void set_cursor_grabbed(bool grabbed) override { cursor_grabbed = grabbed; }
};

void lobby_tick(ResMut<Built> built, Local<int> frames) { built->ticks.push_back(++*frames); }
void lobby_layout(Res<Built>) {}
void lobby_start(Commands) {}
void match_move(Res<Built>) {}
void match_start(Res<Built>) {}

void build_lobby(World& world) {
    world.resource_mut<Built>().hooks.push_back("menu");
    scene::add_scene_systems(world, scene::Update, chain(sys<lobby_layout>, sys<lobby_tick>));
    scene::add_scene_systems(world, scene::Startup, sys<lobby_start>);
}

void build_match(World& world) {
    world.resource_mut<Built>().hooks.push_back("game");
    scene::add_scene_systems(world, scene::FixedUpdate, sys<match_move>);
    scene::add_scene_systems(scene::add_scene_systems(world, scene::Startup, sys<match_start>), scene::Update,
                             sys<lobby_layout>);
}

void build_setup(World& world) { world.resource_mut<Built>().hooks.push_back("setup"); }

class SceneSwitch : public ::testing::Test {
protected:
    SceneSwitch() : app(App::headless()) {
        (void)scene::take_scene_request();
        app.insert_resource(scene::CurrentMap{})
            .insert_resource(scene::SceneHooks{build_setup, build_lobby, build_match})
            .init_resource<Built>()
            .add_plugin(scene::ScenesPlugin{});
    }
    void switch_to(SceneRequest request) {
        scene::request_scene(std::move(request));
        app.update(1.0 / 60.0);
    }
    World& world() { return app.world(); }
    const Built& built() { return world().resource<Built>(); }
    Schedule* schedule(const ScheduleLabel& label) { return world().resource_mut<ScheduleStore>().get(label); }

    support::EnvGuard mode{"TRWK_MODE", std::nullopt};
    support::EnvGuard nobots{"TRWK_NOBOTS", std::nullopt};
    App app;
};

TEST_F(SceneSwitch, TheLastRequestOfAFrameWins) {
    scene::request_scene(SceneRequest::Menu{});
    scene::request_scene(SceneRequest::Game{"arena", std::nullopt, false});
    app.update(1.0 / 60.0);
    EXPECT_EQ(built().hooks, std::vector<std::string>{"game"});
    EXPECT_EQ(world().resource<scene::CurrentMap>().name, "arena");
    app.update(1.0 / 60.0);
    EXPECT_EQ(built().hooks, std::vector<std::string>{"game"});
}

TEST_F(SceneSwitch, FirstSwitchDespawnsNothingAndLaterOnesDespawnSceneRoots) {
    const Entity early = world().spawn(Name{"plugin root"});
    const Entity early_child = world().spawn(Name{"plugin child"});
    set_parent(world(), early_child, early);
    switch_to(SceneRequest::Menu{});
    EXPECT_TRUE(world().alive(early));
    EXPECT_TRUE(world().alive(early_child));

    const Entity scene_root = world().spawn(Name{"lobby"});
    const Entity scene_child = world().spawn(Name{"lobby child"});
    set_parent(world(), scene_child, scene_root);
    switch_to(SceneRequest::Game{"arena", std::nullopt, false});
    EXPECT_FALSE(world().alive(scene_root));
    EXPECT_FALSE(world().alive(scene_child));
    EXPECT_TRUE(world().alive(early));
    EXPECT_TRUE(world().alive(early_child));
}

TEST_F(SceneSwitch, EachAppliedRequestIsLoggedInItsDebugForm) {
    support::LogCapture log;
    switch_to(SceneRequest::Game{"arena", "tdm", true});
    app.update(1.0 / 60.0);
    switch_to(SceneRequest::Setup{});
    EXPECT_EQ(log.lines(), (std::vector<std::string>{R"(info scene: Game { map: "arena", mode: Some("tdm"), sandbox: true })",
                                                     "info scene: Setup"}));
}

TEST_F(SceneSwitch, EngineOwnedEntitiesSurviveEverySwitch) {
    switch_to(SceneRequest::Menu{});
    const Entity window = world().spawn(EngineOwned{}, Name{"window"});
    const Entity monitor = world().spawn(EngineOwned{}, Name{"monitor"});
    set_parent(world(), monitor, window);
    switch_to(SceneRequest::Game{"arena", std::nullopt, false});
    switch_to(SceneRequest::Menu{});
    EXPECT_TRUE(world().alive(window));
    EXPECT_TRUE(world().alive(monitor));
}

struct VariantCase {
    const char* label;
    SceneRequest request;
    std::optional<std::string> mode, nobots;
    std::string map, title;
    std::string hook;
};

TEST_F(SceneSwitch, EnvironmentMapAndTitlePerVariant) {
    const VariantCase cases[] = {
        {"game with mode", SceneRequest::Game{"arena", "tdm", false}, "tdm", std::nullopt, "arena",
         "Tarnwick (Quill) - arena", "game"},
        {"sandbox game", SceneRequest::Game{"dunes", std::nullopt, true}, std::nullopt, "1", "dunes",
         "Tarnwick (Quill) - dunes", "game"},
        {"menu", SceneRequest::Menu{}, std::nullopt, std::nullopt, "before", "Tarnwick (Quill)", "menu"},
        {"setup", SceneRequest::Setup{}, "old", "1", "before", "Tarnwick (Quill) - import", "setup"},
    };
    auto window = std::make_shared<RecordingWindow>();
    app.insert_resource(quill::app::Windows{{window}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        mode.set("old");
        nobots.set("1");
        world().insert_resource(scene::CurrentMap{"before"});
        window->cursor_visible = false;
        window->cursor_grabbed = true;
        world().resource_mut<Built>().hooks.clear();

        switch_to(c.request);
        EXPECT_EQ(env().text("TRWK_MODE"), c.mode);
        EXPECT_EQ(env().text("TRWK_NOBOTS"), c.nobots);
        EXPECT_EQ(world().resource<scene::CurrentMap>().name, c.map);
        ASSERT_FALSE(window->titles.empty());
        EXPECT_EQ(window->titles.back(), c.title);
        EXPECT_TRUE(window->cursor_visible);
        EXPECT_FALSE(window->cursor_grabbed);
        EXPECT_EQ(built().hooks, std::vector<std::string>{c.hook});
    }
}

TEST_F(SceneSwitch, TwoWindowsGetNoTitle) {
    auto first = std::make_shared<RecordingWindow>();
    auto second = std::make_shared<RecordingWindow>();
    app.insert_resource(quill::app::Windows{{first, second}});
    switch_to(SceneRequest::Menu{});
    EXPECT_TRUE(first->titles.empty());
    EXPECT_TRUE(second->titles.empty());
}

TEST_F(SceneSwitch, SwitchUnpausesTheGameClock) {
    switch_to(SceneRequest::Menu{});
    world().resource_mut<quill::app::GameTime>().paused = true;
    switch_to(SceneRequest::Menu{});
    EXPECT_FALSE(world().resource<quill::app::GameTime>().paused);
}

TEST_F(SceneSwitch, LobbyMatchLobbyLeavesOneInstanceOfEachSystem) {
    switch_to(SceneRequest::Menu{});
    switch_to(SceneRequest::Game{"arena", std::nullopt, false});
    EXPECT_EQ(schedule(scene::FixedUpdate)->instances_of(sys<match_move>), 1u);
    switch_to(SceneRequest::Menu{});

    ASSERT_NE(schedule(scene::Update), nullptr);
    EXPECT_EQ(schedule(scene::Update)->system_count(), 2u);
    EXPECT_EQ(schedule(scene::Update)->instances_of(sys<lobby_layout>), 1u);
    EXPECT_EQ(schedule(scene::Update)->instances_of(sys<lobby_tick>), 1u);
    ASSERT_NE(schedule(scene::Startup), nullptr);
    EXPECT_EQ(schedule(scene::Startup)->system_count(), 1u);
    EXPECT_EQ(schedule(scene::Startup)->instances_of(sys<lobby_start>), 1u);
    EXPECT_EQ(schedule(scene::FixedUpdate), nullptr);
    EXPECT_EQ(built().hooks, (std::vector<std::string>{"menu", "game", "menu"}));
}

TEST_F(SceneSwitch, LocalsStartFreshWhenTheSceneIsRebuilt) {
    switch_to(SceneRequest::Menu{});  // built at the end of this frame
    app.update(1.0 / 60.0);
    app.update(1.0 / 60.0);
    switch_to(SceneRequest::Menu{});  // the old lobby still ticks in this frame
    app.update(1.0 / 60.0);
    EXPECT_EQ(built().ticks, (std::vector<int>{1, 2, 3, 1}));
}

struct StartupTrace {
    std::vector<std::string> steps;
};
struct Spawned {};
void pre_spawn(Commands commands, ResMut<StartupTrace> trace) {
    commands.spawn(Spawned{});
    trace->steps.push_back("pre");
}
void startup_count(Query<const Spawned&> spawned, ResMut<StartupTrace> trace) {
    trace->steps.push_back("startup sees " + std::to_string(spawned.count()));
}
void post_startup(ResMut<StartupTrace> trace) { trace->steps.push_back("post"); }
void fixed_tick(ResMut<StartupTrace> trace) { trace->steps.push_back("fixed"); }
void update_tick(ResMut<StartupTrace> trace) { trace->steps.push_back("update"); }
void post_update_tick(ResMut<StartupTrace> trace) { trace->steps.push_back("post update"); }

TEST_F(SceneSwitch, StartupSchedulesRunOnceAtTheSwitchThenTheDriversRunTheScene) {
    app.init_resource<StartupTrace>();
    world().insert_resource(scene::SceneHooks{{}, [](World& w) {
                                                  scene::add_scene_systems(w, scene::PostStartup, sys<post_startup>);
                                                  scene::add_scene_systems(w, scene::Startup, sys<startup_count>);
                                                  scene::add_scene_systems(w, scene::PreStartup, sys<pre_spawn>);
                                                  scene::add_scene_systems(w, scene::PostUpdate, sys<post_update_tick>);
                                                  scene::add_scene_systems(w, scene::Update, sys<update_tick>);
                                                  scene::add_scene_systems(w, scene::FixedUpdate, sys<fixed_tick>);
                                              },
                                              {}});
    switch_to(SceneRequest::Menu{});
    EXPECT_EQ(world().resource<StartupTrace>().steps, (std::vector<std::string>{"pre", "startup sees 1", "post"}));
    world().resource_mut<StartupTrace>().steps.clear();
    app.update(1.0 / 64.0);
    EXPECT_EQ(world().resource<StartupTrace>().steps, (std::vector<std::string>{"fixed", "update", "post update"}));
}

TEST_F(SceneSwitch, SlotStaysUsableAfterAThrowingHook) {
    world().insert_resource(scene::SceneHooks{build_setup, build_lobby, [](World&) { throw std::runtime_error("broken build"); }});
    scene::request_scene(SceneRequest::Game{"arena", std::nullopt, false});
    EXPECT_THROW(app.update(1.0 / 60.0), std::runtime_error);
    switch_to(SceneRequest::Menu{});
    EXPECT_EQ(built().hooks, std::vector<std::string>{"menu"});
    ASSERT_NE(schedule(scene::Update), nullptr);
    EXPECT_EQ(schedule(scene::Update)->instances_of(sys<lobby_tick>), 1u);
}

TEST(SceneRequestDebug, LogForms) {
    const std::pair<SceneRequest, std::string> cases[] = {
        {SceneRequest::Setup{}, "Setup"},
        {SceneRequest::Menu{}, "Menu"},
        {SceneRequest::Game{"arena", "tdm", false}, R"(Game { map: "arena", mode: Some("tdm"), sandbox: false })"},
        {SceneRequest::Game{"a\"b", std::nullopt, true}, R"(Game { map: "a\"b", mode: None, sandbox: true })"},
    };
    for (const auto& [request, form] : cases) EXPECT_EQ(scene::debug(request), form);
}

}  // namespace scene_test
