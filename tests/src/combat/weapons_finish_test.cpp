// The finish of the first-person weapon: zoom_weapon, muzzle_flash and gun_glow on headless apps.
#include <gtest/gtest.h>

#include "combat/particles_options.hpp"
#include "combat/weapons_systems.hpp"
#include "combat/weapons_options.hpp"
#include "player/camera_entities.hpp"
#include "shell/engine.hpp"
#include "support/shot_world.hpp"
#include "support/started_sounds.hpp"

namespace weapons {
namespace {

// Degrees per radian. The projections store radians, while settings and weapon records give
// degrees.
constexpr float DEGREES = 57.29578f;

TEST(ZoomEasing, TheFirstFrameAt60HzMovesAQuarterOfTheWay) {
    // The current view is passed in radians and the target in degrees; the result is in radians.
    // The span from 90 to 30 is 60, and a quarter of it is 15, which leaves 75.
    EXPECT_NEAR(eased_fov(glm::radians(90.0f), 30.0f, 1.0f / 60.0f) * DEGREES, 75.0f, 1e-3f);
    // A whole second at that rate would overshoot many times over, so the share moved has to be
    // capped at 1.
    EXPECT_NEAR(eased_fov(glm::radians(90.0f), 30.0f, 1.0f) * DEGREES, 30.0f, 1e-3f);  // never past the target
}

TEST(MuzzleScale, ComparesTheTwoFieldsOfView) {
    // The scale is the ratio of the half-angle tangents, tan(45) / tan(30) = sqrt(3). A plain
    // ratio of the angles would give 1.5.
    EXPECT_NEAR(muzzle_scale(glm::radians(90.0f), glm::radians(60.0f)), std::sqrt(3.0f), 1e-5f);
    EXPECT_FLOAT_EQ(muzzle_scale(1.0f, 1.0f), 1.0f);
    // Depth is kept: x and y are scaled, z is not.
    EXPECT_EQ(muzzle_point({0.1f, -0.2f, -0.5f}, 2.0f), glm::vec3(0.2f, -0.4f, -0.5f));
}

class Zooming : public ::testing::Test {
protected:
    Zooming() {
        support::add_shot_resources(app, false);
        world.insert_resource(settings::Settings{});
        // Equal to the camera's starting view, so nothing eases until a test aims or changes the
        // projection.
        world.resource_mut<settings::Settings>().fov = 90.0f;
        // Empty clips are enough, since the tests compare handles and not sound data.
        for (const char* key : {"zoomIn", "zoomOut"}) sounds[key] = clips.add(assets::AudioClip{});
        camera = world.spawn(camera::PlayerCamera{}, render::PerspectiveProjection{glm::radians(90.0f), 1.0f, 0.1f, 100.0f});
        // Starts as Inherited, so that hiding the model shows up as a change.
        model = world.spawn(ViewModel{}, ecs::Visibility::Inherited);
        app.add_systems(app::Update, ecs::sys<zoom_weapon>);
    }
    // Replaces the whole loadout with a single slot. The zoomed view is 30 degrees whether or not
    // the weapon zooms, so the isZooming flag alone must decide. The spread starts above zero to
    // make its cancelling visible.
    void hold(bool zooming) {
        WeaponSlot slot;
        slot.def.isZooming = zooming;
        slot.def.fieldOfViewZomm = 30.0f;
        slot.sounds = sounds;
        slot.spread = 2.0f;
        ActiveLoadout loadout;
        loadout.slots = {slot};
        world.insert_resource(std::move(loadout));
    }
    // The button keeps its state over later frames until it is released, so one call is enough to
    // hold the aim.
    void aim(bool down) {
        auto& buttons = world.resource_mut<window::MouseButtonInput>();
        const window::MouseButton right{window::MouseButtonKind::Right};
        down ? window::press(buttons, right) : window::release(buttons, right);
    }
    // One 60 Hz frame, which the easing turns into a quarter of the remaining way.
    void frame() { app.update(1.0 / 60.0); }
    float fov_degrees() { return world.get<render::PerspectiveProjection>(camera)->fov_y * DEGREES; }
    ecs::Visibility shown() { return *world.get<ecs::Visibility>(model); }
    ActiveLoadout& loadout() { return world.resource_mut<ActiveLoadout>(); }
    // Takes the sounds away as it reads them, so a second call reports just what has started since
    // the first.
    std::vector<sound::Clip> played() { return support::take_started_sounds(world); }

    app::App app = app::App::headless();
    ecs::World& world = app.world();
    assets::Assets<assets::AudioClip> clips;
    std::map<std::string, sound::Clip> sounds;
    ecs::Entity camera;
    ecs::Entity model;
};

TEST_F(Zooming, AimOnAZoomingWeaponNarrowsTheViewHidesTheModelAndCancelsTheBloom) {
    hold(true);
    aim(true);
    frame();
    // 90 - (90 - 30) / 4 = 75 after the first frame.
    EXPECT_NEAR(fov_degrees(), 75.0f, 1e-3f);
    EXPECT_EQ(shown(), ecs::Visibility::Hidden);
    EXPECT_EQ(loadout().slots[0].spread, 0.0f);
    EXPECT_EQ(played(), std::vector<sound::Clip>{sounds["zoomIn"]});
    frame();
    EXPECT_TRUE(played().empty());  // the sound plays once per change
}

TEST_F(Zooming, AimOnAWeaponWithoutZoomKeepsTheSettingsView) {
    hold(false);
    // Moved off the settings' 90 so that the direction of the easing can be seen: one frame should
    // bring it to 82.5.
    world.get_mut<render::PerspectiveProjection>(camera)->fov_y = glm::radians(80.0f);
    aim(true);
    frame();
    EXPECT_GT(fov_degrees(), 80.0f);  // easing back to the settings' 90
    EXPECT_EQ(shown(), ecs::Visibility::Inherited);
    EXPECT_EQ(loadout().slots[0].spread, 2.0f);
    EXPECT_TRUE(played().empty());
}

TEST_F(Zooming, AReloadEndsTheZoomAtOnce) {
    hold(true);
    aim(true);
    // After 30 frames about 0.01 degrees of the 60 are left (60 * 0.75^30), well under the limit
    // of 31 checked below.
    for (int i = 0; i < 30; ++i) frame();
    // Throws away the zoomIn sound, so the check after the reload sees zoomOut alone.
    played();
    ASSERT_LT(fov_degrees(), 31.0f);
    // The aim button is still held; the running reload alone has to end the zoom.
    loadout().reload_timer = 1.0f;
    frame();
    EXPECT_EQ(played(), std::vector<sound::Clip>{sounds["zoomOut"]});
    // The zoom ends in this frame, but the view eases back: a quarter of the way from 30 to 90 is
    // about 45.
    EXPECT_GT(fov_degrees(), 31.0f);
    EXPECT_EQ(shown(), ecs::Visibility::Inherited);
}

TEST_F(Zooming, TheModelHidesWhilePausedOrDead) {
    hold(false);
    world.insert_resource(pause_screen::Paused{true});
    // With no player state at all, the pause flag is what hides the model.
    world.remove_resource<player::PlayerState>();
    frame();
    EXPECT_EQ(shown(), ecs::Visibility::Hidden);
    world.insert_resource(player::PlayerState{});
    frame();  // a living player decides before the pause flag
    EXPECT_EQ(shown(), ecs::Visibility::Inherited);
    // Zero health counts as dead, and a dead player hides the model.
    world.resource_mut<player::PlayerState>().health = 0.0f;
    frame();
    EXPECT_EQ(shown(), ecs::Visibility::Hidden);
}

// A model below a camera at the origin looking along -Z, its nodes placed by hand.
class Muzzle : public ::testing::Test {
protected:
    Muzzle() {
        world.insert_resource(particles::ParticleOptions{});
        // The world camera sees 90 degrees and the view model camera below 60, so points move
        // between the two views with a factor of sqrt(3) in x and y.
        world.spawn(camera::PlayerCamera{}, ecs::GlobalTransform{}, render::PerspectiveProjection{glm::radians(90.0f), 1.0f, 0.1f, 100.0f});
        world.spawn(ViewModelCamera{}, render::PerspectiveProjection{glm::radians(60.0f), 1.0f, 0.01f, 100.0f});
        root = world.spawn(ViewModel{}, ecs::GlobalTransform{});
        ActiveLoadout loadout;
        // muzzle_flash looks for its nodes below this entity, so a test has to hang them under
        // root.
        loadout.view_model = root;
        world.insert_resource(std::move(loadout));
        app.add_systems(app::Update, ecs::sys<muzzle_flash>);
    }
    // The global matrix is set to the local one without the parent's share. That is right as long
    // as the parents stand at the origin; nodes below a displaced parent need their globals set
    // otherwise.
    ecs::Entity node(std::string name, glm::vec3 at, ecs::Entity parent) {
        const ecs::Transform place{at};
        const ecs::Entity entity = world.spawn(ecs::Name{std::move(name)}, place, ecs::GlobalTransform{place.matrix()});
        ecs::set_parent(world, entity, parent);
        return entity;
    }
    ActiveLoadout& loadout() { return world.resource_mut<ActiveLoadout>(); }

    app::App app = app::App::headless();
    ecs::World& world = app.world();
    ecs::Entity root;
};

void expect_near(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// The flash positions stay in the model's own view, unscaled and in the order of the nodes. Only
// the muzzle point is carried over to the world view, with its depth kept.
TEST_F(Muzzle, TwoFlashesGiveTheirXsAndTheSpawnPointIsScaledToTheWorldView) {
    const ecs::Entity body = node("Weapon", {}, root);
    node("GunFlash", {-0.1f, 0.0f, -0.5f}, body);
    const ecs::Entity right = node("GunFlash", {0.1f, 0.0f, -0.5f}, body);
    node("BulletSpawnPoint", {0.1f, -0.1f, -0.4f}, body);
    node("BulletSpawnPoint", {0.1f, 0.0f, -0.5f}, right);  // deeper: the first one found wins
    app.update(1.0 / 64.0);
    ASSERT_EQ(loadout().flash_xs.size(), 2u);
    EXPECT_NEAR(loadout().flash_xs[0], -0.1f, 1e-6f);
    EXPECT_NEAR(loadout().flash_xs[1], 0.1f, 1e-6f);
    ASSERT_TRUE(loadout().muzzle);
    const float k = std::sqrt(3.0f);
    expect_near(*loadout().muzzle, {0.1f * k, -0.1f * k, -0.4f});
}

TEST_F(Muzzle, WithoutASpawnPointTheFirstFlashIsTheMuzzle) {
    node("GunFlash", {0.2f, 0.0f, -0.5f}, root);
    const ecs::Entity deeper = node("Grip", {}, root);
    node("BulletSpawnPoint", {0.0f, 0.0f, -0.9f}, deeper);  // one level down: still found, and it wins
    app.update(1.0 / 64.0);
    expect_near(*loadout().muzzle, {0.0f, 0.0f, -0.9f});
    // The spawn point hangs below this node and has to go with it, which leaves the flash as the
    // fallback.
    world.despawn(deeper);
    app.update(1.0 / 64.0);
    expect_near(*loadout().muzzle, {0.2f * std::sqrt(3.0f), 0.0f, -0.5f});
}

// Spawned this frame: the transforms are set, the globals not propagated yet.
TEST_F(Muzzle, AModelThatJustAppearedIsPlacedByItsTransforms) {
    // The offsets sit on three levels and must be added up: y from the root, x from the body, z
    // from the spawn point, giving (0.1, -0.2, -0.5) before scaling. The identity globals would
    // put the muzzle at the origin.
    world.insert(root, ecs::Transform{glm::vec3(0.0f, -0.2f, 0.0f)});
    const ecs::Entity body = world.spawn(ecs::Name{"Weapon"}, ecs::Transform{glm::vec3(0.1f, 0.0f, 0.0f)}, ecs::GlobalTransform{});
    ecs::set_parent(world, body, root);
    const ecs::Entity spawn = world.spawn(ecs::Name{"BulletSpawnPoint"}, ecs::Transform{glm::vec3(0.0f, 0.0f, -0.5f)},
                                          ecs::GlobalTransform{});
    ecs::set_parent(world, spawn, body);
    app.update(1.0 / 64.0);
    ASSERT_TRUE(loadout().muzzle);
    const float k = std::sqrt(3.0f);
    expect_near(*loadout().muzzle, {0.1f * k, -0.2f * k, -0.5f});
}

TEST_F(Muzzle, AModelWithoutMuzzleNodesHasNoMuzzle) {
    node("Body", {0.0f, 0.0f, -0.5f}, root);
    // A stale value from an earlier model. It must be cleared, unlike in the case with no model at
    // all, where the last values stay.
    loadout().muzzle = glm::vec3(1.0f);
    app.update(1.0 / 64.0);
    EXPECT_FALSE(loadout().muzzle);
    EXPECT_TRUE(loadout().flash_xs.empty());
}

TEST_F(Muzzle, TwoViewModelCamerasLeaveTheMuzzleUnscaled) {
    // With two such cameras there is no single field of view to compare with, so the point must
    // come back as it was placed.
    world.spawn(ViewModelCamera{}, render::PerspectiveProjection{});
    node("BulletSpawnPoint", {0.1f, -0.1f, -0.4f}, root);
    app.update(1.0 / 64.0);
    expect_near(*loadout().muzzle, {0.1f, -0.1f, -0.4f});
}

TEST_F(Muzzle, WithoutAModelTheLastValuesStay) {
    // Nothing to search, so the system must leave both results as they were and not clear them.
    loadout().view_model = std::nullopt;
    loadout().flash_xs = {0.5f};
    loadout().muzzle = glm::vec3(2.0f);
    app.update(1.0 / 64.0);
    EXPECT_EQ(loadout().flash_xs, std::vector<float>{0.5f});
    EXPECT_EQ(loadout().muzzle, glm::vec3(2.0f));
}

class Glow : public ::testing::Test {
protected:
    Glow() {
        world.init_resource<assets::Assets<assets::Material>>();
        world.insert_resource(WeaponOptions{});
        // Meshes are hung below body, not directly below the model, so gun_glow has to recognize
        // them at a deeper level.
        model = world.spawn(ViewModel{});
        body = world.spawn(ecs::Name{"Body"});
        ecs::set_parent(world, body, model);
        app.add_systems(app::Update, ecs::sys<gun_glow>);
    }
    assets::Handle<assets::Material> material(assets::AlphaMode alpha = assets::AlphaMode::Opaque) {
        assets::Material m;
        // Each material gets an image of its own, so a test can tell whose texture ended up in the
        // emissive slot.
        m.base_color_texture.image = images.add(assets::Image{});
        m.alpha_mode = alpha;
        return materials().add(std::move(m));
    }
    // A mesh of the model (or of the world) with the material, seen by gun_glow in the next frame.
    ecs::Entity mesh(const assets::Handle<assets::Material>& handle, bool in_model = true) {
        const ecs::Entity entity = world.spawn(assets::MeshMaterial3d{handle});
        if (in_model) ecs::set_parent(world, entity, body);
        // Runs the system at once, so the probe flag and the glow setting must be in place before
        // mesh() is called.
        app.update(1.0 / 64.0);
        return entity;
    }
    assets::Assets<assets::Material>& materials() { return world.resource_mut<assets::Assets<assets::Material>>(); }
    const assets::Material& material_of(ecs::Entity entity) {
        return *materials().get(world.get<assets::MeshMaterial3d>(entity)->handle);
    }

    app::App app = app::App::headless();
    ecs::World& world = app.world();
    // Kept by the fixture and not inserted into the world; the tests just compare the handles.
    assets::Assets<assets::Image> images;
    ecs::Entity model;
    ecs::Entity body;
};

// The model's mesh is moved to the view model layers and given a changed copy of its material. The
// new handle matters: editing the shared material would make other objects using it glow as well.
TEST_F(Glow, WithProbesTheModelGlowsWithItsOwnTextureByTheGlowSetting) {
    world.insert_resource(lighting::HasProbes{true});
    world.resource_mut<WeaponOptions>().gun_glow = 1.5f;
    const auto shared = material();
    const ecs::Entity entity = mesh(shared);
    EXPECT_EQ(*world.get<render::RenderLayers>(entity), camera::VIEW_MODEL_LAYERS);
    EXPECT_NE(world.get<assets::MeshMaterial3d>(entity)->handle, shared);
    EXPECT_EQ(material_of(entity).emissive, glm::vec3(1.5f));
    EXPECT_EQ(material_of(entity).emissive_texture.image, materials().get(shared)->base_color_texture.image);
    EXPECT_FALSE(material_of(entity).unlit);
    EXPECT_EQ(materials().get(shared)->emissive, glm::vec3(0.0f));  // other users keep their look
}

TEST_F(Glow, TheDefaultGlowIsSixTenths) {
    world.insert_resource(lighting::HasProbes{true});
    EXPECT_EQ(material_of(mesh(material())).emissive, glm::vec3(0.6f));
}

// The layers are still set, but with probes a blended material gets no glowing copy and keeps its
// shared handle.
TEST_F(Glow, WithProbesATransparentMaterialStaysAsItIs) {
    world.insert_resource(lighting::HasProbes{true});
    const auto shared = material(assets::AlphaMode::Blend);
    const ecs::Entity entity = mesh(shared);
    EXPECT_EQ(*world.get<render::RenderLayers>(entity), camera::VIEW_MODEL_LAYERS);
    EXPECT_EQ(world.get<assets::MeshMaterial3d>(entity)->handle, shared);
}

TEST_F(Glow, WithoutProbesTheModelIsUnlit) {
    world.insert_resource(lighting::HasProbes{false});
    // Transparent on purpose: without probes even a blended material gets its unlit copy, while
    // the shared one stays lit.
    const auto shared = material(assets::AlphaMode::Blend);
    const ecs::Entity entity = mesh(shared);
    EXPECT_TRUE(material_of(entity).unlit);
    EXPECT_FALSE(materials().get(shared)->unlit);
}

TEST_F(Glow, MeshesOutsideTheModelAndMaterialsNotLoadedAreLeftAlone) {
    world.insert_resource(lighting::HasProbes{true});
    const auto shared = material();
    const ecs::Entity outside = mesh(shared, false);
    EXPECT_FALSE(world.has<render::RenderLayers>(outside));
    EXPECT_EQ(world.get<assets::MeshMaterial3d>(outside)->handle, shared);

    const assets::Handle<assets::Material> missing = material();
    // The handle stays valid while its material is gone from the store, which looks the same as
    // one still loading.
    materials().remove(missing.id());
    const ecs::Entity waiting = mesh(missing);
    // The layers do not depend on the material and are set right away; the handle stays as it is
    // because there is nothing to copy yet.
    EXPECT_TRUE(world.has<render::RenderLayers>(waiting));
    EXPECT_EQ(world.get<assets::MeshMaterial3d>(waiting)->handle, missing);
}

}  // namespace
}  // namespace weapons
