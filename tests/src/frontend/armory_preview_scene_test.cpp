// The armory preview built as the lobby builds it, headless on the demo export: its camera and
// image, its meshes on layer 3 and unlit, the character's hidden arms and the weapon in its hand.
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/app.hpp"
#include "engine/gltf/gltf.hpp"
#include "frontend/armory_preview.hpp"
#include "frontend/armory_preview_options.hpp"
#include "shell/engine.hpp"
#include "messages/particles.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"
#include "support/demo_text.hpp"
#include "support/log_capture.hpp"

namespace armory_preview {
namespace {

// A headless app with the input, asset, model, scene and animation plugins the preview needs. It
// enters the menu scene on construction, so a test starts with the preview's systems already
// registered.
struct PreviewScene {
    app::App app = app::App::headless();

    PreviewScene() {
        app.add_plugin(window::InputPlugin{});
        app.add_plugin(assets::AssetsPlugin{support::DEMO_EXPORT, 1});
        app.add_plugin(gltf::gltf_plugin);
        app.insert_resource(launch::LaunchOptions{}).insert_resource(PreviewOptions{}).insert_resource(paths::DataDir{support::DEMO_EXPORT});
        app.insert_resource(window::WindowSize{1280, 720});
        // The hook registers only the preview's systems, so the armory's own click and redraw
        // systems do not touch PreviewWeapon and the tests set it themselves.
        app.insert_resource(scene::SceneHooks{{}, add_armory_preview_systems, {}});
        scene::add_scene_messages<particles::Burst>(app);
        app.add_plugin(scene::ScenesPlugin{});
        app.add_plugin(anim::anim_plugin);
        // The request comes before the first update, so that frame already enters the menu.
        scene::request_scene(scene::SceneRequest::Menu{});
        app.update(1.0 / 600.0);
    }
    ecs::World& world() { return app.world(); }
    std::optional<ecs::Entity> named(std::string_view name) {
        // A linear search that returns the first match in query order, so it suits names that
        // occur once.
        for (auto [entity, entity_name] : world().query<ecs::Entity, const ecs::Name&>())
            if (entity_name.value == name) return entity;
        return std::nullopt;
    }
    // Short frames until done holds (the files load on a worker); false after 2000 of them.
    bool frames_until(const std::function<bool()>& done) {
        // The condition is checked before each frame, so one that already holds costs no frame. At
        // most 2000 frames pass, about 3.3 s of game time, while the sleeps give the worker at
        // least 4 s of real time.
        for (int frame = 0; frame < 2000; ++frame) {
            if (done()) return true;
            app.update(1.0 / 600.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The last frame may have fulfilled the condition, so it is asked once more.
        return done();
    }
};

TEST(ArmoryPreviewScene, TheCameraDrawsLayerThreeIntoItsImage) {
    PreviewScene preview;
    preview.app.update(1.0 / 600.0);
    const auto camera = preview.named("armory preview camera");
    ASSERT_TRUE(camera);
    const auto& image = preview.world().resource<PreviewImage>();
    const auto* target = preview.world().resource<assets::Assets<assets::Image>>().get(image.image);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->width, 400u);
    EXPECT_EQ(target->height, 750u);
    EXPECT_EQ(target->format, assets::TextureFormat::Rgba8UnormSrgb);
    const auto& settings = preview.world().component<render::Camera>(*camera);
    EXPECT_EQ(settings.order, -1);
    EXPECT_EQ(settings.target_image, image.image);
    EXPECT_EQ(preview.world().component<render::RenderLayers>(*camera), render::RenderLayers::layer(3));
    EXPECT_EQ(preview.world().component<render::Tonemapping>(*camera), render::Tonemapping::None);
    // 0.5235988 radians is a vertical field of view of 30 degrees.
    EXPECT_NEAR(preview.world().component<render::PerspectiveProjection>(*camera).fov_y, 0.5235988f, 1e-6f);
    const glm::mat4 look = preview.world().component<ecs::GlobalTransform>(*camera).matrix;
    // A camera looks along its own -Z, so forward is the negated third column. Looking down makes
    // forward.y negative, and the arcsine of -forward.y is then the downward angle as a positive
    // number.
    const glm::vec3 forward = -glm::vec3(look[2]);
    EXPECT_NEAR(glm::degrees(std::asin(-forward.y)), 4.07f, 0.01f) << "looks slightly down at the character";
    EXPECT_TRUE(preview.world().resource<PreviewWeapon>().wanted == std::nullopt);
    EXPECT_FALSE(preview.world().resource<PreviewShoot>().shoot);
}

TEST(ArmoryPreviewScene, TheCharacterHoldsTheWeaponOnLayerThreeUnlitWithoutArms) {
    PreviewScene preview;
    preview.world().resource_mut<PreviewWeapon>().wanted = "Weapon3";
    ecs::World& world = preview.world();
    // Looked up anew on each call, because the weapon appears only after some frames and a
    // component pointer should not be kept across them. It is null while nothing is shown.
    const auto held = [&]() -> const HeldWeapon* {
        const auto& shown = world.resource<PreviewWeapon>().shown;
        return shown ? world.get<HeldWeapon>(shown->second) : nullptr;
    };
    // The model and the clips arrive at different times, so the wait needs the weapon to exist,
    // its spawn points to be hidden and its clips to be bound.
    ASSERT_TRUE(preview.frames_until([&] { return held() && held()->spawn_points_hidden && !held()->bindings.empty(); }));
    // One more frame lets inherited visibility and global transforms follow what the last one
    // changed.
    preview.app.update(1.0 / 600.0);

    const auto character = preview.named("armory preview character");
    ASSERT_TRUE(character);
    // The weapon hangs from the character's hand, so this one walk covers the meshes of both.
    const auto below = ecs::descendants_bfs(world, *character);
    int meshes = 0;
    for (const ecs::Entity entity : below) {
        const auto* mesh = world.get<assets::MeshMaterial3d>(entity);
        if (!mesh) continue;
        ++meshes;
        EXPECT_EQ(world.component<render::RenderLayers>(entity), render::RenderLayers::layer(3));
        const auto* material = world.resource<assets::Assets<assets::Material>>().get(mesh->handle);
        ASSERT_NE(material, nullptr);
        EXPECT_TRUE(material->unlit) << world.component<ecs::Name>(entity).value;
    }
    // Without a minimum the loop above would also pass on a character whose meshes had not loaded.
    EXPECT_GE(meshes, 4) << "body, two arms and the weapon's body";
    for (const char* arm : {"Arm_left", "Arm_right"}) {
        const auto entity = preview.named(arm);
        ASSERT_TRUE(entity) << arm;
        EXPECT_EQ(world.component<ecs::Visibility>(*entity), ecs::Visibility::Hidden) << arm;
        // Hidden is the arm's own setting; this is the visibility worked out from it.
        EXPECT_FALSE(world.component<ecs::InheritedVisibility>(*entity).visible) << arm;
    }
    const auto spawn_point = preview.named("BulletSpawnPoint");
    ASSERT_TRUE(spawn_point);
    EXPECT_FALSE(world.component<ecs::InheritedVisibility>(*spawn_point).visible);

    // The grip in the hand, and the weapon where the character holds it: in front of its chest, at
    // 0.63 of its size, inside the preview camera's view.
    const auto hand = preview.named("Weapon_point");
    ASSERT_TRUE(hand);
    const ecs::Transform grip = world.component<ecs::Transform>(*hand);
    // These comparisons are exact, so the grip must be written as fixed values and not come out of
    // a calculation.
    EXPECT_EQ(grip.translation, glm::vec3(-0.04f, 0.0f, -0.52f));
    // glm takes w first, so this is w 0.5 and x, y, z of 0.5, -0.5, -0.5, a unit quaternion.
    EXPECT_EQ(grip.rotation, glm::quat(0.5f, 0.5f, -0.5f, -0.5f));
    EXPECT_EQ(grip.scale, glm::vec3(0.6299208f));
    const ecs::Entity weapon = world.resource<PreviewWeapon>().shown->second;
    EXPECT_EQ(world.component<ecs::Parent>(weapon).entity, *hand);
    EXPECT_EQ(world.component<ecs::Name>(weapon).value, "preview Weapon3");
    EXPECT_EQ(world.component<particles::AssetDir>(weapon).path, "weapons/Weapon3");
    const glm::mat4 placed = world.component<ecs::GlobalTransform>(weapon).matrix;
    // The length of the matrix's first column is the world scale along X. It equals the grip's own
    // scale, so nothing above the hand scales the weapon further.
    EXPECT_NEAR(glm::length(glm::vec3(placed[0])), 0.6299208f, 1e-4f);
    const glm::mat4 body = world.component<ecs::GlobalTransform>(*character).matrix;
    // Taking the weapon's origin into the character's space makes the numbers independent of where
    // the character stands and which way it faces.
    const glm::vec3 in_body = glm::vec3(glm::inverse(body) * placed[3]);
    EXPECT_NEAR(in_body.x, -0.12f, 0.02f);
    EXPECT_NEAR(in_body.y, 1.3f, 0.02f);
    EXPECT_NEAR(in_body.z, 0.3f, 0.02f);
    const auto camera = preview.named("armory preview camera");
    const glm::mat4 view = glm::inverse(world.component<ecs::GlobalTransform>(*camera).matrix);
    // The camera's settings again with the image's 400 by 750 shape, giving the weapon's origin in
    // clip space.
    const glm::vec4 in_view = render::projection_matrix(render::PerspectiveProjection{0.5235988f, 1.0f, 0.1f, 1000.0f}, 400.0f / 750.0f) *
                           view * placed[3];
    // After the division by w the picture runs from -1 to 1, so 0.9 keeps the origin a twentieth
    // of the width off either side. Only the origin is tested, not the whole mesh.
    EXPECT_LT(std::abs(in_view.x / in_view.w), 0.9f);
    EXPECT_LT(std::abs(in_view.y / in_view.w), 0.9f);

    // The weapon's files: its magazine, its clips with profile.json as "Profile", bound to its body.
    const HeldWeapon& state = *held();
    EXPECT_EQ(state.clip_size, 30);
    // The magazine starts full.
    EXPECT_EQ(state.ammo, 30);
    EXPECT_TRUE(state.shoot_sound && state.reload_sound);
    for (const char* clip : {"Profile", "Idle", "Shoot", "Reload"}) EXPECT_TRUE(state.clips.contains(clip)) << clip;
    ASSERT_EQ(state.bindings.at("Profile").size(), 1u);
    EXPECT_EQ(world.component<ecs::Name>(state.bindings.at("Profile").front().first).value, "Body");
}

// Another weapon replaces the one in the hand; none empties it; an id that is not one folder name
// is refused with the data directory's warning, and nothing of its files is read.
TEST(ArmoryPreviewScene, ChangingTheWantedWeaponReplacesTheOneShown) {
    PreviewScene preview;
    ecs::World& world = preview.world();
    // Returns a copy of the id, or an empty string while nothing is shown.
    const auto shown_id = [&] {
        const auto& shown = world.resource<PreviewWeapon>().shown;
        return shown ? shown->first : std::string();
    };
    world.resource_mut<PreviewWeapon>().wanted = "Weapon2";
    ASSERT_TRUE(preview.frames_until([&] { return shown_id() == "Weapon2"; }));
    // The entity is kept to check later that it was despawned and not reused for the next weapon.
    const ecs::Entity first = world.resource<PreviewWeapon>().shown->second;
    world.resource_mut<PreviewWeapon>().wanted = "Weapon7";
    ASSERT_TRUE(preview.frames_until([&] { return shown_id() == "Weapon7"; }));
    preview.app.update(1.0 / 600.0);
    EXPECT_FALSE(world.alive(first));
    // Exactly one HeldWeapon in the world means the exchange left no second one behind.
    EXPECT_EQ((world.query<ecs::Entity, const HeldWeapon&>().count()), 1u);
    // Trace level captures every message from here on, so any other line logged for the refused id
    // would fail the comparison.
    support::LogCapture log{spdlog::level::trace};
    // Joined to "weapons/" this leads back to the existing Weapon3 folder, so the refusal comes
    // from the form of the path and not from a missing file.
    world.resource_mut<PreviewWeapon>().wanted = "../weapons/Weapon3";
    // A refused id still counts as shown, with a HeldWeapon that stays empty.
    ASSERT_TRUE(preview.frames_until([&] { return shown_id() == "../weapons/Weapon3"; }));
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "warning refusing \"weapons/../weapons/Weapon3/weapon.gltf\": not a path inside the data directory"});
    const HeldWeapon& refused = world.component<HeldWeapon>(world.resource<PreviewWeapon>().shown->second);
    EXPECT_TRUE(refused.clips.empty());
    EXPECT_EQ(refused.clip_size, 0);
    world.resource_mut<PreviewWeapon>().wanted.reset();
    preview.app.update(1.0 / 600.0);
    preview.app.update(1.0 / 600.0);
    // Clearing the wish takes the weapon away and leaves no entity with a HeldWeapon.
    EXPECT_FALSE(world.resource<PreviewWeapon>().shown);
    EXPECT_EQ((world.query<ecs::Entity, const HeldWeapon&>().count()), 0u);
}

}  // namespace
}  // namespace armory_preview
