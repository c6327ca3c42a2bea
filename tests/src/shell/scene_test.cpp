/*
 * Runs scene switches in a headless app and checks what is torn down, what survives and what is
 * built. A request goes into a single slot; the next app.update still runs the old scene for that
 * frame and then applies the request. The switch removes the old scene's entities, systems,
 * messages and resources, sets options, map and window, calls the build hook of the requested
 * scene and runs its startup schedules. The fixture supplies recording hooks, and many tests
 * replace them with hooks of their own.
 */
#include "shell/engine.hpp"
#include "shell/scene.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "engine/window/window.hpp"
#include "frontend/menu_options.hpp"
#include "shell/launch_options.hpp"
#include "shell/scene_state.hpp"
#include "shell/screenshot.hpp"
#include "support/env_guard.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"
#include "support/working_dir.hpp"

namespace scene_test {

using namespace quill::ecs;
using app::App;
using core::env;
using scene::SceneRequest;

// Inserted as a plain resource, so it survives switches and can record across several scenes.
struct Built {
    std::vector<std::string> hooks;
    std::vector<int> ticks;
};

// Stands in for the window module, recording what the switch asks of the window.
struct RecordingWindow : app::WindowFacade {
    std::vector<std::string> titles;
    // Both flags start as the opposite of what a switch must set, so a switch that leaves the
    // cursor alone is noticed.
    bool cursor_visible = false;
    bool cursor_grabbed = true;
    void set_title(std::string_view title) override { titles.emplace_back(title); }
    void set_cursor_visible(bool visible) override { cursor_visible = visible; }
    void set_cursor_grabbed(bool grabbed) override { cursor_grabbed = grabbed; }
};

// Records its own Local counter and not a shared one: a rebuilt system shows up as a value that
// starts at 1 again.
void lobby_tick(ResMut<Built> built, Local<int> frames) { built->ticks.push_back(++*frames); }
// The systems with empty bodies serve only as identities that sys and instances_of can count in a
// schedule.
void lobby_layout(Res<Built>) {}
void lobby_start(Commands) {}
void match_move(Res<Built>) {}
void match_start(Res<Built>) {}

void build_lobby(World& world) {
    world.resource_mut<Built>().hooks.push_back("menu");
    scene::add_scene_systems(world, scene::Update, chain(sys<lobby_layout>, sys<lobby_tick>));
    scene::add_scene_systems(world, scene::Startup, sys<lobby_start>);
}

// The match also uses lobby_layout, so a lobby built after it would hold that system twice if the
// old schedules were not cleared.
void build_match(World& world) {
    world.resource_mut<Built>().hooks.push_back("game");
    scene::add_scene_systems(world, scene::FixedUpdate, sys<match_move>);
    scene::add_scene_systems(scene::add_scene_systems(world, scene::Startup, sys<match_start>), scene::Update,
                             sys<lobby_layout>);
}

void build_setup(World& world) { world.resource_mut<Built>().hooks.push_back("setup"); }

class SceneSwitch : public ::testing::Test {
protected:
    // The request slot lives outside the App, so a request left by an earlier test would otherwise
    // be applied in this test's first frame.
    SceneSwitch() : app(App::headless()) {
        (void)scene::take_scene_request();
        app.insert_resource(scene::CurrentMap{})
            .insert_resource(launch::LaunchOptions{})
            .insert_resource(scene::SceneHooks{build_setup, build_lobby, build_match})
            .init_resource<Built>()
            .add_plugin(window::InputPlugin{})  // for the screenshot group every scene gets
            .add_plugin(scene::ScenesPlugin{});
    }
    // One update is enough to apply the request, but the scene that was active before runs in that
    // frame too. Tests that count frames have to include it.
    void switch_to(SceneRequest request) {
        scene::request_scene(std::move(request));
        app.update(1.0 / 60.0);
    }
    World& world() { return app.world(); }
    const Built& built() { return world().resource<Built>(); }
    // Gives nullptr when the current scene has no schedule under that label.
    Schedule* schedule(const ScheduleLabel& label) { return world().resource_mut<ScheduleStore>().get(label); }

    // Switches write both variables. The guards stand before app, so the variables are unset when
    // it is constructed and the guards outlive it.
    support::EnvGuard mode{"TRWK_MODE", std::nullopt};
    support::EnvGuard nobots{"TRWK_NOBOTS", std::nullopt};
    App app;
};

// Only the later request is applied: the menu hook is never called. The second update has nothing
// to apply, which shows that the slot was emptied.
TEST_F(SceneSwitch, TheLastRequestOfAFrameWins) {
    scene::request_scene(SceneRequest::Menu{});
    scene::request_scene(SceneRequest::Game{"arena", std::nullopt, false});
    app.update(1.0 / 60.0);
    EXPECT_EQ(built().hooks, std::vector<std::string>{"game"});
    EXPECT_EQ(world().resource<scene::CurrentMap>().name, "arena");
    app.update(1.0 / 60.0);
    EXPECT_EQ(built().hooks, std::vector<std::string>{"game"});
}

// Entities spawned before the first switch belong to no scene, and they stay alive through later
// switches as well. Those spawned once a scene is active go with it, children together with their
// root.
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
    // A frame without a request must not log anything, so the list below still has two lines.
    app.update(1.0 / 60.0);
    switch_to(SceneRequest::Setup{});
    EXPECT_EQ(log.lines(), (std::vector<std::string>{R"(info scene: Game { map: "arena", mode: Some("tdm"), sandbox: true })",
                                                     "info scene: Setup"}));
}

// These are spawned while the menu is active, so without the EngineOwned mark they would be
// removed like other roots of that scene. The second switch checks that surviving once does not
// use up the protection.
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

// mode, nobots, map and title are the values expected after the switch. An empty nobots also means
// that the flag in LaunchOptions must be false.
struct VariantCase {
    const char* label;
    SceneRequest request;
    std::optional<std::string> mode, nobots;
    std::string map, title;
    std::string hook;
};

TEST_F(SceneSwitch, EnvironmentOptionsMapAndTitlePerVariant) {
    // A Game request replaces both options: its mode is written or cleared, and nobots is "1" only
    // for a sandbox. Menu clears both, while Setup leaves the old values standing. Menu and Setup
    // do not touch the current map, so it stays "before".
    const VariantCase cases[] = {
        {"game with mode", SceneRequest::Game{"arena", "tdm", false}, "tdm", std::nullopt, "arena",
         "Tarnwick (Quill) - arena", "game"},
        {"sandbox game", SceneRequest::Game{"dunes", std::nullopt, true}, std::nullopt, "1", "dunes",
         "Tarnwick (Quill) - dunes", "game"},
        {"menu", SceneRequest::Menu{}, std::nullopt, std::nullopt, "before", "Tarnwick (Quill)", "menu"},
        {"setup", SceneRequest::Setup{}, "old", "1", "before", "Tarnwick (Quill) - import", "setup"},
    };
    auto window = std::make_shared<RecordingWindow>();
    // The resource shares ownership with the local pointer, so the test can read what the switch
    // did to the window.
    app.insert_resource(app::Windows{{window}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each round starts from values that differ from the cleared state, so replaced, cleared
        // and untouched options can be told apart. The environment and the LaunchOptions resource
        // are set alike because the switch must keep them in step.
        mode.set("old");
        nobots.set("1");
        launch::LaunchOptions options;
        options.mode = "old";
        options.nobots = true;
        world().insert_resource(options);
        world().insert_resource(scene::CurrentMap{"before"});
        window->cursor_visible = false;
        window->cursor_grabbed = true;
        world().resource_mut<Built>().hooks.clear();

        switch_to(c.request);
        EXPECT_EQ(env().text("TRWK_MODE"), c.mode);
        EXPECT_EQ(env().text("TRWK_NOBOTS"), c.nobots);
        EXPECT_EQ(world().resource<launch::LaunchOptions>().mode, c.mode);
        EXPECT_EQ(world().resource<launch::LaunchOptions>().nobots, c.nobots.has_value());
        EXPECT_EQ(world().resource<scene::CurrentMap>().name, c.map);
        // Titles pile up over the rounds, so the last one counts. The check comes first because
        // back() on an empty vector is undefined.
        ASSERT_FALSE(window->titles.empty());
        EXPECT_EQ(window->titles.back(), c.title);
        EXPECT_TRUE(window->cursor_visible);
        EXPECT_FALSE(window->cursor_grabbed);
        EXPECT_EQ(built().hooks, std::vector<std::string>{c.hook});
    }
}

// The title is set only when there is a single window; with two, neither is chosen.
TEST_F(SceneSwitch, TwoWindowsGetNoTitle) {
    auto first = std::make_shared<RecordingWindow>();
    auto second = std::make_shared<RecordingWindow>();
    app.insert_resource(app::Windows{{first, second}});
    switch_to(SceneRequest::Menu{});
    EXPECT_TRUE(first->titles.empty());
    EXPECT_TRUE(second->titles.empty());
}

// The clock belongs to the app and not to a scene, so without this a pause would carry over and
// the next scene would start frozen.
TEST_F(SceneSwitch, SwitchUnpausesTheGameClock) {
    switch_to(SceneRequest::Menu{});
    world().resource_mut<app::GameTime>().paused = true;
    switch_to(SceneRequest::Menu{});
    EXPECT_FALSE(world().resource<app::GameTime>().paused);
}

TEST_F(SceneSwitch, LobbyMatchLobbyLeavesOneInstanceOfEachSystem) {
    switch_to(SceneRequest::Menu{});
    switch_to(SceneRequest::Game{"arena", std::nullopt, false});
    // Shows that the match's schedule really existed, so that its absence after the return to the
    // lobby means something.
    EXPECT_EQ(schedule(scene::FixedUpdate)->instances_of(sys<match_move>), 1u);
    switch_to(SceneRequest::Menu{});

    ASSERT_NE(schedule(scene::Update), nullptr);
    EXPECT_EQ(schedule(scene::Update)->system_count(), 4u);  // the lobby's two and the screenshot group
    EXPECT_EQ(schedule(scene::Update)->instances_of(sys<lobby_layout>), 1u);
    EXPECT_EQ(schedule(scene::Update)->instances_of(sys<lobby_tick>), 1u);
    // Startup systems stay in the store after they have run, so they can be counted here.
    ASSERT_NE(schedule(scene::Startup), nullptr);
    EXPECT_EQ(schedule(scene::Startup)->system_count(), 1u);
    EXPECT_EQ(schedule(scene::Startup)->instances_of(sys<lobby_start>), 1u);
    // The lobby adds nothing to FixedUpdate, so the whole schedule is gone, not merely emptied.
    EXPECT_EQ(schedule(scene::FixedUpdate), nullptr);
    EXPECT_EQ(built().hooks, (std::vector<std::string>{"menu", "game", "menu"}));
}

TEST_F(SceneSwitch, LocalsStartFreshWhenTheSceneIsRebuilt) {
    switch_to(SceneRequest::Menu{});  // built at the end of this frame
    app.update(1.0 / 60.0);
    app.update(1.0 / 60.0);
    switch_to(SceneRequest::Menu{});  // the old lobby still ticks in this frame
    app.update(1.0 / 60.0);
    // The first switch frame has no lobby yet and records nothing. Two plain frames give 1 and 2,
    // the second switch frame gives 3 from the old lobby, and the rebuilt one begins at 1.
    EXPECT_EQ(built().ticks, (std::vector<int>{1, 2, 3, 1}));
}

struct StartupTrace {
    std::vector<std::string> steps;
};
struct Spawned {};
// A spawn through Commands is deferred. startup_count can see the entity only if the commands are
// applied between PreStartup and Startup.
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
    // The schedules are filled in an order unlike the one they run in, so the recorded steps come
    // from the labels and not from the order of registration.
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
    // The build happens at the end of the frame, so this update runs the three startup schedules
    // and none of the regular ones.
    EXPECT_EQ(world().resource<StartupTrace>().steps, (std::vector<std::string>{"pre", "startup sees 1", "post"}));
    world().resource_mut<StartupTrace>().steps.clear();
    app.update(1.0 / 64.0);
    // One frame gives one fixed tick, then Update, then PostUpdate. The startup steps do not occur
    // again.
    EXPECT_EQ(world().resource<StartupTrace>().steps, (std::vector<std::string>{"fixed", "update", "post update"}));
}

// The exception leaves app.update and reaches the caller. The failed request must not stay in the
// slot or block later ones: the next switch builds a complete lobby. The throwing hook records
// nothing, so only "menu" is listed.
TEST_F(SceneSwitch, SlotStaysUsableAfterAThrowingHook) {
    world().insert_resource(scene::SceneHooks{build_setup, build_lobby, [](World&) { throw std::runtime_error("broken build"); }});
    scene::request_scene(SceneRequest::Game{"arena", std::nullopt, false});
    EXPECT_THROW(app.update(1.0 / 60.0), std::runtime_error);
    switch_to(SceneRequest::Menu{});
    EXPECT_EQ(built().hooks, std::vector<std::string>{"menu"});
    ASSERT_NE(schedule(scene::Update), nullptr);
    EXPECT_EQ(schedule(scene::Update)->instances_of(sys<lobby_tick>), 1u);
}

// from names the sender, so that a leftover lobby message can be told from the match's own.
struct Click {
    int from = 0;
};
struct Heard {
    std::vector<int> clicks;
};
constexpr int LOBBY = 1;
constexpr int MATCH_START = 2;
// The lobby writes from Update as well as from FixedUpdate, so messages from both kinds of
// schedule are pending when the switch happens.
void lobby_clicks(MessageWriter<Click> clicks) { clicks.write(Click{LOBBY}); }
void fixed_lobby_clicks(MessageWriter<Click> clicks) { clicks.write(Click{LOBBY}); }
void match_start_click(MessageWriter<Click> clicks) { clicks.write(Click{MATCH_START}); }
void match_hears(MessageReader<Click> clicks, ResMut<Heard> heard) {
    for (const Click& click : clicks.read()) heard->clicks.push_back(click.from);
}

TEST_F(SceneSwitch, AMessageOfTheSwitchFrameNeverReachesTheNextScene) {
    // Messages registered this way are tied to the scene: what is still unread at a switch is
    // dropped before the next scene starts.
    scene::add_scene_messages<Click>(app);
    app.init_resource<Heard>();
    world().insert_resource(scene::SceneHooks{{},
                                              [](World& w) {
                                                  scene::add_scene_systems(w, scene::Update, sys<lobby_clicks>);
                                                  scene::add_scene_systems(w, scene::FixedUpdate, sys<fixed_lobby_clicks>);
                                              },
                                              [](World& w) {
                                                  // Sent during the switch itself, after the old
                                                  // messages were dropped. It must survive, so
                                                  // clearing cannot wait until the startup schedules
                                                  // have run.
                                                  scene::add_scene_systems(w, scene::Startup, sys<match_start_click>);
                                                  scene::add_scene_systems(w, scene::Update, sys<match_hears>);
                                              }});
    switch_to(SceneRequest::Menu{});
    app.update(1.0 / 64.0);                                     // the lobby clicks
    switch_to(SceneRequest::Game{"arena", std::nullopt, false});  // and clicks again in the switch frame
    app.update(1.0 / 64.0);
    // A second frame gives a late message the chance to arrive, and shows that the match's own
    // click is not read twice.
    app.update(1.0 / 64.0);
    // Only what the match sent itself, at its start.
    EXPECT_EQ(world().resource<Heard>().clicks, std::vector<int>{MATCH_START});
}

struct MatchScore {
    int value = 0;
};
struct Loaded {
    std::string name;
};
struct Kept {
    int value = 0;
};
// Inserts through Commands, so the resource appears only once the commands are applied. It must be
// removed at the next switch just like one inserted directly into the world.
void load_at_start(Commands commands) { scene::insert_scene_resource(commands, Loaded{"arena"}); }

TEST_F(SceneSwitch, SceneResourcesGoAtTheNextSwitchAndOthersStay) {
    // The menu hook is empty, and the switch to Menu below must cope with that: the teardown still
    // has to take place.
    world().insert_resource(scene::SceneHooks{{},
                                              {},
                                              [](World& w) {
                                                  scene::insert_scene_resource(w, MatchScore{5});
                                                  scene::add_scene_systems(w, scene::Startup, sys<load_at_start>);
                                              }});
    // Inserted by the ordinary call and not as a scene resource, so no switch may remove it.
    world().insert_resource(Kept{3});
    switch_to(SceneRequest::Game{"arena", std::nullopt, false});
    ASSERT_TRUE(world().contains_resource<MatchScore>());
    EXPECT_EQ(world().resource<MatchScore>().value, 5);
    ASSERT_TRUE(world().contains_resource<Loaded>());
    EXPECT_EQ(world().resource<Loaded>().name, "arena");

    switch_to(SceneRequest::Menu{});
    EXPECT_FALSE(world().contains_resource<MatchScore>());
    EXPECT_FALSE(world().contains_resource<Loaded>());
    ASSERT_TRUE(world().contains_resource<Kept>());
    EXPECT_EQ(world().resource<Kept>().value, 3);
    // The switch to Menu does not clear the map name; it still names the last match.
    EXPECT_EQ(world().resource<scene::CurrentMap>().name, "arena");
    EXPECT_TRUE(world().contains_resource<scene::SceneHooks>());
}

// Needs no app, only a World. The reset replaces the 9 with a default value, and the insert then
// overwrites that with 4. Although the first value was inserted the ordinary way, drop_scene_state
// removes the resource, as it has since been registered as belonging to the scene.
TEST(SceneResource, ResetDropsAnEarlierValue) {
    World world;
    world.insert_resource(MatchScore{9});
    EXPECT_EQ(scene::reset_scene_resource<MatchScore>(world).value, 0);
    scene::insert_scene_resource(world, MatchScore{4});
    scene::drop_scene_state(world);
    EXPECT_FALSE(world.contains_resource<MatchScore>());
}

TEST_F(SceneSwitch, EveryBuildGetsOneFreshScreenshotGroup) {
    support::TempFolder dir;
    support::WorkingDirGuard cwd(dir.path());
    // With the variable unset only key presses take pictures, so the number of shots is
    // predictable.
    support::EnvGuard autoshot("TRWK_AUTOSHOT", std::nullopt);
    // Press and release go into the same frame, so the key is up again before the next call and a
    // second call counts as a new press.
    auto press_f12 = [&] {
        world().resource_mut<window::PendingInput>().events = {
            window::KeyEvent{window::KeyCode::F12, true},
            window::KeyEvent{window::KeyCode::F12, false}};
        app.update(1.0 / 60.0);
    };
    support::LogCapture log;
    // Menu occurs twice, so a group left over from its first build would show up as a second
    // instance or as a doubled shot.
    for (SceneRequest request : {SceneRequest{SceneRequest::Setup{}}, SceneRequest{SceneRequest::Menu{}},
                                 SceneRequest{SceneRequest::Game{"arena", std::nullopt, false}}, SceneRequest{SceneRequest::Menu{}}}) {
        SCOPED_TRACE(scene::debug(request));
        switch_to(request);
        EXPECT_EQ(schedule(scene::Update)->instances_of(sys<screenshot::save_screenshot_on_key>), 1u);
        EXPECT_EQ(schedule(scene::Update)->instances_of(sys<screenshot::auto_screenshot>), 1u);
        press_f12();
        press_f12();
    }
    std::vector<std::string> saved;
    // The switches also log their "info scene:" lines, so only the lines about saving are kept.
    for (const auto& line : log.lines())
        if (line.starts_with("info saving ")) saved.push_back(line);
    // One shot per press, and each scene counts from 0 again (headless, no file is written).
    std::vector<std::string> expected;
    // Four scenes with two presses each give eight lines. The shot number is a local of the
    // system, so a group that survived a switch would go on with shot-2.
    for (int scene = 0; scene < 4; ++scene)
        for (const char* shot : {"info saving screenshots/shot-0.png", "info saving screenshots/shot-1.png"}) expected.push_back(shot);
    EXPECT_EQ(saved, expected);
}

// Variants without data print just their name. Text is quoted and inner quotes are escaped, as the
// map a"b shows, and an absent mode prints as None.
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
