/*
 * Checks how a map's sky settings become a brightness, a rotation, a texture offset and changes to
 * materials. The first tests call the plain functions with hand-worked numbers. The SkyMaterials
 * tests instead spawn meshes whose extras hold JSON text, step an app through three chained sky
 * systems, and then read back the material store and the mesh components. Meshes have to be
 * spawned before the frames run, because the systems find their work in the world.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/transform.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "world/lighting.hpp"

namespace lighting {
namespace {

struct BrightnessCase {
    const char* name;
    glm::vec3 tint;
    float brightness;
};

// Blue shows the channel weight at work: 0.07 to the power 2.2 is 0.0028788. A negative luminance
// has no real 2.2th power, so 0 is expected there instead of NaN.
constexpr BrightnessCase BRIGHTNESS_CASES[] = {
    {"White", {1, 1, 1}, 1.0f},
    {"MidGrey", {0.5f, 0.5f, 0.5f}, 0.21764f},
    {"Blue", {0, 0, 1}, 0.0028788f},
    {"NegativeLuminance", {-1, -1, -1}, 0.0f},
};

class SkyBrightness : public testing::TestWithParam<BrightnessCase> {};

TEST_P(SkyBrightness, IsTheTintsLuminanceToThePower22) {
    EXPECT_NEAR(sky_brightness(GetParam().tint), GetParam().brightness, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Tints, SkyBrightness, testing::ValuesIn(BRIGHTNESS_CASES), support::CaseName{});

TEST(SkyRotation, TurnsAboutUpByTheMapsDegrees) {
    const glm::quat none = sky_rotation(0.0f);
    EXPECT_FLOAT_EQ(none.w, 1.0f);
    EXPECT_FLOAT_EQ(none.y, 0.0f);
    // A quaternion stores half the angle, so a quarter turn shows up as the sine and cosine of
    // pi/4.
    const glm::quat quarter = sky_rotation(90.0f);
    EXPECT_NEAR(quarter.y, std::sin(0.7853982f), 1e-6f);
    EXPECT_NEAR(quarter.w, std::cos(0.7853982f), 1e-6f);
    EXPECT_FLOAT_EQ(quarter.x, 0.0f);
    EXPECT_FLOAT_EQ(quarter.z, 0.0f);
    const glm::vec3 turned = quarter * glm::vec3(0, 0, -1);  // north becomes west
    EXPECT_NEAR(turned.x, -1.0f, 1e-6f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-6f);
}

TEST(SkyScroll, UMovesAtATwentiethOfItsSpeedAndVAtItsSpeed) {
    // After 2.5 s U has moved 1 * 2.5 / 20 = 0.125. V has moved 2.5, of which the whole turns are
    // dropped and the rest is negated, giving -0.5.
    const glm::vec2 offset = sky_scroll_offset({1, 1}, 2.5);
    EXPECT_FLOAT_EQ(offset.x, 0.125f);
    EXPECT_FLOAT_EQ(offset.y, -0.5f);
    // U reaches 10 * 3 / 20 = 1.5 and wraps to 0.5; V reaches 0.9, less than one turn, so just its
    // sign changes.
    const glm::vec2 wrapped = sky_scroll_offset({10, 0.3f}, 3.0);
    EXPECT_NEAR(wrapped.x, 0.5f, 1e-6f);
    EXPECT_NEAR(wrapped.y, -0.9f, 1e-6f);
}

gltf::GltfMaterialExtras extras(std::string text) { return {std::move(text)}; }

class SkyMaterials : public testing::Test {
protected:
    SkyMaterials() {
        app_.world().insert_resource(assets::Assets<assets::Material>{});
        // The chain fixes the order within an update, so a sky material is set up before the
        // scroll system runs in that same frame.
        app_.add_systems(app::Update, ecs::chain(ecs::sys<hide_skybox_meshes>, ecs::sys<setup_sky_material>, ecs::sys<scroll_material_uvs>));
    }
    assets::Assets<assets::Material>& materials() { return app_.world().resource_mut<assets::Assets<assets::Material>>(); }
    assets::Handle<assets::Material> add_material(glm::vec4 color) {
        assets::Material material;
        material.base_color = color;
        return materials().add(material);
    }
    ecs::Entity spawn_mesh(const assets::Handle<assets::Material>& material, std::string text) {
        return app_.world().spawn(assets::MeshMaterial3d{material}, extras(std::move(text)));
    }
    const assets::Material& material(const assets::Handle<assets::Material>& handle) { return *materials().get(handle); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) app_.update(0.25);
    }

    app::App app_;
};

constexpr const char* SCROLLING = R"({"shader": "Sky", "sky": {"mult": 2, "scroll": [1, 1], "fog": true}})";

// Two meshes over two frames give four chances to apply the multiplier, but it may act once. Red
// is then 0.25 * 2 = 0.5 raised to 2.2; a second pass would start from that result and miss the
// expected value. Alpha stays out of the calculation.
TEST_F(SkyMaterials, ASharedSkyMaterialIsChangedAndLoggedOnce) {
    support::LogCapture log;
    const auto sky = add_material({0.25f, 0.5f, 1.0f, 0.75f});
    spawn_mesh(sky, SCROLLING);
    spawn_mesh(sky, SCROLLING);
    frames(2);
    const assets::Material& m = material(sky);
    EXPECT_TRUE(m.unlit);
    EXPECT_TRUE(m.double_sided);
    EXPECT_TRUE(m.fog_enabled);
    EXPECT_NEAR(m.base_color.r, std::pow(0.5f, 2.2f), 1e-6f);
    EXPECT_NEAR(m.base_color.g, 1.0f, 1e-6f);
    EXPECT_NEAR(m.base_color.b, std::pow(2.0f, 2.2f), 1e-5f);
    EXPECT_FLOAT_EQ(m.base_color.a, 0.75f);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"info sky material: x2 fog=true scroll=[1, 1]"});
    ASSERT_NE(app_.world().get_resource<ScrollingSkyMaterials>(), nullptr);
    EXPECT_EQ(app_.world().resource<ScrollingSkyMaterials>().entries.size(), 1u);
}

TEST_F(SkyMaterials, ExtrasThatAreNoSkyLeaveTheMaterialAlone) {
    const auto still = add_material({1, 1, 1, 1});
    const auto invalid = add_material({1, 1, 1, 1});
    const auto plain = add_material({1, 1, 1, 1});
    spawn_mesh(still, R"({"sky": {"mult": 2, "scroll": [0, 0], "fog": false}})");
    // A scroll needs two numbers. With one, the whole sky block is refused, so the material does
    // not even become unlit.
    spawn_mesh(invalid, R"({"sky": {"mult": 2, "scroll": [0.1], "fog": false}})");
    spawn_mesh(plain, R"({"shader": "Standard"})");
    frames(1);
    EXPECT_TRUE(material(still).unlit);
    EXPECT_FALSE(material(still).fog_enabled);
    EXPECT_FALSE(material(invalid).unlit);
    EXPECT_FALSE(material(plain).unlit);
    EXPECT_EQ(app_.world().get_resource<ScrollingSkyMaterials>(), nullptr);  // no scroll, no list
}

TEST_F(SkyMaterials, TheScrollFollowsTheGameClockAndStopsWhilePaused) {
    const auto sky = add_material({1, 1, 1, 1});
    spawn_mesh(sky, SCROLLING);
    frames(10);  // 2.5 s of game time in steps of 0.25 s
    // Column 2 of the 3x3 matrix is the translation, so it must match sky_scroll_offset for speed
    // (1, 1) at 2.5 s.
    EXPECT_FLOAT_EQ(material(sky).uv_transform[2].x, 0.125f);
    EXPECT_FLOAT_EQ(material(sky).uv_transform[2].y, -0.5f);
    EXPECT_FLOAT_EQ(material(sky).uv_transform[2].z, 1.0f);
    app_.world().resource_mut<app::GameTime>().paused = true;
    frames(3);
    EXPECT_FLOAT_EQ(material(sky).uv_transform[2].x, 0.125f);
    EXPECT_FLOAT_EQ(material(sky).uv_transform[2].y, -0.5f);
}

TEST_F(SkyMaterials, OnlyAStringStartingWithSkyboxSlashHidesAMesh) {
    const auto plain = add_material({1, 1, 1, 1});
    const ecs::Entity sky_mesh = spawn_mesh(plain, R"({"shader": "Skybox/6 Sided"})");
    // A JSON key counts as a string too, while the mesh below fails twice: one value lacks the
    // slash and the other has the prefix in the middle.
    const ecs::Entity key_mesh = spawn_mesh(plain, R"({"Skybox/Cube": 1})");
    const ecs::Entity other = spawn_mesh(plain, R"({"shader": "Skybox", "path": "a/Skybox/b"})");
    frames(1);
    const auto* hidden = app_.world().get<ecs::Visibility>(sky_mesh);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(*hidden, ecs::Visibility::Hidden);
    ASSERT_NE(app_.world().get<ecs::Visibility>(key_mesh), nullptr);
    EXPECT_EQ(app_.world().get<ecs::Visibility>(other), nullptr);
}

}  // namespace
}  // namespace lighting
