// Camera feel and hit feedback: the kick and shake rules, the hurt pulse, the hit marker, the
// sparks and the damage flash, on headless apps.
#include "combat/feel.hpp"
#include "shell/engine.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "combat/feel_options.hpp"
#include "shell/scene.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"

namespace feel {
namespace {

constexpr double FRAME = 1.0 / 60.0;

// Queues a message for the systems of the next update. Calls made before that update are all read
// in the same frame.
template <class T>
void send(app::App& app, T message) {
    app.world().resource_mut<ecs::Messages<T>>().write(std::move(message));
}

// A turn by angle a about x puts -sin(a) in row 1 of column 2, so the negated entry gives the
// pitch, positive upwards. The clamp keeps a rounding error just outside -1 to 1 from making asin
// return NaN.
float pitch_of(const glm::quat& rotation) { return std::asin(std::clamp(-glm::mat3_cast(rotation)[2][1], -1.0f, 1.0f)); }

// ---- kick and shake ----

TEST(ShotKick, TenKicksOfADegreeStopAtEightDegrees) {
    app::App app = app::App::headless();
    app.insert_resource(FeelOptions{});
    app.insert_resource(Kick{});
    app.add_message<ShotKick>();
    app.add_systems(app::Update, ecs::sys<apply_shot_kick>);
    // Ten kicks of one degree add up to 10 degrees within one frame, which is above the limit of
    // 8.
    for (int i = 0; i < 10; ++i) send(app, ShotKick{1.0f});
    app.update(FRAME);
    EXPECT_FLOAT_EQ(app.world().resource<Kick>().kick, MAX_KICK);
    // The kick held so far is in radians while the one added is in degrees. Seven degrees stay
    // below the limit and come back whole, as about 0.122 rad.
    EXPECT_FLOAT_EQ(kicked(0.0f, 7.0f), 7.0f * glm::pi<float>() / 180.0f);
}

TEST(ShotKick, IsTracedWhenAsked) {
    support::LogCapture log;
    app::App app = app::App::headless();
    FeelOptions options;
    options.trace = true;
    app.insert_resource(options);
    app.insert_resource(Kick{});
    app.add_message<ShotKick>();
    app.add_systems(app::Update, ecs::sys<apply_shot_kick>);
    send(app, ShotKick{1.5f});
    app.update(FRAME);
    // The whole list is compared, so any additional line logged by the system would fail the test.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"info feel: kick 1.50 deg"});
}

TEST(ShotKick, EveryMatchStartsWithoutKickOrShake) {
    app::App app = app::App::headless();
    app.add_plugin(assets::AssetsPlugin{std::filesystem::temp_directory_path(), 1});
    app.insert_resource(FeelOptions{});
    // The feel systems go in through the scene hooks, so the reset is tested along the same route
    // that a scene change takes.
    app.insert_resource(scene::SceneHooks{{}, {}, add_feel_systems});
    app.add_plugin(scene::ScenesPlugin{});
    // Stands for the state that an earlier match would leave behind.
    Kick left_over;
    left_over.kick = 0.1f;
    left_over.trauma = 0.8f;
    app.insert_resource(left_over);
    scene::request_scene(scene::SceneRequest::Game{"arena", std::nullopt, false});
    // Both frames last zero seconds, so the kick and trauma cannot have faded with time. If they
    // are gone, starting the match has reset them.
    app.update(0.0);
    app.update(0.0);
    EXPECT_EQ(app.world().resource<Kick>(), Kick{});
}

// An explosion adds 0.9 at the camera, falling evenly to zero at 25 m: 12.5 m gives 0.9 * (1 -
// 12.5/25) = 0.45. Two at the camera would make 1.8 and are held at 1.
struct TraumaCase {
    std::string_view name;
    std::vector<float> distances;  // m from the camera, one explosion each
    float trauma = 0.0f;
};

const TraumaCase trauma_cases[] = {
    {"AtTheCamera", {0.0f}, 0.9f},
    {"HalfWay", {12.5f}, 0.45f},
    {"AtTheReach", {25.0f}, 0.0f},
    {"Beyond", {40.0f}, 0.0f},
    {"TwoAtTheCameraCapAtOne", {0.0f, 0.0f}, 1.0f},
};

class Trauma : public ::testing::TestWithParam<TraumaCase> {};

TEST_P(Trauma, GrowsWithNearbyExplosions) {
    app::App app = app::App::headless();
    app.insert_resource(Kick{});
    app.add_systems(app::Update, ecs::sys<explosion_trauma>);
    // The camera sits at the origin and the explosions lie along z, so each z value is the
    // distance itself.
    app.world().spawn(camera::PlayerCamera{}, ecs::Transform{}, ecs::GlobalTransform{glm::mat4(1.0f)});
    for (const float d : GetParam().distances)
        app.world().spawn(projectiles::Explosion{}, ecs::Transform{glm::vec3(0.0f, 0.0f, d)});
    app.update(FRAME);
    EXPECT_NEAR(app.world().resource<Kick>().trauma, GetParam().trauma, 1e-6f);
    // The explosions are still in the world in this second frame. Counting them again would take
    // the halfway case from 0.45 to 0.9.
    app.update(FRAME);  // counted once
    EXPECT_NEAR(app.world().resource<Kick>().trauma, GetParam().trauma, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Explosions, Trauma, ::testing::ValuesIn(trauma_cases), support::CaseName{});

TEST(Trauma, NeedsExactlyOnePlayerCamera) {
    app::App app = app::App::headless();
    app.insert_resource(Kick{});
    app.add_systems(app::Update, ecs::sys<explosion_trauma>);
    // The explosion is at the origin, where a camera there would get the full 0.9. Without a
    // camera there is no distance to measure, and trauma stays at zero.
    app.world().spawn(projectiles::Explosion{}, ecs::Transform{});
    app.update(FRAME);
    EXPECT_EQ(app.world().resource<Kick>().trauma, 0.0f);
}

TEST(Shake, IsNothingWithoutTraumaAndStaysWithinItsAmplitude) {
    // Trauma is zero here, so the shake has no strength even though time moves on by 0.1 s.
    const ShakeStep calm = shake_step(Kick{}, 0.1f);
    EXPECT_EQ(calm.next.shake_yaw, 0.0f);
    EXPECT_EQ(calm.next.shake_pitch, 0.0f);
    EXPECT_TRUE(calm.still());
    Kick strong;
    strong.trauma = 1.0f;
    for (int i = 0; i < 200; ++i) {
        // Trauma is put back to its maximum in every round, so the bound is tested at full
        // strength. Time advances by 0.013 s a round, which samples about 2.6 s of the shake.
        strong.trauma = 1.0f;
        strong = shake_step(strong, 0.0f).next;
        strong.time += 0.013f;
        const ShakeStep step = shake_step(strong, 0.0f);
        EXPECT_LE(std::abs(step.next.shake_yaw), 1.5f * SHAKE_AMPLITUDE);
        EXPECT_LE(std::abs(step.next.shake_pitch), 1.5f * SHAKE_AMPLITUDE);
    }
}

TEST(Shake, TheKickTiltsTheCameraUpAndNeverPastTheLimit) {
    app::App app = app::App::headless();
    Kick kick;
    kick.kick = MAX_KICK;
    app.insert_resource(kick);
    app.add_systems(app::Update, ecs::sys<camera_shake>);
    // The camera starts almost straight up: 1.55 rad, where vertical is about 1.571. A full kick
    // of 8 degrees is about 0.14 rad and would tip it over, so the result has to stop at
    // PITCH_LIMIT.
    const glm::quat start = glm::angleAxis(1.55f, glm::vec3(1.0f, 0.0f, 0.0f));
    const auto camera = app.world().spawn(camera::PlayerCamera{}, ecs::Transform{glm::vec3(0.0f), start});
    app.update(0.1);
    const Kick& after = app.world().resource<Kick>();
    // The eased kick climbs towards the kick while the kick itself already dies away, so the
    // camera tilts smoothly and not in one jump.
    EXPECT_GT(after.eased_kick, 0.0f);
    EXPECT_LT(after.kick, MAX_KICK);
    EXPECT_NEAR(pitch_of(app.world().component<ecs::Transform>(camera).rotation), PITCH_LIMIT, 1e-4f);
    // The last argument is the pitch to add, in radians, and a positive value looks up.
    EXPECT_NEAR(pitch_of(turned(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.1f)), 0.1f, 1e-5f);
}

TEST(Shake, TurnsBackAsItDecays) {
    app::App app = app::App::headless();
    Kick kick;
    kick.kick = 0.1f;
    app.insert_resource(kick);
    app.add_systems(app::Update, ecs::sys<camera_shake>);
    const auto camera = app.world().spawn(camera::PlayerCamera{}, ecs::Transform{});
    const auto pitch = [&] { return pitch_of(app.world().component<ecs::Transform>(camera).rotation); };
    // Six frames are 0.1 s, enough for a good part of the 0.1 rad kick to reach the camera.
    for (int i = 0; i < 6; ++i) app.update(FRAME);
    EXPECT_GT(pitch(), 0.03f);
    // Ten more seconds let the kick run out. Nothing else in this app writes the camera's
    // rotation, so camera_shake must take back the tilt it added. If it added the offset afresh
    // each frame, the pitch would drift.
    for (int i = 0; i < 600; ++i) app.update(FRAME);
    EXPECT_NEAR(pitch(), 0.0f, 1e-4f);
    EXPECT_NEAR(app.world().resource<Kick>().eased_kick, 0.0f, 1e-4f);
}

// ---- the hurt pulse ----

TEST(HurtPulse, LiftsTheCamerasAberrationAndFadesBackToItsBase) {
    app::App app = app::App::headless();
    app.add_message<bots::PlayerHit>();
    app.add_systems(app::Update, ecs::sys<hurt_aberration_pulse>);
    const auto camera = app.world().spawn(camera::PlayerCamera{}, render::ChromaticAberration{0.1f});
    const auto intensity = [&] { return app.world().component<render::ChromaticAberration>(camera).intensity; };
    // A frame without a hit must leave the base value alone.
    app.update(0.1);
    EXPECT_FLOAT_EQ(intensity(), 0.1f);
    send(app, bots::PlayerHit{});
    // The pulse starts and ages within the same frame, so 0.1 s of its length is already gone when
    // the intensity is read. It fades in a straight line.
    app.update(0.1);
    EXPECT_NEAR(intensity(), 0.1f + PULSE_STRENGTH * (1.0f - 0.1f / PULSE_LENGTH), 1e-6f);
    // Half a second has now passed since the hit, which is longer than the pulse, and the
    // intensity is back at its base.
    for (int i = 0; i < 4; ++i) app.update(0.1);
    EXPECT_FLOAT_EQ(intensity(), 0.1f);
    // Inserting replaces the component, which gives the camera a new base between pulses. The
    // zero-length frame then shows the pulse at full strength on top of 0.3.
    app.world().insert(camera, render::ChromaticAberration{0.3f});
    send(app, bots::PlayerHit{});
    app.update(0.0);
    EXPECT_FLOAT_EQ(intensity(), 0.3f + PULSE_STRENGTH);  // a new pulse captures the base afresh
}

// ---- the hit marker ----

class MarkerApp {
public:
    MarkerApp() {
        app_.add_plugin(assets::AssetsPlugin{std::filesystem::temp_directory_path(), 1});
        app_.insert_resource(FeelOptions{});
        app_.add_message<HitMark>();
        app_.add_systems(app::Startup, ecs::sys<spawn_hit_marker>);
        app_.add_systems(app::Update, ecs::sys<hit_marks>);
        // This frame runs Startup, so the four corners and the HitMarkerState exist before a test
        // sends a mark.
        app_.update(0.0);
    }
    void mark(HitKind kind) { send(app_, HitMark{kind}); }
    void step(double seconds) { app_.update(seconds); }
    // Returns copies, so a test can hold them across later steps. The order is that of the query,
    // and the tests index corners() and nodes() by it.
    std::vector<ui::ImageNode> corners() {
        std::vector<ui::ImageNode> out;
        for (auto [image] : app_.world().query<const ui::ImageNode&, ecs::With<MarkCorner>>()) out.push_back(image);
        return out;
    }
    std::vector<ui::Node> nodes() {
        std::vector<ui::Node> out;
        for (auto [node] : app_.world().query<const ui::Node&, ecs::With<MarkCorner>>()) out.push_back(node);
        return out;
    }
    const HitMarkerState& state() { return app_.world().resource<HitMarkerState>(); }
    ecs::World& world() { return app_.world(); }

private:
    app::App app_ = app::App::headless();
};

TEST(HitMarker, HasFourMirroredPiecesAroundTheCentreThatBlockNothing) {
    MarkerApp app;
    const auto corners = app.corners();
    ASSERT_EQ(corners.size(), 4u);
    // Each row is flip_x, flip_y. The first piece is unflipped and sits at the lower left; the
    // third is flipped both ways and sits at the upper right.
    const bool flips[4][2] = {{false, false}, {false, true}, {true, true}, {true, false}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(corners[i].flip_x, flips[i][0]) << i;
        EXPECT_EQ(corners[i].flip_y, flips[i][1]) << i;
        // The pieces exist from the start but have a fully clear tint until a mark arrives.
        EXPECT_EQ(corners[i].tint_srgb, glm::vec4(0.0f));
    }
    const auto nodes = app.nodes();
    // Margins shift each piece from the centre point. The first begins 39 px to the left and 11 px
    // below, and the third swaps the two offsets.
    EXPECT_EQ(nodes[0].margin_left, ui::px(-39.0f));
    EXPECT_EQ(nodes[0].margin_top, ui::px(11.0f));
    EXPECT_EQ(nodes[2].margin_left, ui::px(11.0f));
    EXPECT_EQ(nodes[2].margin_top, ui::px(-39.0f));
    EXPECT_EQ(nodes[0].left, ui::percent(50.0f));
    EXPECT_EQ(nodes[0].width, ui::px(MARK_SIZE));
    for (auto [z] : app.world().query<const ui::GlobalZIndex&, ecs::With<MarkCorner>, ecs::With<ui::PassThrough>>())
        EXPECT_EQ(z.value, MARK_Z);
    // The loop above would also pass if it matched nothing. This count makes sure that all four
    // pieces let the pointer through.
    const auto passing = app.world().query<ecs::With<MarkCorner>, ecs::With<ui::PassThrough>>().count();
    EXPECT_EQ(passing, 4u);
}

TEST(HitMarker, AKillShowsRedAndFadesOut) {
    MarkerApp app;
    app.mark(HitKind::Kill);
    // The mark is taken in and aged in the same step, so its opacity is already the share of
    // MARK_LIFE left after 0.05 s.
    app.step(0.05);
    for (const auto& image : app.corners()) {
        EXPECT_EQ(image.image, app.state().normal_image);
        EXPECT_NEAR(image.tint_srgb.r, 1.0f, 1e-6f);
        EXPECT_EQ(image.tint_srgb.g, 0.0f);
        EXPECT_EQ(image.tint_srgb.b, 0.0f);
        EXPECT_NEAR(image.tint_srgb.a, (MARK_LIFE - 0.05f) / MARK_LIFE, 1e-5f);
    }
    // With 0.55 s gone in total the mark has outlived MARK_LIFE, and its opacity must rest at
    // exactly zero.
    app.step(0.25);
    app.step(0.25);
    for (const auto& image : app.corners()) EXPECT_EQ(image.tint_srgb.a, 0.0f);
}

TEST(HitMarker, HeadsShowTheHeadImageInAmber) {
    MarkerApp app;
    app.mark(HitKind::Hit);
    // Both marks arrive in one frame and the head shot wins over the plain hit. The step of zero
    // seconds keeps the opacity at exactly 1.
    app.mark(HitKind::Head);
    app.step(0.0);
    for (const auto& image : app.corners()) {
        EXPECT_EQ(image.image, app.state().head_image);
        EXPECT_EQ(glm::vec3(image.tint_srgb), glm::vec3(1.0f, 0.776f, 0.0f));
        EXPECT_EQ(image.tint_srgb.a, 1.0f);
    }
}

struct MarkCase {
    std::string_view name;
    float gap = 0.0f;  // s between a kill and a hit
    HitKind shown = HitKind::Kill;
};

const MarkCase mark_cases[] = {
    {"AHitSoonAfterAKillKeepsTheKill", 0.1f, HitKind::Kill},
    {"AHitLateAfterAKillTurnsWhite", 0.2f, HitKind::Hit},
};

class MarkOrder : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkOrder, AWeakerMarkWaitsForHalfTheStrongerOnesLife) {
    // The first call records the kill and lets the gap pass; the second brings the hit with no
    // time in between. At 0.1 s the kill is in the first half of its life and keeps its look, at
    // 0.2 s it no longer does.
    const MarkTiming kill = next_mark({}, HitKind::Kill, GetParam().gap);
    const MarkTiming after = next_mark(kill, HitKind::Hit, 0.0f);
    EXPECT_EQ(after.kind, GetParam().shown);
    // The timer is full in both cases: a weaker hit renews the mark's life even when it may not
    // change its look.
    EXPECT_EQ(after.timer, MARK_LIFE);
}

INSTANTIATE_TEST_SUITE_P(Marks, MarkOrder, ::testing::ValuesIn(mark_cases), support::CaseName{});

// ---- sparks ----

TEST(Sparks, TheFirstSeedGivesTheFirstSpark) {
    std::uint32_t seed = 0;
    // The seed is advanced in place, so the next call gives a different spark. Exact values are
    // pinned here because the sequence from a given seed must stay the same.
    const Spark spark = next_spark(seed, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(seed, 1013904223u);
    EXPECT_NEAR(spark.velocity.x, 0.742492f, 1e-4f);
    EXPECT_NEAR(spark.velocity.y, 3.817971f, 1e-4f);
    EXPECT_NEAR(spark.velocity.z, 1.035581f, 1e-4f);
    EXPECT_NEAR(spark.life, 0.28695f, 1e-5f);
    EXPECT_EQ(spark.age, 0.0f);
}

TEST(Sparks, FivePerImpactShareOneLookAndDieAtTheEndOfTheirLife) {
    app::App app = app::App::headless();
    app.add_plugin(assets::AssetsPlugin{std::filesystem::temp_directory_path(), 1});
    app.insert_resource(FeelOptions{});
    app.add_message<ShotImpact>();
    app.add_systems(app::Update, ecs::sys<spawn_sparks>);
    send(app, ShotImpact{glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(0.0f, 1.0f, 0.0f)});
    app.update(FRAME);
    // Counting distinct ids shows whether the sparks share one mesh and one material or have been
    // given their own.
    std::set<std::uint64_t> meshes;
    std::set<std::uint64_t> looks;
    for (auto [spark, transform, mesh, material] :
         app.world().query<const Spark&, const ecs::Transform&, const assets::Mesh3d&, const assets::MeshMaterial3d&>()) {
        // Sparks start 0.02 off the surface along its normal, which here turns a height of 2 into
        // 2.02. They are not yet aged in the frame that spawns them.
        EXPECT_EQ(transform.translation, glm::vec3(1.0f, 2.02f, 3.0f));
        EXPECT_EQ(spark.age, 0.0f);
        meshes.insert(mesh.handle.id().value);
        looks.insert(material.handle.id().value);
    }
    EXPECT_EQ(app.world().query<const Spark&>().count(), SPARKS_PER_IMPACT);
    EXPECT_EQ(meshes.size(), 1u);
    EXPECT_EQ(looks.size(), 1u);
    for (int i = 0; i < 20; ++i) app.update(0.0);  // paused: nothing ages
    EXPECT_EQ(app.world().query<const Spark&>().count(), SPARKS_PER_IMPACT);
    // The two steps add up to 0.34 s, longer than any of these sparks lives.
    app.update(0.2);
    app.update(0.14);
    EXPECT_EQ(app.world().query<const Spark&>().count(), 0u);
}

// ---- the damage flash ----

class FlashApp {
public:
    FlashApp() {
        app_.add_plugin(assets::AssetsPlugin{std::filesystem::temp_directory_path(), 1});
        app_.add_message<bots::BotDamage>();
        app_.add_systems(app::Update, ecs::sys<hit_flash>);
    }
    ecs::World& world() { return app_.world(); }
    assets::Assets<assets::Material>& materials() { return world().resource_mut<assets::Assets<assets::Material>>(); }
    ecs::Entity target() { return target_; }
    // The target with one mesh child showing `material`.
    ecs::Entity mesh_below(assets::Handle<assets::Material> material) {
        // The material sits on a child and the target has none of its own, so hit_flash has to
        // look below the entity that was hit.
        const auto mesh = world().spawn(assets::MeshMaterial3d{std::move(material)});
        ecs::set_parent(world(), mesh, target_);
        return mesh;
    }
    // The message names the target and not the mesh, as damage is dealt to the whole entity.
    void hit() { send(app_, bots::BotDamage{target_, std::nullopt, 1.0f}); }
    void step(double seconds = FRAME) { app_.update(seconds); }
    // Follows the handle that the mesh holds at this moment, so during a flash it returns the copy
    // and not the original. The material must be loaded, since the result is dereferenced
    // unchecked.
    const assets::Material& shown(ecs::Entity mesh) { return *materials().get(world().component<assets::MeshMaterial3d>(mesh).handle); }

private:
    app::App app_ = app::App::headless();
    // Must come after app_, because its initialiser spawns into that app's world.
    ecs::Entity target_ = app_.world().spawn(ecs::Transform{});
};

assets::Material lit(glm::vec3 emissive) {
    assets::Material material;
    material.emissive = emissive;
    return material;
}

TEST(HitFlash, GlowsOnACopyAndFadesBackToTheSavedLook) {
    FlashApp app;
    const auto original = app.materials().add(lit(glm::vec3(0.1f)));
    const auto mesh = app.mesh_below(original);
    app.hit();
    app.step(0.0);
    app.step(0.0);  // the flash and the copy are in place after the hit's frame
    // The mesh has been switched to a copy. The original may be shared with other meshes, so its
    // own glow must stay at 0.1.
    EXPECT_NE(app.world().component<assets::MeshMaterial3d>(mesh).handle, original);
    EXPECT_EQ(app.shown(mesh).emissive, glm::vec3(0.1f + FLASH_GLOW));
    EXPECT_EQ(app.materials().get(original)->emissive, glm::vec3(0.1f));
    // After 0.06 s half of the flash is left, so half of FLASH_GLOW remains on top of the saved
    // 0.1. Another 0.1 s takes it past its end.
    app.step(0.06);
    EXPECT_NEAR(app.shown(mesh).emissive.x, 0.1f + FLASH_GLOW * 0.5f, 1e-5f);
    app.step(0.1);
    EXPECT_EQ(app.shown(mesh).emissive, glm::vec3(0.1f));
}

TEST(HitFlash, WhitensUnlitMaterials) {
    assets::Material saved;
    saved.unlit = true;
    saved.base_color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    assets::Material copy = saved;
    // The last argument is the strength, here full. An unlit material is whitened through
    // base_color: black rises to FLASH_WHITEN in each colour channel, while alpha stays at 1 and
    // emissive is left alone.
    flash_material(copy, saved, 1.0f);
    EXPECT_EQ(copy.base_color, glm::vec4(FLASH_WHITEN, FLASH_WHITEN, FLASH_WHITEN, 1.0f));
    EXPECT_EQ(copy.emissive, glm::vec3(0.0f));
}

TEST(HitFlash, TwoHitsInOneFrameMakeOneCopySet) {
    FlashApp app;
    const auto original = app.materials().add(lit(glm::vec3(0.0f)));
    const auto mesh = app.mesh_below(original);
    // The count of materials before the hits, so that any further copy shows up as more than one
    // added.
    const std::size_t before = app.materials().size();
    app.hit();
    app.hit();
    app.step();
    EXPECT_EQ(app.materials().size(), before + 1);
    EXPECT_EQ(app.world().component<Flash>(app.target()).entries.size(), 1u);
    EXPECT_EQ(app.world().component<Flash>(app.target()).entries[0].copy, app.world().component<assets::MeshMaterial3d>(mesh).handle);
    app.hit();  // a later hit only re-arms
    app.step();
    EXPECT_EQ(app.materials().size(), before + 1);
}

TEST(HitFlash, AMaterialStillLoadingIsTakenInAtALaterHit) {
    FlashApp app;
    // A reserved handle has an id but no material behind it yet, so there is nothing to copy. The
    // target still gets its Flash, with no entries.
    const auto loading = app.materials().reserve_handle();
    const auto mesh = app.mesh_below(loading);
    app.hit();
    app.step();
    EXPECT_TRUE(app.world().component<Flash>(app.target()).entries.empty());
    // Filling in the reserved id completes the handle the mesh already holds. The next hit then
    // finds the material and adds the missing entry.
    app.materials().insert(loading.id(), lit(glm::vec3(0.2f)));
    app.hit();
    app.step(0.0);
    app.step(0.0);
    EXPECT_EQ(app.world().component<Flash>(app.target()).entries.size(), 1u);
    EXPECT_EQ(app.shown(mesh).emissive, glm::vec3(0.2f + FLASH_GLOW));
}

TEST(HitFlash, TheCopiesGoWithTheFlashedEntity) {
    FlashApp app;
    app.mesh_below(app.materials().add(lit(glm::vec3(0.0f))));
    app.hit();
    app.step();
    // The id is kept and not the handle, because a handle held by the test could keep the copy
    // alive.
    const auto copy = app.world().component<Flash>(app.target()).entries[0].copy.id();
    ecs::despawn_recursive(app.world(), app.target());
    // The copies are released in the frames after the despawn, not at once.
    app.step();
    app.step();
    EXPECT_FALSE(app.materials().contains(copy));
}

TEST(HitFlash, IgnoresTargetsThatAreGone) {
    FlashApp app;
    // The target is removed before the hit is sent, so the message names a dead entity. It has to
    // be passed over without adding a Flash.
    app.world().despawn(app.target());
    app.hit();
    app.step();
    EXPECT_EQ(app.world().query<const Flash&>().count(), 0u);
}

}  // namespace
}  // namespace feel
