// Lightmaps and material fixes on hand-made entities, with the demo export's lightmap image.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/transform.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "world/lighting.hpp"
#include "world/map_options.hpp"

namespace lighting {
namespace {

// The export is read from the build directory, so it has to be there before these tests run.
const std::filesystem::path DEMO = std::filesystem::path(QUILL_BINARY_DIR) / "demo-export";

// The four numbers are two opposite corners, not a corner and a size. Here (0.5, 0.5) and (0.25,
// 0.75) are reversed in x but not in y, so the minimum (0.25, 0.5) mixes both corners.
TEST(LightmapRect, TakesThePerAxisMinimumAndMaximumOfTheCorners) {
    const render::Lightmap lightmap = lightmap_of(LightmapExtras{"lm.png", {0.5f, 0.5f, 0.25f, 0.75f}}, {});
    EXPECT_EQ(lightmap.uv_min, glm::vec2(0.25f, 0.5f));
    EXPECT_EQ(lightmap.uv_max, glm::vec2(0.5f, 0.75f));
    EXPECT_TRUE(lightmap.bicubic);
}

// The x values run backwards on purpose: the corners (1, 0) and (0.5, 1) must come out as minimum
// (0.5, 0) and maximum (1, 1).
constexpr const char* LIGHTMAP_EXTRAS = R"({"lightmap": "lightmap_0.png", "lightmap_rect": [1.0, 0.0, 0.5, 1.0]})";

class Lightmaps : public testing::Test {
protected:
    // The options go in before the first frame. The default argument lets the test framework
    // construct the fixture without arguments, and the derived fixture passes true.
    explicit Lightmaps(bool no_lightmaps = false) {
        app_.add_plugin(assets::AssetsPlugin{DEMO, 2});
        map::MapOptions options;
        options.no_lightmaps = no_lightmaps;
        app_.insert_resource(options);
        app_.insert_resource(scene::CurrentMap{"arena"});
        app_.add_systems(app::Update, ecs::sys<apply_lightmaps>);
    }
    ecs::World& world() { return app_.world(); }
    assets::Handle<assets::Material> add_material(bool unlit, assets::AlphaMode mode) {
        assets::Material material;
        material.unlit = unlit;
        material.alpha_mode = mode;
        return world().resource_mut<assets::Assets<assets::Material>>().add(material);
    }
    // Without a parent the mesh is a root. With one it becomes a direct child, which decides
    // whether the parent's extras reach it.
    ecs::Entity mesh(const assets::Handle<assets::Material>& material, std::optional<ecs::Entity> parent = std::nullopt) {
        const ecs::Entity e = world().spawn(assets::Mesh3d{}, assets::MeshMaterial3d{material});
        if (parent) ecs::set_parent(world(), e, *parent);
        return e;
    }
    // Loading an image takes more than one frame: a frame asks for it, the wait lets the loading
    // finish, and a later frame can use the result. Checking after a single update would be too
    // early.
    void settle() {
        for (int frame = 0; frame < 5; ++frame) {
            app_.update(1.0 / 60.0);
            world().resource<assets::AssetServer>().wait_idle();
        }
    }
    const render::Lightmap* lightmap(ecs::Entity e) { return world().get<render::Lightmap>(e); }
    // The lookup is dereferenced without a check, so pass an entity that has a material, such as
    // one made by mesh().
    const assets::Handle<assets::Material>& material_of(ecs::Entity e) { return world().get<assets::MeshMaterial3d>(e)->handle; }
    const assets::Material& material(const assets::Handle<assets::Material>& handle) {
        return *world().resource<assets::Assets<assets::Material>>().get(handle);
    }

    app::App app_ = app::App::headless();
};

// The extras sit on a node without a mesh, and the lightmap goes exactly one level down. The
// grandchild hangs below a lit mesh and still gets nothing.
TEST_F(Lightmaps, ANodeLightsItsMeshChildrenButNotTheirChildren) {
    const auto unlit = add_material(true, assets::AlphaMode::Opaque);
    const ecs::Entity node = world().spawn(gltf::GltfExtras{LIGHTMAP_EXTRAS});
    const ecs::Entity first = mesh(unlit, node);
    const ecs::Entity second = mesh(unlit, node);
    const ecs::Entity grandchild = mesh(unlit, first);
    settle();
    EXPECT_EQ(lightmap(node), nullptr);  // it has no mesh
    EXPECT_EQ(lightmap(grandchild), nullptr);
    for (const ecs::Entity child : {first, second}) {
        ASSERT_NE(lightmap(child), nullptr);
        EXPECT_EQ(lightmap(child)->uv_min, glm::vec2(0.5f, 0.0f));
        EXPECT_EQ(lightmap(child)->uv_max, glm::vec2(1.0f, 1.0f));
        EXPECT_TRUE(lightmap(child)->image);
    }
    // The two share one lit copy of their unlit material; the grandchild keeps the original.
    EXPECT_EQ(material_of(first), material_of(second));
    EXPECT_NE(material_of(first), unlit);
    EXPECT_FALSE(material(material_of(first)).unlit);
    EXPECT_EQ(material_of(grandchild), unlit);
    // The original asset must stay unlit because other meshes, here the grandchild, still use it.
    // Editing it in place would change them too.
    EXPECT_TRUE(material(unlit).unlit);
}

// Extras on an entity that has a mesh light that entity itself. Unlit blended and additive
// materials still get the lightmap component but keep their own material, unlike opaque ones,
// which are swapped for a lit copy.
TEST_F(Lightmaps, AMeshNodeIsLitItselfAndBlendedUnlitMaterialsStayUnlit) {
    const auto blended = add_material(true, assets::AlphaMode::Blend);
    const auto added = add_material(true, assets::AlphaMode::Add);
    const ecs::Entity pane = mesh(blended);
    world().insert(pane, gltf::GltfExtras{LIGHTMAP_EXTRAS});
    const ecs::Entity glow = mesh(added);
    world().insert(glow, gltf::GltfExtras{LIGHTMAP_EXTRAS});
    const ecs::Entity unmarked = mesh(blended);
    // A lightmap name without a rectangle is incomplete, so the entity is treated as having no
    // lightmap.
    world().insert(unmarked, gltf::GltfExtras{R"({"lightmap": "lightmap_0.png"})"});
    settle();
    ASSERT_NE(lightmap(pane), nullptr);
    ASSERT_NE(lightmap(glow), nullptr);
    EXPECT_EQ(material_of(pane), blended);
    EXPECT_EQ(material_of(glow), added);
    EXPECT_EQ(lightmap(unmarked), nullptr);
}

// The extras are well formed and name a file that does not exist. The component must wait for a
// loaded image, so the mesh ends without one instead of with an empty handle.
TEST_F(Lightmaps, AMissingImageGivesNoLightmap) {
    const auto lit = add_material(false, assets::AlphaMode::Opaque);
    const ecs::Entity floor = mesh(lit);
    world().insert(floor, gltf::GltfExtras{R"({"lightmap": "missing.png", "lightmap_rect": [0, 0, 1, 1]})"});
    settle();
    EXPECT_EQ(lightmap(floor), nullptr);
}

// The option has to be in place when the app is set up, so it is chosen by a constructor and needs
// a fixture of its own.
class NoLightmaps : public Lightmaps {
protected:
    NoLightmaps() : Lightmaps(true) {}
};

TEST_F(NoLightmaps, TheSwitchLeavesEveryMeshAsItIs) {
    const auto unlit = add_material(true, assets::AlphaMode::Opaque);
    const ecs::Entity floor = mesh(unlit);
    world().insert(floor, gltf::GltfExtras{LIGHTMAP_EXTRAS});
    settle();
    EXPECT_EQ(lightmap(floor), nullptr);
    // The switch also covers the material swap: an unlit mesh turned lit but left without a
    // lightmap would look wrong.
    EXPECT_EQ(material_of(floor), unlit);
}

// ---- material fixes ------------------------------------------------------------------------------

class MaterialFixes : public testing::Test {
protected:
    // The stores and the message queue are created by hand, as this fixture does not add the asset
    // plugin. The systems are run one at a time by run_scene, and no frames are needed.
    MaterialFixes() {
        app_.world().insert_resource(assets::Assets<assets::Material>{});
        app_.world().insert_resource(assets::Assets<assets::Image>{});
        app_.add_message<assets::AssetEvent<assets::Material>>();
    }
    assets::Assets<assets::Material>& materials() { return app_.world().resource_mut<assets::Assets<assets::Material>>(); }
    const assets::Material& material(const assets::Handle<assets::Material>& handle) { return *materials().get(handle); }
    // One scene's run of the system: its local state is fresh, as after a scene build.
    template <class System>
    void run_scene(System system) {
        ecs::Schedule schedule("scene");
        schedule.add(system);
        schedule.run(app_.world());
    }

    app::App app_ = app::App::headless();
};

TEST_F(MaterialFixes, NewMaterialsGetTheMapsLightmapExposureAndNoReflectance) {
    const auto handle = materials().add(assets::Material{});
    auto& events = app_.world().resource_mut<ecs::Messages<assets::AssetEvent<assets::Material>>>();
    // Adding to the store by hand is paired with an explicit Added event, which is what tells the
    // system about the new material.
    events.write({assets::AssetEventKind::Added, handle.id()});
    map::MapInfo info;
    info.lightmap_scale = 1.5f;
    app_.world().insert_resource(info);
    run_scene(ecs::sys<lighting_asset_events>);
    EXPECT_FLOAT_EQ(material(handle).lightmap_exposure, 1.5f);
    EXPECT_FLOAT_EQ(material(handle).reflectance, 0.0f);

    // The second material arrives after the map info has changed, so it shows that the scale is
    // taken from the current map at the time the event is handled.
    const auto later = materials().add(assets::Material{});
    events.write({assets::AssetEventKind::Added, later.id()});
    app_.world().insert_resource(map::MapInfo{});  // no readable info.json: scale 0
    run_scene(ecs::sys<lighting_asset_events>);
    EXPECT_FLOAT_EQ(material(later).lightmap_exposure, 0.0f);
}

struct BlendCase {
    const char* name;
    const char* extras;
    bool additive;
};

// The comparison is exact in case and length. Extras that cannot be parsed are ignored like extras
// without the member.
constexpr BlendCase BLEND_CASES[] = {
    {"Add", R"({"blend": "add"})", true},
    {"CapitalAdd", R"({"blend": "Add"})", false},
    {"Additive", R"({"blend": "additive"})", false},
    {"NoMember", R"({"shader": "add"})", false},
    {"NotJson", R"({"blend": )", false},
};

class BlendExtras : public MaterialFixes, public testing::WithParamInterface<BlendCase> {};

// Both properties must change together or not at all, so the same flag is expected for the blend
// mode and for unlit.
TEST_P(BlendExtras, OnlyTheExactTextAddMakesAnUnlitAdditiveMaterial) {
    const auto handle = materials().add(assets::Material{});
    app_.world().spawn(gltf::GltfMaterialExtras{GetParam().extras}, assets::MeshMaterial3d{handle});
    run_scene(ecs::sys<apply_blend_extras>);
    EXPECT_EQ(material(handle).alpha_mode == assets::AlphaMode::Add, GetParam().additive);
    EXPECT_EQ(material(handle).unlit, GetParam().additive);
}

INSTANTIATE_TEST_SUITE_P(Texts, BlendExtras, testing::ValuesIn(BLEND_CASES), support::CaseName{});

// The factor is what the base alpha gets multiplied by, and nullopt means the alpha is left alone.
// Empty stats stand for a material whose texture does not change the result.
struct AlphaCase {
    const char* name;
    glm::vec4 base_srgb;
    AlphaStats stats;
    std::optional<float> factor;
};

const AlphaCase ALPHA_CASES[] = {
    {"WhiteHalfAlpha", {1, 1, 1, 0.5f}, {}, 0.64708f},
    {"Opaque", {1, 1, 1, 1}, {}, std::nullopt},                        // k = 1
    {"FullyTransparentTexture", {1, 1, 1, 0.5f}, {1, 0}, std::nullopt},  // k = 0
    {"NearTheBackground", {0.3f, 0.3f, 0.3f, 0.5f}, {}, std::nullopt},    // |F| < 0.02
    {"DarkTextureHalfVisible", {1, 1, 1, 1}, {0.5f, 0.5f}, 0.80119f},
};

class AlphaFix : public testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaFix, GivesTheFactorOfAGammaSpaceBlendOrNone) {
    const auto factor = alpha_fix_factor(GetParam().base_srgb, GetParam().stats);
    // Whether a factor exists is settled first, so the comparison below can dereference both
    // sides.
    ASSERT_EQ(factor.has_value(), GetParam().factor.has_value());
    if (factor) {
        EXPECT_NEAR(*factor, *GetParam().factor, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Materials, AlphaFix, testing::ValuesIn(ALPHA_CASES), support::CaseName{});

// The RGBA texels are opaque white, clear black, clear white and opaque black. The mean alpha is
// 2/4 = 0.5. The clear texels have no weight in the luminance, which leaves (1 + 0)/2 = 0.5.
TEST(AlphaStatsOfTexels, WeighLuminanceByAlpha) {
    const std::uint8_t texels[] = {255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255};
    const auto stats = alpha_stats(texels);
    ASSERT_TRUE(stats);
    EXPECT_FLOAT_EQ(stats->luminance, 0.5f);
    EXPECT_FLOAT_EQ(stats->alpha, 0.5f);
    // With a single clear texel the weights add up to 0. The luminance is then defined as 0, not
    // the result of a division by zero.
    const std::uint8_t clear[] = {255, 255, 255, 0};
    EXPECT_FLOAT_EQ(alpha_stats(clear)->luminance, 0.0f);
}

// White at alpha 0.5 has the factor 0.64708, so the new alpha is 0.5 * 0.64708 = 0.32354. The
// second run starts with fresh system state, so the record that a material is done has to outlive
// the system's locals; otherwise the alpha would be lowered again.
TEST_F(MaterialFixes, TheAlphaFixIsMadeOncePerMaterialAcrossSceneBuilds) {
    assets::Material pane;
    pane.alpha_mode = assets::AlphaMode::Blend;
    pane.base_color = {1, 1, 1, 0.5f};
    const auto handle = materials().add(pane);
    // The same colour without the blend mode: a low alpha alone does not make a material
    // transparent, so it keeps its 0.5.
    assets::Material solid;
    solid.base_color = {1, 1, 1, 0.5f};
    const auto opaque = materials().add(solid);
    run_scene(ecs::sys<fix_transparent_alpha>);
    EXPECT_NEAR(material(handle).base_color.a, 0.32354f, 1e-4f);
    EXPECT_FLOAT_EQ(material(opaque).base_color.a, 0.5f);
    run_scene(ecs::sys<fix_transparent_alpha>);  // the next scene finds the same asset
    EXPECT_NEAR(material(handle).base_color.a, 0.32354f, 1e-4f);
}

// The multiplier 2 turns 0.5 into 1.0. Applied again for the second scene it would give 2.0, so
// the asset must be recognised as already done.
TEST_F(MaterialFixes, ASkyMaterialSharedByTwoScenesGetsItsColourOnce) {
    assets::Material sky;
    sky.base_color = {0.5f, 0.5f, 0.5f, 1};
    const auto handle = materials().add(sky);
    const char* extras = R"({"sky": {"mult": 2, "scroll": [0, 0], "fog": false}})";
    const ecs::Entity mesh = app_.world().spawn(gltf::GltfMaterialExtras{extras}, assets::MeshMaterial3d{handle});
    run_scene(ecs::sys<setup_sky_material>);
    EXPECT_FLOAT_EQ(material(handle).base_color.r, 1.0f);
    // The mesh is replaced while the material handle stays, as when another scene reuses the
    // asset. A mark kept on the entity would be lost here.
    app_.world().despawn(mesh);
    app_.world().spawn(gltf::GltfMaterialExtras{extras}, assets::MeshMaterial3d{handle});
    run_scene(ecs::sys<setup_sky_material>);
    EXPECT_FLOAT_EQ(material(handle).base_color.r, 1.0f);
    EXPECT_TRUE(material(handle).unlit);
}

}  // namespace
}  // namespace lighting
