/*
 * Runs the map lighting set-up on a small world and checks what it leaves behind: lights, the
 * probe volume, ambient light, fog and the clear colour. The fixture supplies the resources the
 * systems read, and a temporary data folder stands for the installed maps. A test first writes
 * probe files or replaces MapInfo, then runs one system, then queries the world. The order
 * matters, since the systems act on what is there when they run.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/ecs/transform.hpp"
#include "shell/engine.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"
#include "world/lighting.hpp"
#include "world/lighting_units.hpp"
#include "world/map_options.hpp"

namespace lighting {
namespace {

// The resolution is pasted in as raw JSON, so a test can pass any grid it likes. The bounds are
// fixed, which puts the centre at (5, 2, 5).
std::string probes_json(std::string_view resolution) {
    return "{\"resolution\": " + std::string(resolution) + ", \"min\": [0, 0, 0], \"max\": [10, 4, 10]}";
}

// The defaults make the expected units easy to work out: intensity 1 and range 5 reduce the point
// light formula to its constant. The name is built from the type's number, so lights of one type
// share a name.
map::LightDef light(map::LightType type, map::BakeMode baked = map::BakeMode::Other) {
    map::LightDef def;
    def.name = "light " + std::to_string(static_cast<int>(type));
    def.type = type;
    def.color = {1, 1, 1};
    def.intensity = 1.0f;
    def.range = 5.0f;
    def.direction = {0, -1, 0};
    def.baked = baked;
    return def;
}

class LightingTest : public ::testing::Test {
protected:
    // CurrentMap has to agree with the folder used in write_probes, or the grid would not be
    // found. MapInfo starts with defaults, and tests that need more insert their own over it. The
    // clear colour is a recognisable value, so a test can tell whether fog set-up replaced it.
    LightingTest() {
        world_.insert_resource(map::MapOptions{});
        world_.insert_resource(map::MapInfo{});
        world_.insert_resource(paths::DataDir{data_.path()});
        world_.insert_resource(scene::CurrentMap{"arena"});
        world_.insert_resource(assets::Assets<assets::Image>{});
        world_.insert_resource(window::ClearColor{0.45f, 0.65f, 0.9f});
    }
    // The byte count is given separately from the resolution, so that a test can make the two
    // disagree. The content is all zeros because these tests look at the size and not at the light
    // values.
    void write_probes(std::string_view resolution, std::size_t bytes) {
        data_.write("maps/arena/probes.json", probes_json(resolution));
        data_.write("maps/arena/probes.bin", std::string(bytes, '\0'));
    }
    void run_lights() { run(ecs::sys<setup_map_lights>); }
    template <class System>
    void run(System system) {
        ecs::Schedule schedule("test");
        schedule.add(system);
        schedule.run(world_);
    }
    // Call this after run_lights: the fixture does not insert HasProbes, the set-up system does.
    bool has_probes() { return world_.resource<HasProbes>().value; }
    std::size_t volumes() { return world_.query<const render::IrradianceVolume&>().count(); }

    // Declared before world_, so it is constructed first and destroyed last; the world's DataDir
    // points into this folder.
    support::TempFolder data_;
    ecs::World world_;
};

TEST_F(LightingTest, ValidGridSpawnsTheVolumeAtTheGridsCentre) {
    support::LogCapture log;
    // One probe takes 48 bytes, so this grid of 108 probes needs a file of 5184 bytes.
    write_probes("[6, 3, 6]", 6 * 3 * 6 * 48);
    run_lights();
    EXPECT_TRUE(has_probes());
    auto volume = world_.query<const ecs::Name&, const ecs::Transform&, const render::IrradianceVolume&, const render::RenderLayers&>().single();
    ASSERT_TRUE(volume);
    const auto& [name, transform, probes, layers] = *volume;
    EXPECT_EQ(name.value, "light probes");
    EXPECT_EQ(transform.translation, glm::vec3(5, 2, 5));
    // The volume is one probe spacing larger than the grid: along x the spacing is 10 / 5 = 2,
    // giving 12, and along y it is 4 / 2 = 2, giving 6.
    EXPECT_EQ(transform.scale, glm::vec3(12, 6, 12));
    EXPECT_EQ(layers, render::RenderLayers::layer(0).with(1));
    EXPECT_FALSE(probes.affects_lightmapped);
    const assets::Image* image = world_.resource<assets::Assets<assets::Image>>().get(probes.voxels);
    ASSERT_TRUE(image);
    // 6 * 6 * 18 is 648 texels, six for each of the 108 probes. At 8 bytes for an Rgba16Float
    // texel that makes the 48 bytes per probe in the file.
    EXPECT_EQ(image->width, 6u);
    EXPECT_EQ(image->height, 6u);
    EXPECT_EQ(image->depth, 18u);
    EXPECT_EQ(image->format, assets::TextureFormat::Rgba16Float);
    EXPECT_EQ(image->dimension, assets::TextureDimension::D3);
    EXPECT_FALSE(image->keep_cpu_data);
    EXPECT_NE(log.text().find("info light probes: 6x3x6 irradiance volume, [12.0, 6.0, 12.0] m"), std::string::npos) << log.text();
    // With probes in place the ambient light drops to 0, so the two do not add up; the same
    // default map without probes gets 1.
    EXPECT_EQ(world_.resource<render::AmbientLight>().brightness, 0.0f);
}

struct BadGrid {
    const char* name;
    const char* resolution;
    std::size_t bytes;
};

// LightingTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class BadGridTest : public LightingTest, public ::testing::WithParamInterface<BadGrid> {};

TEST_P(BadGridTest, GivesTheWarningAndNoProbes) {
    support::LogCapture log;
    write_probes(GetParam().resolution, GetParam().bytes);
    run_lights();
    EXPECT_FALSE(has_probes());
    EXPECT_EQ(volumes(), 0u);
    EXPECT_NE(log.text().find("warning probes.bin has the wrong size; re-run export_probes.py"), std::string::npos) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadGridTest,
    ::testing::Values(BadGrid{"one_byte_short", "[4, 2, 3]", 1151}, BadGrid{"one_byte_over", "[4, 2, 3]", 1153},
                      BadGrid{"zero_component_empty_file", "[0, 2, 3]", 0},
                      // 48 * X * Y * Z wraps to 0 in 64 bits, the size of an empty file.
                      BadGrid{"product_wraps", "[4294967295, 4294967295, 4294967295]", 0},
                      BadGrid{"beyond_texture_limit", "[1, 1100, 1]", 1100 * 48}),
    [](const ::testing::TestParamInfo<BadGrid>& info_case) { return std::string(info_case.param.name); });

// The first run finds no files, the second a resolution with two numbers instead of three. Neither
// may log, unlike a size mismatch, which gives a warning.
TEST_F(LightingTest, MissingOrBrokenFilesGiveNoProbesQuietly) {
    support::LogCapture log;
    run_lights();
    data_.write("maps/arena/probes.json", "{\"resolution\": [1, 1], \"min\": [0, 0, 0], \"max\": [1, 1, 1]}");
    data_.write("maps/arena/probes.bin", std::string(48, '\0'));
    run_lights();
    EXPECT_FALSE(has_probes());
    EXPECT_EQ(log.text(), "");
}

TEST_F(LightingTest, NoProbesSwitchSkipsAValidGrid) {
    write_probes("[1, 1, 1]", 48);
    world_.resource_mut<map::MapOptions>().no_probes = true;
    run_lights();
    EXPECT_FALSE(has_probes());
    EXPECT_EQ(volumes(), 0u);
}

struct AmbientCase {
    const char* name;
    map::AmbientMode mode;
    std::optional<float> intensity;
    float brightness;
};

class AmbientTest : public LightingTest, public ::testing::WithParamInterface<AmbientCase> {};

// The sky colour is set in each case, yet the brightness never depends on it here; the colour goes
// to the ambient light separately, converted to linear.
TEST_P(AmbientTest, BrightnessFollowsModeThenIntensity) {
    map::MapInfo info;
    info.render.ambient_mode = GetParam().mode;
    info.render.ambient_intensity = GetParam().intensity;
    info.render.ambient_sky = glm::vec3(0.5f);
    world_.insert_resource(info);
    run_lights();
    const auto& ambient = world_.resource<render::AmbientLight>();
    EXPECT_FLOAT_EQ(ambient.brightness, GetParam().brightness);
    EXPECT_NEAR(ambient.color.r, 0.2140411f, 1e-5f);  // sRGB 0.5 as linear
    EXPECT_FALSE(ambient.affects_lightmapped);
}

INSTANTIATE_TEST_SUITE_P(Cases, AmbientTest,
                         ::testing::Values(AmbientCase{"flat_wins", map::AmbientMode::Flat, 0.5f, 1.0f},
                                           AmbientCase{"an_unknown_mode_wins", map::AmbientMode::Other, 0.5f, 1.0f},
                                           AmbientCase{"skybox_takes_intensity", map::AmbientMode::Skybox, 0.5f, 0.5f},
                                           AmbientCase{"nothing_given", map::RenderSettings{}.ambient_mode, std::nullopt, 1.0f}),
                         [](const ::testing::TestParamInfo<AmbientCase>& info_case) { return std::string(info_case.param.name); });

TEST_F(LightingTest, LightsGetPhysicalUnitsAndOnlyTheFirstSunCastsShadows) {
    map::MapInfo info;
    using Type = map::LightType;
    using Bake = map::BakeMode;
    // The list covers each way a sun can be baked, followed by one light of each other type. The
    // last has an unknown type and must not turn into a point or spot light, or the single() calls
    // below would find two.
    info.lights = {light(Type::Directional, Bake::Baked), light(Type::Directional, Bake::Realtime),
                   light(Type::Directional, Bake::Mixed), light(Type::Directional),
                   light(Type::Point), light(Type::Spot), light(Type::Other)};
    // The exported angle spans the whole cone, so 90 degrees gives an outer half angle of 45 and
    // an inner one of 33.75.
    info.lights[5].spot_angle = 90.0f;
    world_.insert_resource(info);
    run_lights();
    std::vector<render::DirectionalLight> suns;
    for (auto [sun] : world_.query<const render::DirectionalLight&>()) suns.push_back(sun);
    ASSERT_EQ(suns.size(), 3u);  // the baked-only one is skipped and keeps the shadow for the next
    EXPECT_TRUE(suns[0].shadows);
    EXPECT_TRUE(suns[0].affects_lightmapped_diffuse);  // only a realtime light
    for (const std::size_t later : {1u, 2u}) {
        EXPECT_FALSE(suns[later].shadows);
        EXPECT_FALSE(suns[later].affects_lightmapped_diffuse);
    }
    EXPECT_FLOAT_EQ(suns[0].lux, std::numbers::pi_v<float>);
    auto point = world_.query<const render::PointLight&, const ecs::Transform&>().single();
    ASSERT_TRUE(point);
    EXPECT_NEAR(std::get<0>(*point).lumens, 19.7392f, 1e-3f);
    EXPECT_FLOAT_EQ(std::get<0>(*point).range, 5.0f);
    EXPECT_FALSE(std::get<0>(*point).shadows);
    auto spot = world_.query<const render::SpotLight&>().single();
    ASSERT_TRUE(spot);
    EXPECT_NEAR(std::get<0>(*spot).outer_angle, 0.7853982f, 1e-6f);
    EXPECT_NEAR(std::get<0>(*spot).inner_angle, 0.5890486f, 1e-6f);
}

TEST_F(LightingTest, NoSunSwitchSpawnsNoLightsButKeepsAmbientAndProbes) {
    write_probes("[1, 1, 1]", 48);
    map::MapInfo info;
    info.lights = {light(map::LightType::Directional), light(map::LightType::Point)};
    world_.insert_resource(info);
    // The switch drops the point light as well as the sun, although its name mentions just the
    // sun.
    world_.resource_mut<map::MapOptions>().no_sun = true;
    run_lights();
    EXPECT_EQ(world_.query<const render::DirectionalLight&>().count(), 0u);
    EXPECT_EQ(world_.query<const render::PointLight&>().count(), 0u);
    EXPECT_TRUE(has_probes());
    EXPECT_TRUE(world_.contains_resource<render::AmbientLight>());
}

TEST_F(LightingTest, FogGoesOnTheCameraWithItsColourAsClearColour) {
    map::MapInfo info;
    info.render.fog = true;
    info.render.fog_mode = map::FogMode::Linear;
    info.render.fog_color = glm::vec3(0.5f, 0.25f, 1.0f);
    world_.insert_resource(info);
    const ecs::Entity camera = world_.spawn(render::Camera{});
    run(ecs::sys<setup_map_fog>);
    ASSERT_TRUE(world_.get<render::Exposure>(camera));
    EXPECT_EQ(world_.get<render::Exposure>(camera)->ev100, UNIT_EV100);
    EXPECT_EQ(*world_.get<render::Tonemapping>(camera), render::Tonemapping::None);
    const auto* fog = world_.get<render::DistanceFog>(camera);
    ASSERT_TRUE(fog);
    EXPECT_EQ(fog->falloff.kind, render::FogFalloffKind::Linear);
    // The map gives no fog distances, so these are the fallback start and end.
    EXPECT_EQ(fog->falloff.start, 0.0f);
    EXPECT_EQ(fog->falloff.end, 300.0f);
    EXPECT_EQ(fog->directional_light_color.a, 0.0f);
    // The fog colour is converted to linear, while the clear colour below keeps the map's sRGB
    // numbers unchanged: 0.5 becomes 0.214 in one and stays 0.5 in the other.
    EXPECT_NEAR(fog->color.r, 0.2140411f, 1e-5f);
    const auto& clear = world_.resource<window::ClearColor>();
    EXPECT_EQ(clear.r, 0.5f);
    EXPECT_EQ(clear.g, 0.25f);
    EXPECT_EQ(clear.b, 1.0f);
}

TEST_F(LightingTest, FogOffLeavesTheClearColourAndStillSetsExposure) {
    map::MapInfo info;
    info.render.fog_color = glm::vec3(0.1f);
    world_.insert_resource(info);
    const ecs::Entity camera = world_.spawn(render::Camera{});
    run(ecs::sys<setup_map_fog>);
    EXPECT_TRUE(world_.get<render::Exposure>(camera));
    EXPECT_FALSE(world_.get<render::DistanceFog>(camera));
    EXPECT_EQ(world_.resource<window::ClearColor>().r, 0.45f);
}

TEST_F(LightingTest, FogModesPickTheirFalloff) {
    for (const auto& [mode, kind] : {std::pair{map::FogMode::Exponential, render::FogFalloffKind::Exponential},
                                     std::pair{map::FogMode::ExponentialSquared, render::FogFalloffKind::ExponentialSquared}}) {
        map::MapInfo info;
        info.render.fog = true;
        info.render.fog_mode = mode;
        world_.insert_resource(info);
        const ecs::Entity camera = world_.spawn(render::Camera{});
        run(ecs::sys<setup_map_fog>);
        ASSERT_TRUE(world_.get<render::DistanceFog>(camera));
        EXPECT_EQ(world_.get<render::DistanceFog>(camera)->falloff.kind, kind);
        EXPECT_EQ(world_.get<render::DistanceFog>(camera)->falloff.density, 0.01f);
        // Fog set-up needs exactly one camera, so the old one has to go before the next mode is
        // tried.
        world_.despawn(camera);
    }
}

// With two cameras there is no telling which one to set up, so neither gets an exposure, not even
// the default one.
TEST_F(LightingTest, TwoCamerasMeanNoFogSetUp) {
    world_.spawn(render::Camera{});
    world_.spawn(render::Camera{});
    run(ecs::sys<setup_map_fog>);
    EXPECT_EQ(world_.query<const render::Exposure&>().count(), 0u);
}

}  // namespace
}  // namespace lighting
