// The effects of the demo export tree, loaded as a match loads them: the dead angel rises and
// plays its clip, and the weapons' particle nodes become flash drivers and emitters.
#include <gtest/gtest.h>

#include "combat/death_fx.hpp"
#include "combat/particles.hpp"
#include "combat/particles_options.hpp"
#include "shell/engine.hpp"
#include "support/demo_text.hpp"
#include "support/log_capture.hpp"

namespace {

// Length in seconds of one simulated frame at 60 per second, used where a test just needs time to
// move on.
constexpr double FRAME = 1.0 / 60.0;

// A headless app that reads the demo export directory through the real asset and glTF plugins.
// Each test adds the messages and systems it needs on top, so nothing from combat runs unless the
// test asks for it.
class DemoApp {
public:
    DemoApp() {
        app_.add_plugin(assets::AssetsPlugin{support::DEMO_EXPORT, 2});
        app_.add_plugin(gltf::gltf_plugin);
        app_.insert_resource(particles::ParticleOptions{});
        app_.insert_resource(paths::DataDir{support::DEMO_EXPORT});
    }
    app::App& app() { return app_; }
    ecs::World& world() { return app_.world(); }
    // Frames until the root's scene is in, and one more.
    bool settle(ecs::Entity root) {
        // Loading happens outside the frame loop, so each round runs a frame to ask for assets or
        // take them in, then blocks until the server has no work left. That makes the wait depend
        // on frames and not on disk speed. The limit of 300 frames turns a scene that does not
        // arrive into a false result and not a hang.
        for (int frame = 0; frame < 300 && !world().has<gltf::SceneSpawned>(root); ++frame) {
            app_.update(FRAME);
            world().resource<assets::AssetServer>().wait_idle();
        }
        // The extra frame lets systems that look for a finished scene see it before the caller
        // checks their work.
        app_.update(FRAME);
        return world().has<gltf::SceneSpawned>(root);
    }

private:
    app::App app_ = app::App::headless();
};

TEST(DemoAngel, RisesPlaysItsClipAndReportsItsBody) {
    // The line looked for below is logged at debug level, so the capture has to be opened that far
    // down.
    support::LogCapture log(spdlog::level::debug);
    DemoApp demo;
    demo.app().add_message<death_fx::SpawnAngel>();
    demo.app().add_systems(app::Startup, ecs::sys<death_fx::load_angel>);
    // The chain fixes the order within a frame: spawn, then start the clip, then count the
    // lifetime.
    demo.app().add_systems(app::Update, ecs::chain(ecs::sys<death_fx::spawn_angels>, ecs::sys<death_fx::start_angel_animation>,
                                                   ecs::sys<death_fx::angel_lifetime>));
    // The first update runs Startup, and with it load_angel. The assets must exist before a
    // SpawnAngel message is handled.
    demo.app().update(0.0);
    ASSERT_TRUE(demo.world().contains_resource<death_fx::AngelAssets>());
    demo.world().resource_mut<ecs::Messages<death_fx::SpawnAngel>>().write({glm::vec3(2.0f, 0.0f, -1.0f), 0.0f});
    demo.app().update(0.0);
    ecs::Entity angel;
    for (auto [entity] : demo.world().query<ecs::Entity, ecs::With<death_fx::Angel>>()) angel = entity;
    ASSERT_TRUE(demo.settle(angel));
    // These frames last zero seconds, so waiting for the clip to start uses up none of the angel's
    // lifetime.
    for (int frame = 0; frame < 10 && !demo.world().component<death_fx::Angel>(angel).playing; ++frame) demo.app().update(0.0);
    EXPECT_TRUE(demo.world().component<death_fx::Angel>(angel).playing);
    // Nine quarter seconds make 2.25 s, which carries the angel past the 2 s mark where its body
    // is reported.
    for (int frame = 0; frame < 9; ++frame) demo.app().update(0.25);
    bool traced = false;
    // Only the start and the end of the line are compared. The body's x must be the angel's own
    // 2.0, while its height and depth depend on the pose and are left open.
    for (const std::string& line : log.lines())
        traced |= line.starts_with("debug angel at [2.0, 0.0, -1.0]: body Some([2.0, ") && line.ends_with("after 2 s (playing true)");
    EXPECT_TRUE(traced) << log.text();
    // Another 3 s brings the total to at least 5.25 s, by which time angel_lifetime has removed
    // the entity.
    for (int frame = 0; frame < 12; ++frame) demo.app().update(0.25);
    EXPECT_FALSE(demo.world().alive(angel));
}

// The shotgun's two muzzle-flash drivers, one sprite emitter below each; the pistol's emitter.
TEST(DemoWeapons, GiveTheirParticleNodesDriversAndEmitters) {
    DemoApp demo;
    demo.app().add_message<particles::Burst>();
    // A burst has to pass through the whole chain in a single frame, because the test runs one
    // update after sending it and then counts the particles.
    demo.app().add_systems(app::Update, ecs::chain(ecs::sys<particles::attach_particle_emitters>, ecs::sys<particles::burst_emitters>,
                                                   ecs::sys<particles::expire_emitters>, ecs::sys<particles::emit_particles>,
                                                   ecs::sys<particles::update_particles>));
    demo.world().spawn(camera::PlayerCamera{}, ecs::Transform{});
    const auto& server = demo.world().resource<assets::AssetServer>();
    // Barrel{1} selects the second of the shotgun's two flash drivers, counting from zero. The
    // pistol below has no Barrel at all.
    const auto shotgun = demo.world().spawn(particles::AssetDir{"weapons/Weapon2"}, particles::Barrel{1}, ecs::Transform{},
                                            gltf::SceneRoot{server.load<gltf::Gltf>("weapons/Weapon2/weapon.gltf"), 0});
    const auto pistol = demo.world().spawn(particles::AssetDir{"weapons/Weapon1"}, ecs::Transform{},
                                           gltf::SceneRoot{server.load<gltf::Gltf>("weapons/Weapon1/weapon.gltf"), 0});
    // Both scenes load during the first call, so the second one may need no more than its closing
    // frame.
    ASSERT_TRUE(demo.settle(shotgun));
    ASSERT_TRUE(demo.settle(pistol));
    // The breadth-first walk gives the drivers a repeatable order, which the checks on drivers[0]
    // and drivers[1] rely on.
    const auto below_shotgun = ecs::descendants_bfs(demo.world(), shotgun);
    std::vector<ecs::Entity> drivers;
    for (const ecs::Entity entity : below_shotgun)
        if (demo.world().has<particles::FlashFire>(entity)) drivers.push_back(entity);
    ASSERT_EQ(drivers.size(), 2u);
    std::size_t emitters = 0;
    for (auto [emitter] : demo.world().query<const particles::ParticleEmitter&>()) {
        ++emitters;
        EXPECT_TRUE(emitter.texture);
        EXPECT_FALSE(emitter.age);  // weapons wait for a burst
    }
    // Two emitters come from the shotgun and one from the pistol. The count also proves that the
    // loop above did not pass by finding nothing.
    EXPECT_EQ(emitters, 3u);

    demo.world().resource_mut<ecs::Messages<particles::Burst>>().write({shotgun});
    demo.world().resource_mut<ecs::Messages<particles::Burst>>().write({pistol});
    demo.app().update(FRAME);
    // The shotgun's burst lights the driver its Barrel names and leaves the other at zero. The
    // sprite emitters do not follow that choice: both of the shotgun's emit, which is why three
    // particles are counted.
    EXPECT_EQ(demo.world().component<particles::FlashFire>(drivers[0]).remaining, 0.0f);
    EXPECT_GT(demo.world().component<particles::FlashFire>(drivers[1]).remaining, 0.0f);
    EXPECT_EQ(demo.world().query<const particles::Particle&>().count(), 3u);  // a sprite from each barrel and the pistol's
}

}  // namespace
