// The screens' images: the one-time texel conversion with its SDF step, override crops, texture
// uv rectangles, and textures that arrive after the layout ran.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/server.hpp"
#include "engine/window/window.hpp"
#include "ngui/image_systems.hpp"
#include "ngui/ngui_options.hpp"
#include "ngui/node_methods.hpp"
#include "screen_app.hpp"
#include "shell/engine.hpp"
#include "support/temp_folder.hpp"

namespace ngui {
namespace {

using testing::root;
using testing::ScreenApp;
using testing::widget;

using Texel = std::array<std::uint8_t, 4>;

// One texel before and after the conversion. With sdf set, the alpha is read as a distance instead
// of a coverage.
struct TexelCase {
    const char* name;
    Texel before;
    std::optional<SdfParams> sdf;
    Texel after;
};

class TexelConversion : public ::testing::TestWithParam<TexelCase> {};

// The conversion works in place. Fully opaque and fully transparent texels stay as they are, while
// those between get a new alpha that depends on their luminance: half-covered white drops to 78
// and half-covered black rises to 200.
TEST_P(TexelConversion, RewritesThePartlyTransparentTexels) {
    const AlphaTable table = alpha_correction_table();
    Texel texel = GetParam().before;
    convert_texels(texel, table, GetParam().sdf);
    EXPECT_EQ(texel, GetParam().after);
}

// The SDF cases use an edge of 0.5 and a smoothing of 0.02 unless given. Alpha 122 is 0.478, below
// 0.48, and becomes 0; 133 is 0.522, above 0.52, and becomes 255. For 128 the smoothstep position
// is 0.549, which gives 0.573 or 146. The colour always turns white, and a smoothing of 0 is a
// hard step.
INSTANTIATE_TEST_SUITE_P(
    Table, TexelConversion,
    ::testing::Values(TexelCase{"OpaqueKeepsItsBytes", {10, 20, 30, 255}, std::nullopt, {10, 20, 30, 255}},
                      TexelCase{"TransparentKeepsItsBytes", {10, 20, 30, 0}, std::nullopt, {10, 20, 30, 0}},
                      TexelCase{"WhiteAtHalf", {255, 255, 255, 128}, std::nullopt, {255, 255, 255, 78}},
                      TexelCase{"BlackAtHalf", {0, 0, 0, 128}, std::nullopt, {0, 0, 0, 200}},
                      TexelCase{"NearTheBackgroundKeepsItsAlpha", {40, 40, 40, 100}, std::nullopt, {40, 40, 40, 100}},
                      TexelCase{"SdfBelowTheEdge", {0, 0, 0, 122}, SdfParams{}, {255, 255, 255, 0}},
                      TexelCase{"SdfAboveTheEdge", {0, 0, 0, 133}, SdfParams{}, {255, 255, 255, 255}},
                      // 146 after the smoothstep, then the table's entry for white.
                      TexelCase{"SdfOnTheEdge", {9, 9, 9, 128}, SdfParams{}, {255, 255, 255, 97}},
                      TexelCase{"SdfWithoutSmoothingJustBelow", {0, 0, 0, 127}, SdfParams{0.5f, 0.0f}, {255, 255, 255, 0}},
                      TexelCase{"SdfWithoutSmoothingJustAbove", {0, 0, 0, 128}, SdfParams{0.5f, 0.0f}, {255, 255, 255, 255}}),
    [](const auto& test) { return std::string(test.param.name); });

// The table has an entry for each pair of alpha and luminance, at alpha * 256 + luminance.
// Luminances from 30 to 64 must map alpha to itself, and 29 and 65 check that the band ends
// exactly there.
TEST(AlphaTable, LuminancesNearTheBackgroundKeepTheirAlpha) {
    const AlphaTable table = alpha_correction_table();
    ASSERT_EQ(table.size(), 65536u);
    for (int v : {30, 47, 64})
        for (int a : {1, 77, 254}) EXPECT_EQ(table[static_cast<std::size_t>(a * 256 + v)], a) << "v " << v << " a " << a;
    EXPECT_NE(table[128 * 256 + 29], 128);
    EXPECT_NE(table[128 * 256 + 65], 128);
}

// A node whose texture has a material. A missing shader name is passed on as such, to test that it
// is not taken for an SDF shader.
NodeDef textured(std::string png, std::optional<std::string> shader, std::map<std::string, float> floats = {}) {
    NodeDef node = widget("T", 0, {0, 0, 8, 8});
    node.texture.emplace().png = std::move(png);
    node.texture->material = MaterialDef{std::move(shader), std::move(floats)};
    return node;
}

// The match is on "SDF" anywhere in the shader's name and respects case, so "ui/sdf" does not
// count. When two nodes use one image, the later node's parameters replace the earlier ones as a
// whole: tuned.png ends with the default smoothing 0.02 and not with 0.1.
TEST(SdfParams, FromShadersThatNameSdfWithTheirFloats) {
    const auto params = collect_sdf_params(std::vector<NodeDef>{
        textured("plain.png", "Unlit/Transparent"), textured("lower.png", "ui/sdf"), textured("middle.png", "UI/MySDFText"),
        textured("tuned.png", "SDF", {{"_Outline", 0.3f}, {"_Smooth", 0.1f}}), textured("tuned.png", "SDF", {{"_Outline", 0.4f}}),
        textured("none.png", std::nullopt)});
    EXPECT_EQ(params, (std::map<std::string, SdfParams>{{"middle.png", {}}, {"tuned.png", {0.4f, 0.02f}}}));
}

// A screen app that runs the texel conversion on every update, with helpers to place small images
// and read them back.
struct ConversionApp {
    ScreenApp screens;
    ecs::World& world() { return screens.world(); }
    assets::Assets<assets::Image>& store() { return world().resource_mut<assets::Assets<assets::Image>>(); }

    ConversionApp() { screens.app.add_systems(app::Update, ecs::sys<convert_atlas_texels>); }

    // White at alpha 128, which a single conversion turns into 78. A second one would change it
    // again, so the alpha tells how often the image was converted.
    ImageHandle half_white() {
        assets::Image image;
        image.width = 1;
        image.height = 1;
        image.data = {255, 255, 255, 128};
        return store().add(std::move(image));
    }
    // Places the images in the two maps the conversion has to look through, the atlases and the
    // plain textures.
    NguiScreen screen_using(const ImageHandle& atlas, const ImageHandle& texture) {
        NguiScreen screen;
        screen.atlases["Atlas"] = {atlas, AtlasDef{}};
        screen.textures["picture.png"] = texture;
        return screen;
    }
    // Reads the fourth byte, so the image must be in the store and have four bytes per texel.
    std::uint8_t alpha(const ImageHandle& image) { return store().get(image)->data[3]; }
};

// The image is reached four times in the first frame, as atlas and as texture of two screens, and
// again in later frames. Its alpha must stay at the value of one conversion.
TEST(ConvertAtlasTexels, AnImageSharedOrKeptAcrossScenesIsConvertedOnce) {
    ConversionApp app;
    const ImageHandle shared = app.half_white();
    app.screens.add(app.screen_using(shared, shared));
    app.screens.add(app.screen_using(shared, shared));
    app.screens.frame();
    EXPECT_EQ(app.alpha(shared), 78);
    app.screens.frame();
    // The next scene's systems start with fresh state of their own.
    app.screens.app.add_systems(app::Update, [](ecs::Query<const NguiScreen&> screens, ecs::ResMut<assets::Assets<assets::Image>> images,
                                                       ecs::Local<AlphaTable> table) {
        // The wrapper has its own Local table, so it begins as empty as a newly started system.
        // The record of which images are done must therefore outlive a system's local state, or
        // the alpha would fall below 78 here.
        convert_atlas_texels(screens, std::move(images), std::move(table));
    });
    app.screens.frame();
    EXPECT_EQ(app.alpha(shared), 78);
}

// The handle exists before its image does. The first frame converts the other image, and that must
// not mark the whole screen as finished: the late image still has to go from 128 to 200.
TEST(ConvertAtlasTexels, AnImageStillLoadingIsConvertedOnceItArrives) {
    ConversionApp app;
    const ImageHandle loading = app.store().reserve_handle();
    const ImageHandle other = app.half_white();
    app.screens.add(app.screen_using(other, loading));
    app.screens.frame();
    assets::Image arrived;
    arrived.width = 1;
    arrived.height = 1;
    arrived.data = {0, 0, 0, 128};
    // Stored under the reserved id, so the handle the screen already holds now finds it.
    app.store().insert(loading.id(), std::move(arrived));
    app.screens.frame();
    EXPECT_EQ(app.alpha(loading), 200);
}

// The four-channel Unorm format is converted like the default one. The two-channel image has no
// colour and alpha bytes in the expected places, so it must be left alone.
TEST(ConvertAtlasTexels, OtherFormatsAreLeftAsTheyAre) {
    ConversionApp app;
    assets::Image floats;
    floats.width = 1;
    floats.height = 1;
    floats.format = assets::TextureFormat::Rgba8Unorm;
    floats.data = {255, 255, 255, 128};
    // Passed as a copy, because the same object is changed and added again below.
    const ImageHandle rgba = app.store().add(floats);
    floats.format = assets::TextureFormat::Rg8Unorm;
    floats.data = {255, 128};
    const ImageHandle rg = app.store().add(floats);
    app.screens.add(app.screen_using(rgba, rg));
    app.screens.frame();
    EXPECT_EQ(app.alpha(rgba), 78);
    EXPECT_EQ(app.store().get(rg)->data, (std::vector<std::uint8_t>{255, 128}));
}

// ---- Override crops and uv rectangles --------------------------------------------------------

struct CoverCase {
    const char* name;
    glm::vec2 image;
    glm::vec2 box;
    std::optional<ui::TexelRect> shown;
};

// The part of an image that fills a box without distortion, in texels from the top left. For 200 x
// 100 in a square box the full height is kept and the width cut to 100, leaving 50 on either side.
// For 100 x 200 in a 2:1 box the height is cut to 50, from 75 to 125. A box or image without
// extent has no aspect, hence no rectangle.
class CoverRect : public ::testing::TestWithParam<CoverCase> {};

TEST_P(CoverRect, CentredAndUnstretched) { EXPECT_EQ(cover_rect(GetParam().image, GetParam().box), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(
    Table, CoverRect,
    ::testing::Values(CoverCase{"WideImageSquareBox", {200, 100}, {10, 10}, ui::TexelRect{{50, 0}, {150, 100}}},
                      CoverCase{"TallImageWideBox", {100, 200}, {20, 10}, ui::TexelRect{{0, 75}, {100, 125}}},
                      CoverCase{"SameAspect", {64, 32}, {20, 10}, ui::TexelRect{{0, 0}, {64, 32}}},
                      CoverCase{"BoxWithoutWidth", {64, 32}, {0, 10}, std::nullopt},
                      CoverCase{"ImageWithoutHeight", {64, 0}, {20, 10}, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

// The uv is a corner and a size measured from the bottom left, while texels count from the top. In
// the second case u 0.25 to 0.75 gives x 64 to 192, and v 0 to 0.25 is the lowest quarter, y 192
// to 256.
TEST(UvTexels, VCountsUpFromTheBottom) {
    EXPECT_EQ(uv_texels({0.0f, 0.5f, 1.0f, 0.5f}, {256, 256}), (ui::TexelRect{{0, 0}, {256, 128}}));
    EXPECT_EQ(uv_texels({0.25f, 0.0f, 0.5f, 0.25f}, {256, 256}), (ui::TexelRect{{64, 192}, {192, 256}}));
}

struct RectApp {
    ScreenApp screens;
    RectApp() {
        // Chained so that the order is fixed: layout first, then the override images, then the uv
        // rectangles.
        screens.app.add_systems(app::Update, ecs::chain(ecs::sys<ngui_layout>, ecs::sys<ngui_apply_images>,
                                                               ecs::sys<ngui_apply_texture_rects>));
    }
    ImageHandle image(std::uint32_t width, std::uint32_t height) {
        assets::Image made;
        made.width = width;
        made.height = height;
        made.data.assign(std::size_t{width} * height * 4, 255);
        return screens.add_image(std::move(made));
    }
    // Reads the rectangle from the node's widget entity, which must exist by then, so frames have
    // to run first. No value means that the whole image is shown.
    std::optional<ui::TexelRect> shown(ecs::Entity screen, std::size_t node) {
        return screens.world().component<ui::ImageNode>(*screens.widget(screen, node)).rect;
    }
};

NodeDef uv_texture(glm::vec4 uv) {
    NodeDef node = widget("Picture", 0, {0, 0, 20, 10});
    node.texture.emplace().png = "picture.png";
    node.texture->uv = uv;
    return node;
}

// Node 1 has only an override, nodes 2 and 3 only a uv, and node 4 both. Node 4 would show the
// upper half of the picture if the uv were applied over the override; its 2:1 box crops the 100 x
// 200 image to rows 75 to 125 instead.
TEST(ImageRects, AnOverrideCoversItsBoxAndATextureShowsItsUvPart) {
    RectApp app;
    NguiScreen screen;
    screen.nodes = {root(), widget("Avatar", 0, {0, 0, 10, 10}), uv_texture({0, 0.5f, 1, 0.5f}), uv_texture({0, 0, 1, 1}),
                    uv_texture({0, 0.5f, 1, 0.5f})};
    screen.widget_entities.resize(5);
    screen.hit_entities.resize(5);
    screen.textures["picture.png"] = app.image(256, 256);
    const auto entity = app.screens.add(std::move(screen));
    set_image(app.screens.screen(entity), 1, app.image(200, 100));
    set_image(app.screens.screen(entity), 4, app.image(100, 200));
    for (int i = 0; i < 4; ++i) app.screens.frame();
    EXPECT_EQ(app.shown(entity, 1), (ui::TexelRect{{50, 0}, {150, 100}}));
    EXPECT_EQ(app.shown(entity, 2), (ui::TexelRect{{0, 0}, {256, 128}})) << "the upper half";
    EXPECT_EQ(app.shown(entity, 3), std::nullopt) << "the whole image is left alone";
    EXPECT_EQ(app.shown(entity, 4), (ui::TexelRect{{0, 75}, {100, 125}})) << "an override wins over the uv";
}

// Writing the same rectangle every frame would flag the image component as changed and cause
// needless work downstream, so the systems must compare before they write.
TEST(ImageRects, AnUnchangedCropMarksNothing) {
    RectApp app;
    NguiScreen screen;
    screen.nodes = {root(), widget("Avatar", 0, {0, 0, 10, 10})};
    screen.widget_entities.resize(2);
    screen.hit_entities.resize(2);
    const auto entity = app.screens.add(std::move(screen));
    set_image(app.screens.screen(entity), 1, app.image(200, 100));
    for (int i = 0; i < 4; ++i) app.screens.frame();
    const ecs::Entity avatar = *app.screens.widget(entity, 1);
    // Starts as true, so the test fails if the probe never runs.
    bool changed = true;
    // Runs in the last stage, after the update systems have had their chance to write. The flag is
    // captured by reference and overwritten each frame, so only the final frame counts; the
    // probe's first run may still see the component's earlier changes as new.
    app.screens.app.add_systems(app::Last, [&changed, avatar](ecs::Query<ecs::Entity, ecs::Changed<ui::ImageNode>> nodes) {
        changed = nodes.get(avatar).has_value();
    });
    app.screens.frame();
    app.screens.frame();
    EXPECT_FALSE(changed);
}

// ---- Textures that arrive after the layout ---------------------------------------------------

TEST(LoadingTextures, AppearOnceLoadedUnlessTheirLoadFailed) {
    support::TempFolder folder;
    window::RgbImage picture{2, 2, std::vector<std::uint8_t>(12, 200)};
    // The save returns an error on failure, so an empty result means success.
    ASSERT_FALSE(window::save_png(folder.path() / "picture.png", picture));
    ScreenApp app;
    assets::AssetServer& server = app.world().insert_resource(assets::AssetServer(folder.path(), 1));
    server.register_asset(app.world().resource<assets::Assets<assets::Image>>());
    // Nothing moves finished loads into the store here: the image stays loading until the test puts it there.
    server.register_loader<assets::Image>({"png"}, [](assets::LoadContext&) -> core::Result<assets::Image> {
        return assets::Image{};
    });
    NodeDef loading = widget("Loading", 0, {0, 0, 8, 8});
    loading.texture.emplace().png = "picture.png";
    NodeDef failed = widget("Failed", 0, {0, 0, 8, 8});
    failed.texture.emplace().png = "missing.png";
    NguiScreen screen;
    screen.nodes = {root(), loading};
    screen.widget_entities.resize(2);
    screen.hit_entities.resize(2);
    screen.textures["picture.png"] = server.load<assets::Image>("picture.png");
    // Copied while screen is still whole, since it is moved into the app further down. The copy
    // brings along the entity lists, already sized for two nodes.
    NguiScreen broken = screen;
    broken.nodes = {root(), failed};
    // The handle is stored under the name the node uses, although the path it was loaded from is a
    // different one, outside the server's folder, for which no image turns up.
    broken.textures = {{"missing.png", server.load<assets::Image>("../missing.png")}};
    const auto entity = app.add(std::move(screen));
    const auto never = app.add(std::move(broken));
    app.frame();
    EXPECT_FALSE(app.widget(entity, 1));
    // A screen with an image on the way must stay dirty, because nothing else would trigger a new
    // layout when it arrives. One whose load failed must come to rest, or it would be laid out
    // every frame for good.
    EXPECT_TRUE(app.screen(entity).dirty) << "laid out again until the image is there";
    EXPECT_FALSE(app.screen(never).dirty) << "a failed load is not waited for";
    const ImageHandle handle = app.screen(entity).textures.at("picture.png");
    // Plays the part of the finished load by filling the id that the screen's handle already
    // refers to.
    app.world().resource_mut<assets::Assets<assets::Image>>().insert(handle.id(), assets::Image{});
    app.frame();
    app.frame();
    EXPECT_TRUE(app.widget(entity, 1));
    EXPECT_FALSE(app.widget(never, 1));
}

}  // namespace
}  // namespace ngui
