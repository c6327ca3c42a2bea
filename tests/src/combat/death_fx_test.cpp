// The dead angel: loading, spawning, its clip and its life on the game clock.
#include "combat/death_fx.hpp"
#include "shell/engine.hpp"

#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace death_fx {
namespace {

class AngelApp {
public:
    AngelApp() {
        app_.add_plugin(assets::AssetsPlugin{data_.path(), 1});
        // The asset store for animation graphs is created here, ready for the system that puts a
        // graph handle on the angel's player.
        app_.world().init_resource<assets::Assets<anim::AnimationGraph>>();
        app_.insert_resource(paths::DataDir{data_.path()});
        app_.add_message<SpawnAngel>();
        // Spawning comes first, so a new angel goes through the clip and lifetime systems in the
        // same frame.
        app_.add_systems(app::Update, ecs::chain(ecs::sys<spawn_angels>, ecs::sys<start_angel_animation>, ecs::sys<angel_lifetime>));
    }
    ecs::World& world() { return app_.world(); }
    // Stands in for a loaded file: the handles are empty, and 3 is the clip index that the
    // animation test looks for.
    void with_assets() { app_.insert_resource(AngelAssets{{}, {}, 3}); }
    void send(SpawnAngel request) { world().resource_mut<ecs::Messages<SpawnAngel>>().write(request); }
    void step(double seconds) { app_.update(seconds); }
    std::vector<ecs::Entity> angels() {
        std::vector<ecs::Entity> out;
        for (auto [entity] : world().query<ecs::Entity, ecs::With<Angel>>()) out.push_back(entity);
        return out;
    }
    support::TempFolder& data() { return data_; }
    app::App& app() { return app_; }

private:
    // Declared first so that the folder outlives the app that reads from it.
    support::TempFolder data_;
    app::App app_ = app::App::headless();
};

TEST(Angels, TwoRequestsInOneFrameSpawnTwoWhereAsked) {
    AngelApp app;
    app.with_assets();
    app.send({glm::vec3(1.0f, 2.0f, 3.0f), glm::pi<float>()});
    app.send({glm::vec3(0.0f), 0.0f});
    app.step(0.1);
    const auto angels = app.angels();
    ASSERT_EQ(angels.size(), 2u);
    const auto& pose = app.world().component<ecs::Transform>(angels[0]);
    EXPECT_EQ(pose.translation, glm::vec3(1.0f, 2.0f, 3.0f));
    // A yaw of pi turns the model's forward axis from +Z to -Z.
    const glm::vec3 facing = pose.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(facing.z, -1.0f, 1e-5f);
    EXPECT_EQ(app.world().component<ecs::Name>(angels[0]).value, "angel");
}

TEST(Angels, WithoutTheFileRequestsAreConsumedAndNothingSpawns) {
    AngelApp app;
    app.send({glm::vec3(0.0f), 0.0f});
    app.step(0.1);
    // The assets arrive one frame after the request. If the request had been kept waiting, the
    // angel would appear in the next step.
    app.with_assets();
    app.step(0.1);
    EXPECT_TRUE(app.angels().empty());
}

TEST(Angels, LiveTheirLifeOnTheGameClockAndStopWhilePaused) {
    AngelApp app;
    app.with_assets();
    app.send({glm::vec3(0.0f), 0.0f});
    // A step of zero still runs the systems, so the angel is spawned with an age of exactly 0.
    app.step(0.0);
    for (int i = 0; i < 100; ++i) app.step(0.0);  // paused: the game clock gives no time
    ASSERT_EQ(app.angels().size(), 1u);
    EXPECT_EQ(app.world().component<Angel>(app.angels()[0]).age, 0.0f);
    for (int i = 0; i < 19; ++i) app.step(0.25);
    ASSERT_EQ(app.angels().size(), 1u);  // 4.75 s
    // This brings the age to 4.8 s, so the life ends after 4.75 s and no later than 4.8 s.
    app.step(0.05);
    EXPECT_TRUE(app.angels().empty());
}

TEST(Angels, StartTheirClipOnTheFirstAnimationPlayerOnce) {
    AngelApp app;
    app.with_assets();
    app.send({glm::vec3(0.0f), 0.0f});
    app.step(0.1);
    const auto angel = app.angels()[0];
    app.step(0.1);
    EXPECT_FALSE(app.world().component<Angel>(angel).playing);  // no player yet: tried again next frame
    const auto body = app.world().spawn(ecs::Transform{});
    // The player sits two levels below the angel, so the search has to go through the whole
    // subtree and not just the direct children.
    const auto rig = app.world().spawn(ecs::Transform{}, anim::AnimationPlayer{});
    ecs::set_parent(app.world(), body, angel);
    ecs::set_parent(app.world(), rig, body);
    app.step(0.1);
    EXPECT_TRUE(app.world().component<Angel>(angel).playing);
    EXPECT_NE(app.world().component<anim::AnimationPlayer>(rig).animation(3), nullptr);
    EXPECT_TRUE(app.world().has<anim::AnimationGraphHandle>(rig));
}

TEST(Angels, TraceTheBodyAtTwoSeconds) {
    support::LogCapture log(spdlog::level::debug);
    AngelApp app;
    app.with_assets();
    app.send({glm::vec3(1.0f, 0.0f, 0.0f), 0.0f});
    app.step(0.0);
    // The body is found by its name among the angel's descendants. Its local (0, 1, 0) on an angel
    // at (1, 0, 0) gives the traced world position (1, 1, 0).
    const auto body = app.world().spawn(ecs::Name{std::string(BODY_NODE)}, ecs::Transform{glm::vec3(0.0f, 1.0f, 0.0f)});
    ecs::set_parent(app.world(), body, app.angels()[0]);
    // Eight steps of 0.25 s reach 2 s exactly. Comparing the complete list of lines also shows
    // that nothing was traced in the earlier frames.
    for (int i = 0; i < 8; ++i) app.step(0.25);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"debug angel at [1.0, 0.0, 0.0]: body Some([1.0, 1.0, 0.0]) after 2 s (playing false)"});
}

// A missing file leaves the AngelAssets resource out altogether, and its absence is what makes the
// spawning system drop requests.
TEST(LoadAngel, WarnsOnceWhenTheFileIsMissing) {
    support::LogCapture log;
    AngelApp app;
    app.app().add_systems(app::Startup, ecs::sys<load_angel>);
    app.step(0.0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"warning no characters/dead_angel/angel.gltf (run export_death.py): no angels"});
    EXPECT_FALSE(app.world().contains_resource<AngelAssets>());
}

}  // namespace
}  // namespace death_fx
