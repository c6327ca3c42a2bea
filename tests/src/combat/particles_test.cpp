// Emitters and particles on a headless app: map emitters that start on their own, bursts, the
// emission rules, the particle cap, barrels, flash drivers and the hold for screenshots.
#include "combat/particles.hpp"
#include "shell/engine.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "combat/particles_options.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace particles {
namespace {

// Drives the particle systems frame by frame on an app without a window, and calls the emission
// arithmetic directly where exact counts matter. A typical test builds a root with an asset
// folder, hangs nodes with JSON extras under it, steps once so that they become emitters, writes a
// burst and steps again before looking at the particles. That first step matters, since a node has
// no emitter until it has run. The later tests put flash drivers between the burst and the
// emitters.
constexpr double FRAME = 1.0 / 60.0;

// Emitter extras with the required keys, a life of `life` s and the extra keys.
std::string emitter(std::string_view extra, float life = 1.0f) {
    // Doubled braces print as single ones, which leaves two places to fill: the life and the extra
    // keys. The extra text follows the last required key directly, so it has to begin with a comma
    // or be left blank.
    return fmt::format(R"({{"particle_texture": "smoke.png", "particle": {{"life": {}, "size": 0.5, "color": [1, 0.5, 0.25, 1], )"
                       R"("tiles": [2, 2], "row": 0, "single_row": false{}}}}})",
                       life, extra);
}

// Holds the app and the folder its asset plugin reads from. The folder is declared first, so it
// exists before the app uses it and is removed only after the app is gone.
class ParticleApp {
public:
    explicit ParticleApp(ParticleOptions options = {}) {
        app_.add_plugin(assets::AssetsPlugin{data_.path(), 1});
        app_.insert_resource(std::move(options));
        // Registers the message before anything can write it, as burst() fetches its queue as a
        // resource.
        app_.add_message<Burst>();
        // The chain fixes the order. A burst has to be handled before particles are emitted,
        // because the tests expect them in the very step that carries the burst.
        app_.add_systems(app::Update, ecs::chain(ecs::sys<attach_particle_emitters>, ecs::sys<burst_emitters>, ecs::sys<expire_emitters>,
                                                 ecs::sys<emit_particles>, ecs::sys<update_particles>));
        // Particles do not age without a camera, so the tests about lifetimes depend on this one.
        world().spawn(camera::PlayerCamera{}, ecs::Transform{glm::vec3(0.0f, 0.0f, 5.0f)});
    }

    ecs::World& world() { return app_.world(); }
    // A scene root with an asset folder.
    ecs::Entity root(std::string folder) { return world().spawn(ecs::Transform{}, AssetDir{std::move(folder)}); }
    // Spawns a child as the scene loader would leave it, with a name and raw extras. The name
    // matters only to flash drivers, which look up their target by it.
    ecs::Entity node(ecs::Entity parent, std::string extras, std::string name = "node") {
        const auto entity = world().spawn(ecs::Name{std::move(name)}, ecs::Transform{}, gltf::GltfExtras{std::move(extras)});
        ecs::set_parent(world(), entity, parent);
        return entity;
    }
    // Only queues the burst; nothing happens until the next step.
    void burst(ecs::Entity target) { world().resource_mut<ecs::Messages<Burst>>().write(Burst{target}); }
    void step(double seconds = FRAME) { app_.update(seconds); }
    std::size_t count() { return world().query<const Particle&>().count(); }
    std::size_t materials() { return world().resource<assets::Assets<assets::Material>>().size(); }
    const ParticleEmitter& emitter_of(ecs::Entity entity) { return world().component<ParticleEmitter>(entity); }

private:
    support::TempFolder data_;
    app::App app_ = app::App::headless();
};

// Three equal looping emitters differ only in their root. The one under maps/ starts by itself,
// the one under weapons/ is attached but waits for a burst, and the one whose root has no asset
// folder never becomes an emitter.
TEST(MapEmitters, StartOnTheirOwnOnlyOnMaps) {
    ParticleApp app;
    const std::string looping = emitter(R"(, "v": 2, "play_on_awake": true, "looping": true, "rate": 60, "duration": 0.5)");
    const auto on_map = app.node(app.root("maps/arena"), looping);
    const auto on_weapon = app.node(app.root("weapons/Weapon3"), looping);
    const auto orphan = app.node(app.world().spawn(ecs::Transform{}), looping);
    app.step();
    EXPECT_TRUE(app.emitter_of(on_map).age);
    EXPECT_TRUE(app.emitter_of(on_map).loop_on);
    EXPECT_FALSE(app.emitter_of(on_weapon).age);
    EXPECT_FALSE(app.world().has<ParticleEmitter>(orphan));
    // 120 frames are 2 s, four cycles of 0.5 s, so an emitter that stopped after its first cycle
    // would be caught here.
    for (int i = 0; i < 120; ++i) app.step();
    EXPECT_TRUE(app.emitter_of(on_map).age);  // keeps cycling
    EXPECT_GT(app.count(), 0u);
}

// Seeds form a chain from 0 in the order the nodes were spawned. The lowest bit is set only on the
// emitter's copy; the chain goes on from the unchanged value, so setting the bit earlier would
// alter the second seed.
TEST(Emitters, SeedsAreOddAndDiffer) {
    ParticleApp app;
    const auto root = app.root("weapons/w");
    const auto first = app.node(root, emitter(""));
    const auto second = app.node(root, emitter(""));
    app.step();
    EXPECT_EQ(app.emitter_of(first).rng, next_seed(0) | 1u);
    EXPECT_EQ(app.emitter_of(second).rng, next_seed(next_seed(0)) | 1u);
}

TEST(Emitters, AnOldStyleEmitterGivesOneFadingParticlePerBurst) {
    ParticleApp app;
    const auto root = app.root("weapons/w");
    // Without "v" the version is 0, and such an emitter ignores both the rate of 100 and the burst
    // of five: each burst message gives one particle.
    app.node(root, emitter(R"(, "rate": 100, "bursts": [[0, 5, 5]])"));
    app.step();
    app.burst(root);
    app.step();
    EXPECT_EQ(app.count(), 1u);
    for (int i = 0; i < 10; ++i) app.step();
    EXPECT_EQ(app.count(), 1u);
    app.burst(root);
    app.step();
    EXPECT_EQ(app.count(), 2u);
    // Half way through its life the first one's alpha has fallen by half.
    app.step(0.25);
    app.step(0.25);
    for (auto [particle] : app.world().query<const Particle&>()) {
        const auto* material = app.world().resource<assets::Assets<assets::Material>>().get(particle.material);
        ASSERT_NE(material, nullptr);
        // Measured against each particle's own age, since the two were born eleven frames apart.
        // One aged 0.5 s of its 1 s life has an alpha of 0.5.
        EXPECT_NEAR(material->base_color.a, 1.0f - particle.age / particle.life, 1e-5f);
    }
}

struct TimingCase {
    std::string_view name;
    std::vector<float> frames;
    std::vector<std::uint32_t> counts;
};

// The burst is due at 0, 0.1 and 0.2 s. With frames of 0.05 s these fall in the first, second and
// fourth, as a time on a frame's end belongs to that frame. A first frame of 0.25 s covers all
// three, yet fires once, and the others are not made up later.
const TimingCase timing_cases[] = {
    {"ShortFramesFireEachTime", {0.05f, 0.05f, 0.05f, 0.05f, 0.05f}, {1, 1, 0, 1, 0}},
    {"ALongFirstFrameFiresOnce", {0.25f, 0.05f, 0.05f}, {1, 0, 0}},
};

class BurstTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(BurstTiming, FiresWhatFallsWithinEachFrame) {
    ParticleEmitter emitter;
    // Bursts and rates count only from this version on; version 0 would give a single particle.
    emitter.settings.v = 2;
    emitter.settings.duration = 1.0f;
    emitter.settings.bursts = std::vector<BurstDef>{{0.0f, 1.0f, 1.0f, 3, 0.1f}};
    restart(emitter, false);
    std::vector<std::uint32_t> counts;
    for (const float dt : GetParam().frames) counts.push_back(emission_count(emitter, dt));
    EXPECT_EQ(counts, GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(Bursts, BurstTiming, ::testing::ValuesIn(timing_cases), support::CaseName{});

TEST(Emission, ZeroCyclesCountAsOneAndATinyIntervalAsAHundredth) {
    ParticleEmitter emitter;
    emitter.settings.v = 2;
    emitter.settings.duration = 1.0f;
    // Both bursts are due at once and give 2 + 1 = 3 particles. Zero cycles still fire once, and
    // an interval of zero is raised to 0.01 s, so the second burst can't repeat endlessly within
    // one instant.
    emitter.settings.bursts = std::vector<BurstDef>{{0.0f, 2.0f, 2.0f, 0, 0.0f}, {0.0f, 1.0f, 1.0f, 2, 0.0f}};
    restart(emitter, false);
    EXPECT_EQ(emission_count(emitter, 0.005f), 3u);
    EXPECT_EQ(emission_count(emitter, 0.01f), 1u);  // the second burst again at 0.01 s
    EXPECT_EQ(emission_count(emitter, 0.01f), 0u);
}

TEST(Emission, ARateOfTenGivesTenASecond) {
    ParticleEmitter emitter;
    emitter.settings.v = 2;
    // Outlasts the 4 s measured below, so the end of a cycle can't disturb the count.
    emitter.settings.duration = 100.0f;
    emitter.settings.rate = 10.0f;
    restart(emitter, false);
    std::uint32_t total = 0;
    for (int i = 0; i < 250; ++i) {
        const std::uint32_t n = emission_count(emitter, 0.016f);
        // A frame is worth only 0.16 of a particle. The fraction has to carry over between frames,
        // or nothing would ever be emitted.
        EXPECT_LE(n, 1u);
        total += n;
    }
    EXPECT_EQ(total, 40u);  // 4 s
    // A negative rate must give none; turned into an unsigned count it could become enormous.
    emitter.settings.rate = -10.0f;
    restart(emitter, false);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(emission_count(emitter, 0.016f), 0u);
}

// A frame of 0.15 s overshoots the 0.1 s cycle. A looping emitter keeps the 0.05 s left over as
// its new age, so its rhythm doesn't drift, while one that doesn't loop loses its age, which marks
// it as stopped.
TEST(Emission, ACycleEndsOrLoops) {
    ParticleEmitter emitter;
    emitter.settings.v = 2;
    emitter.settings.duration = 0.1f;
    restart(emitter, true);
    emission_count(emitter, 0.15f);
    ASSERT_TRUE(emitter.age);
    EXPECT_NEAR(*emitter.age, 0.05f, 1e-6f);
    restart(emitter, false);
    emission_count(emitter, 0.15f);
    EXPECT_FALSE(emitter.age);
}

TEST(Particles, NeverMoreThanTheCap) {
    ParticleApp app;
    const auto root = app.root("weapons/w");
    // A life of 10 s keeps the particles alive throughout, so the second burst finds no room at
    // all.
    const auto node = app.node(root, emitter(R"(, "v": 2, "duration": 5, "bursts": [[0, 700, 700]])", 10.0f));
    app.step();
    app.burst(root);
    app.step();
    EXPECT_EQ(app.count(), MAX_PARTICLES);
    app.burst(root);
    app.step();
    EXPECT_EQ(app.count(), MAX_PARTICLES);
    EXPECT_EQ(app.emitter_of(node).burst_counts, std::vector<std::uint32_t>{1});  // it still counts as fired
}

TEST(Particles, DieAtTheEndOfTheirLifeWithTheirMaterial) {
    ParticleApp app;
    const auto root = app.root("weapons/w");
    app.node(root, emitter("", 0.2f));
    app.step();
    // Taken after the emitter is attached, so the difference below is due to the particle alone.
    // Each particle owns a material, and one left behind would pile up with every shot.
    const std::size_t before = app.materials();
    app.burst(root);
    app.step();
    EXPECT_EQ(app.count(), 1u);
    EXPECT_EQ(app.materials(), before + 1);
    app.step(0.21);
    app.step();
    EXPECT_EQ(app.count(), 0u);
    EXPECT_EQ(app.materials(), before);
}

TEST(Particles, FollowTheirEmitterUnlessInWorldSpace) {
    ParticleApp app;
    const auto root = app.root("weapons/w");
    const auto local = app.node(root, emitter("", 5.0f), "local");
    app.node(root, emitter(R"(, "world": true)", 5.0f), "world");
    app.step();
    app.burst(root);
    app.step();
    // Moves the root after the birth: the local particle goes along to x 3, and the one in world
    // space stays at 0.
    app.world().insert(root, ecs::Transform{glm::vec3(3.0f, 0.0f, 0.0f)});
    app.step();
    app.step();
    std::vector<float> xs;
    for (auto [particle, transform] : app.world().query<const Particle&, const ecs::Transform&>()) {
        // A particle in world space keeps no link to its emitter, and the missing link tells the
        // two kinds apart.
        EXPECT_EQ(particle.emitter.has_value(), particle.settings->world == false);
        if (particle.emitter) {
            EXPECT_EQ(*particle.emitter, local);
        }
        xs.push_back(transform.translation.x);
    }
    // Sorted because the order in which a query visits entities is not something to rely on.
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_FLOAT_EQ(xs[0], 0.0f);
    EXPECT_FLOAT_EQ(xs[1], 3.0f);
}

TEST(Particles, HoldAtTheGivenFractionOfTheirLife) {
    ParticleOptions options;
    options.fx_hold = 0.5f;
    ParticleApp app(options);
    const auto root = app.root("weapons/w");
    app.node(root, emitter(R"(, "size_curve": [0, 2])", 0.1f));
    app.step();
    app.burst(root);
    // Half a second is five times the life of 0.1 s, so the particle survives only because the
    // hold stops its age at 0. Its look comes from the held fraction instead: the curve gives 1 at
    // 0.5.
    for (int i = 0; i < 30; ++i) app.step();
    ASSERT_EQ(app.count(), 1u);
    for (auto [particle, transform] : app.world().query<const Particle&, const ecs::Transform&>()) {
        EXPECT_EQ(particle.age, 0.0f);
        EXPECT_FLOAT_EQ(transform.scale.x, 0.5f);  // size 0.5 times the curve at half life
    }
}

// The end of life is reached at a fraction of 1, so a hold there leaves nothing to see, not even
// in the frame of the burst.
TEST(Particles, AHoldOfOneOrMoreKillsThemAtOnce) {
    ParticleOptions options;
    options.fx_hold = 1.0f;
    ParticleApp app(options);
    const auto root = app.root("weapons/w");
    app.node(root, emitter(""));
    app.step();
    app.burst(root);
    app.step();
    EXPECT_EQ(app.count(), 0u);
}

TEST(Particles, FaceThePreviewCameraWithoutAPlayerCamera) {
    ParticleApp app;
    for (auto [entity] : app.world().query<ecs::Entity, ecs::With<camera::PlayerCamera>>()) app.world().despawn(entity);
    const glm::quat turned = glm::angleAxis(0.5f, glm::vec3(0.0f, 1.0f, 0.0f));
    app.world().spawn(armory_preview::PreviewCamera{}, ecs::Transform{glm::vec3(0.0f), turned});
    const auto root = app.root("weapons/w");
    app.node(root, emitter("", 0.5f));
    app.step();
    app.burst(root);
    app.step();
    app.step();
    for (auto [particle, transform] : app.world().query<const Particle&, const ecs::Transform&>()) {
        EXPECT_GT(particle.age, 0.0f);
        // A quaternion and its negative describe the same rotation, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(transform.rotation, turned)), 1.0f, 1e-5f);
    }
    // Also proves that the loop above had a particle to check.
    EXPECT_EQ(app.count(), 1u);
}

// The 30 frames last five times the particle's life, so it remains only because nothing ages while
// no camera exists.
TEST(Particles, StandStillWithoutACamera) {
    ParticleApp app;
    for (auto [entity] : app.world().query<ecs::Entity, ecs::With<camera::PlayerCamera>>()) app.world().despawn(entity);
    const auto root = app.root("weapons/w");
    app.node(root, emitter("", 0.1f));
    app.step();
    app.burst(root);
    for (int i = 0; i < 30; ++i) app.step();
    EXPECT_EQ(app.count(), 1u);
}

// ---- flash drivers and barrels ----

const std::string FLASH = R"({"flash_fire": {"time": 0.2}})";
// One particle per cycle, living for 10 s. When it vanishes in the tests below, the flash has
// ended it and not its age.
const std::string SMOKE = emitter(R"(, "v": 2, "duration": 10, "looping": true, "bursts": [[0, 1, 1]])", 10.0f);

TEST(Flash, RunsItsEmittersForItsTimeAndTakesTheirParticlesAlong) {
    ParticleApp app;
    const auto root = app.root("weapons/w");
    const auto driver = app.node(root, FLASH, "GunFlash");
    const auto smoke = app.node(driver, SMOKE);
    app.step();
    app.burst(root);
    app.step();
    EXPECT_EQ(app.count(), 1u);
    EXPECT_EQ(app.emitter_of(smoke).flash, driver);
    EXPECT_TRUE(app.emitter_of(smoke).loop_on);
    app.step(0.1);
    // The flash had at most 0.1 s left. Renewed to 0.2 s and then run for 0.1 s, it has 0.1 s
    // again, and the count of one shows that the looping emitter wasn't started afresh.
    app.burst(root);  // renews the time without restarting the playing emitter
    app.step(0.1);
    EXPECT_EQ(app.count(), 1u);
    EXPECT_NEAR(app.world().component<FlashFire>(driver).remaining, 0.1f, 1e-5f);
    // Passes the remaining 0.1 s. The end of the flash stops the emitter and removes its particle
    // although that had most of its life left.
    app.step(0.15);
    EXPECT_EQ(app.count(), 0u);
    EXPECT_FALSE(app.emitter_of(smoke).age);
}

// At five frames a second a frame outlasts both the flash (0.08 s) and its sprite (0.06 s): the
// flash that starts is still drawn in that frame, at its sprite's birth look, and gone in the next.
TEST(Flash, OneThatStartsIsDrawnInItsFrameHoweverLongTheFrame) {
    ParticleApp app;
    const auto root = app.root("weapons/w");
    const auto driver = app.node(root, R"({"flash_fire": {"time": 0.08}})", "GunFlash");
    app.node(driver, emitter("", 0.06f));
    app.step(0.2);
    app.burst(root);
    app.step(0.2);
    ASSERT_EQ(app.count(), 1u);
    for (auto [particle, transform] : app.world().query<const Particle&, const ecs::Transform&>()) {
        EXPECT_FLOAT_EQ(transform.scale.x, 0.5f);
        const auto* material = app.world().resource<assets::Assets<assets::Material>>().get(particle.material);
        ASSERT_NE(material, nullptr);
        EXPECT_FLOAT_EQ(material->base_color.a, 1.0f);
    }
    app.step(0.2);
    EXPECT_EQ(app.count(), 0u);
}

// The named target is a sibling of the driver, not its child, so the lookup covers more than the
// driver's own subtree. A name found nowhere falls back to the driver itself.
TEST(Flash, DrivesTheNamedNodeOrElseItsOwn) {
    ParticleApp app;
    const auto root = app.root("weapons/w");
    const auto named = app.node(root, R"({"flash_fire": {"time": 0.2, "object": "Smoke"}})", "Flash");
    const auto smoke_node = app.node(root, SMOKE, "Smoke");
    const auto missing = app.node(root, R"({"flash_fire": {"time": 0.2, "object": "Nothing"}})", "Other");
    app.step();
    app.burst(root);
    app.step();
    EXPECT_EQ(app.world().component<FlashFire>(named).target, smoke_node);
    EXPECT_EQ(app.world().component<FlashFire>(missing).target, missing);
    EXPECT_EQ(app.emitter_of(smoke_node).flash, named);
}

// The barrel number is taken modulo the number of drivers: 3 of 2 gives index 1, the second one.
// The emitters of the driver not picked still play, but only for one cycle and tied to no flash,
// even though their settings ask for looping.
TEST(Flash, TheBarrelPicksOneOfTwoDriversAndTheOtherPlaysOneCycle) {
    ParticleApp app;
    const auto root = app.root("weapons/w");
    const auto left = app.node(root, FLASH, "GunFlash");
    const auto left_smoke = app.node(left, SMOKE);
    const auto right = app.node(root, FLASH, "GunFlash");
    const auto right_smoke = app.node(right, SMOKE);
    app.world().insert(root, Barrel{3});
    app.step();
    app.burst(root);
    app.step();
    EXPECT_GT(app.world().component<FlashFire>(right).remaining, 0.0f);
    EXPECT_EQ(app.world().component<FlashFire>(left).remaining, 0.0f);
    EXPECT_EQ(app.emitter_of(right_smoke).flash, right);
    EXPECT_FALSE(app.emitter_of(left_smoke).flash);
    EXPECT_FALSE(app.emitter_of(left_smoke).loop_on);
    EXPECT_TRUE(app.emitter_of(left_smoke).age);
    EXPECT_EQ(barrel_choice(3, 2), 1u);
    EXPECT_EQ(barrel_choice(4, 2), 0u);
}

TEST(Flash, TracesEachEmission) {
    // Created before the app steps so that it catches the lines as they are logged.
    support::LogCapture log;
    ParticleOptions options;
    options.trace_fx = true;
    ParticleApp app(options);
    const auto root = app.root("weapons/w");
    app.node(root, emitter(R"(, "render": {"blend": "alpha"})"));
    app.step();
    app.burst(root);
    app.step();
    app.step();
    const std::string text = log.text();
    EXPECT_NE(text.find("info fx emit 1 at [0.00, 0.00, 0.00] layer [0] flash=None blend=Some(\"alpha\")"), std::string::npos) << text;
    // Born at k 0, one frame older the next.
    EXPECT_NE(text.find("info fx particle k=0.00 at"), std::string::npos) << text;
    // One frame of 1/60 s in a life of 1 s is 0.0167, printed as 0.02.
    EXPECT_NE(text.find("info fx particle k=0.02 at"), std::string::npos) << text;
}

}  // namespace
}  // namespace particles
