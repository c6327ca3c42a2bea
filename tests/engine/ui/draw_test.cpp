/*
 * Draws small trees of UI nodes with GL and compares single pixels, batch counts and rebuild
 * counts with values worked out by hand. A test adds nodes to a UiApp, calls draw, then reads
 * pixels at the coordinates the boxes were laid out in, y running down from the top. Colours are
 * given in sRGB but mixed in linear light, so expected bytes for mixes are not plain averages. The
 * last tests look at when a kept frame is built again and at the arithmetic of slice stops alone.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "ui_gl.hpp"

namespace quill::ui {
namespace {

using testing::box;
using testing::UiApp;

// In byte steps per channel, to allow for rounding in the sRGB conversions.
constexpr int TOLERANCE = 2;

// The three channels are checked separately, so a failure names both the channel and the sampled
// place.
void expect_rgb(render::testing::Rgb seen, int r, int g, int b, const char* where) {
    EXPECT_NEAR(seen.r, r, TOLERANCE) << where;
    EXPECT_NEAR(seen.g, g, TOLERANCE) << where;
    EXPECT_NEAR(seen.b, b, TOLERANCE) << where;
}

// Flattens the colours to RGBA bytes in the order given, so a list reads row by row from the top
// of the image.
std::vector<std::uint8_t> texels(std::initializer_list<std::array<std::uint8_t, 4>> colors) {
    std::vector<std::uint8_t> out;
    for (const auto& c : colors) out.insert(out.end(), c.begin(), c.end());
    return out;
}

constexpr std::array<std::uint8_t, 4> RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255},
    WHITE{255, 255, 255, 255};

class UiDraw : public testing::UiGlTest {
protected:
    // The UI's window has the size of the render target, so one layout pixel is one target pixel.
    UiApp ui{{SIZE.x, SIZE.y}};

    ecs::Entity filled(Node node, glm::vec4 srgb) {
        const auto entity = ui.node(node);
        ui.world().insert(entity, BackgroundColor{srgb});
        return entity;
    }
    ecs::Entity image_node(Node node, ImageNode image) {
        const auto entity = ui.node(node);
        ui.world().insert(entity, std::move(image));
        return entity;
    }
    // 4 x 4 texels: red, green / blue, white quadrants.
    assets::Handle<assets::Image> quadrants() {
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // Rows 0 and 1 are the upper half: row 0 of the data is the top of the image on
                // screen.
                const auto& c = y < 2 ? (x < 2 ? RED : GREEN) : (x < 2 ? BLUE : WHITE);
                rgba.insert(rgba.end(), c.begin(), c.end());
            }
        return add_image(4, 4, std::move(rgba));
    }
};

TEST_F(UiDraw, BackgroundsBlendInLinearLightAndLeaveTheRestAlone) {
    filled(box(0, 0, 16, 16), {1.0f, 0.0f, 0.0f, 1.0f});
    filled(box(32, 0, 16, 16), {1.0f, 1.0f, 1.0f, 0.5f});
    draw(ui);
    expect_rgb(pixel(8, 8), 255, 0, 0, "solid");
    // Half white over black is linear 0.5: sRGB 188, where blending the bytes would give 128.
    expect_rgb(pixel(40, 8), 188, 188, 188, "half");
    expect_rgb(pixel(8, 40), 0, 0, 0, "outside");
}

TEST_F(UiDraw, ClearBytesOutsideTheNodesSurviveThePass) {
    filled(box(0, 0, 8, 8), {0.0f, 0.0f, 1.0f, 1.0f});
    // The clear colour comes back as its own bytes: 0.2 x 255 = 51, 0.4 x 255 = 102, 0.6 x 255 =
    // 153.
    draw(ui, {0.2f, 0.4f, 0.6f});
    expect_rgb(pixel(40, 40), 51, 102, 153, "untouched");
}

TEST_F(UiDraw, StretchedImagesShowTheirSubRectangleFlippedAndTinted) {
    // Each 32 pixel box shows 4 texels a side, 8 pixels per texel, or 16 pixels per quadrant.
    // Samples 8 or 24 pixels into a box are thus in the middle of a quadrant, away from the colour
    // edges.
    const auto image = quadrants();
    image_node(box(0, 0, 32, 32), ImageNode{image});
    image_node(box(32, 0, 32, 32), ImageNode{.image = image, .flip_x = true, .flip_y = true});
    // Texels 2 to 4 across and 0 to 2 down are the green quadrant alone, which must fill the whole
    // box. Both samples, near opposite corners, are therefore green.
    image_node(box(0, 32, 32, 32), ImageNode{.image = image, .rect = TexelRect{{2, 0}, {4, 2}}});
    image_node(box(32, 32, 32, 32), ImageNode{.image = image, .tint_srgb = {1.0f, 0.0f, 1.0f, 1.0f}});
    draw(ui);
    expect_rgb(pixel(8, 8), 255, 0, 0, "top left");
    expect_rgb(pixel(24, 8), 0, 255, 0, "top right");
    expect_rgb(pixel(8, 24), 0, 0, 255, "bottom left");
    expect_rgb(pixel(24, 24), 255, 255, 255, "bottom right");
    // This is (8, 8) within the second box. Flipped both ways it shows the opposite quadrant, the
    // white one.
    expect_rgb(pixel(40, 8), 255, 255, 255, "flipped top left");
    expect_rgb(pixel(56, 24), 255, 0, 0, "flipped bottom right");
    expect_rgb(pixel(4, 36), 0, 255, 0, "sub-rectangle");
    expect_rgb(pixel(28, 60), 0, 255, 0, "sub-rectangle");
    expect_rgb(pixel(56, 56), 255, 0, 255, "tinted white");
}

TEST_F(UiDraw, NineSliceCornersKeepTheirScaledSizeWhileTheCentreStretches) {
    // 3 x 3 texels: a red ring round a blue centre, borders of one texel drawn 4 pixels wide.
    const auto ring = add_image(3, 3, texels({RED, RED, RED, RED, BLUE, RED, RED, RED, RED}));
    // Sliced, the centre begins 4 pixels in, so the sample at y = 6 is already blue. The plain
    // image below stretches 3 texels over 20 pixels, about 6.7 each, so 5 pixels down is still in
    // its red top row.
    image_node(box(0, 0, 40, 40), ImageNode{.image = ring, .mode = ImageMode::sliced({1, 1, 1, 1}, 4)});
    image_node(box(0, 44, 40, 20), ImageNode{.image = ring});
    draw(ui);
    expect_rgb(pixel(1, 1), 255, 0, 0, "corner");
    expect_rgb(pixel(20, 2), 255, 0, 0, "top edge");
    expect_rgb(pixel(38, 20), 255, 0, 0, "right edge");
    expect_rgb(pixel(20, 6), 0, 0, 255, "centre just inside the border");
    expect_rgb(pixel(20, 20), 0, 0, 255, "centre");
    // Stretched, the same point lies in the top row of texels.
    expect_rgb(pixel(20, 44 + 5), 255, 0, 0, "stretched");
}

TEST_F(UiDraw, TiledImagesRepeatAtTheirScaledTexelSize) {
    // 2 x 1 texels: red, green; tiles of 8 x 4 pixels.
    const auto stripes = add_image(2, 1, texels({RED, GREEN}));
    image_node(box(0, 0, 32, 16), ImageNode{.image = stripes, .mode = ImageMode::tiled(4)});
    draw(ui);
    // All four are 1 pixel into a tile of 8, within the red texel's 4 pixels. The next line
    // samples 6 pixels in, within the green texel, and at y = 13, in the fourth row of tiles.
    for (int x : {1, 9, 17, 25}) expect_rgb(pixel(x, 2), 255, 0, 0, "first texel of a tile");
    for (int x : {6, 14, 22, 30}) expect_rgb(pixel(x, 13), 0, 255, 0, "second texel of a tile");
}

TEST_F(UiDraw, GradientsInterpolateInLinearLight) {
    const auto linear = ui.node(box(0, 0, 32, 64));
    ui.world().insert(linear, BackgroundGradient{.stops = {{{0, 0, 0, 1}, 0}, {{1, 1, 1, 1}, 1}}});
    const auto radial = ui.node(box(32, 0, 32, 32));
    ui.world().insert(radial, BackgroundGradient{.kind = GradientKind::Radial,
                                                 .radius = 0.5f,
                                                 .stops = {{{1, 0, 0, 1}, 0.2f}, {{0, 0, 1, 1}, 1}}});
    draw(ui);
    // The centre of row 0 lies 0.5 / 64 of the way down, linear 0.008, which is about byte 22; the
    // last row is just as close to the white end. Hence bounds here instead of exact bytes.
    EXPECT_LT(pixel(16, 0).r, 30);
    EXPECT_GT(pixel(16, 63).r, 235);
    // Halfway down is linear 0.5.
    expect_rgb(pixel(16, 32), 188, 188, 188, "middle of the linear gradient");
    // The first stop at 0.2 keeps everything within about 2.3 pixels of the centre pure red; this
    // pixel's centre is 0.7 away.
    expect_rgb(pixel(48, 16), 255, 0, 0, "inside the first stop of the radial gradient");
    // The radius is half of the half diagonal (about 11.3 pixels): beyond it the last colour.
    expect_rgb(pixel(33, 1), 0, 0, 255, "corner of the radial gradient");
}

TEST_F(UiDraw, RotationTurnsTheBoxAboutItsCentre) {
    // The bar covers x 12 to 52 and y 27 to 37, centred on (32, 32). A quarter turn swaps the
    // extents to x 27 to 37 and y 12 to 52, so the two samples below trade places between inside
    // and outside.
    const auto bar = filled(box(12, 27, 40, 10), {0, 1, 0, 1});
    ui.world().insert(bar, UiRotation{std::numbers::pi_v<float> / 2});
    draw(ui);
    expect_rgb(pixel(32, 16), 0, 255, 0, "above the centre, inside once turned");
    expect_rgb(pixel(16, 32), 0, 0, 0, "left of the centre, outside once turned");
}

TEST_F(UiDraw, ChildrenTurnWithTheirParent) {
    for (const float degrees : {90.0f, 45.0f}) {
        // Each angle gets a tree of its own, so only one turned box is drawn at a time.
        UiApp turned{{SIZE.x, SIZE.y}};
        // A 40 x 40 box in the middle, a red 10 x 10 child in its top-left corner.
        const auto parent = turned.node(box(12, 12, 40, 40));
        turned.world().insert(parent, UiRotation{degrees * std::numbers::pi_v<float> / 180.0f});
        const auto corner = turned.node(box(0, 0, 10, 10), parent);
        turned.world().insert(corner, BackgroundColor{{1, 0, 0, 1}});
        draw(turned);
        // The corner's centre (17, 17), 15 up and left of the middle, turns clockwise with the box.
        const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
        // Rotates the offset (-15, -15) about (32, 32) with y pointing down. A quarter turn gives
        // (47, 17), an eighth gives (32, 11). The eighth also catches a child that is moved
        // correctly only for right angles.
        const int x = static_cast<int>(std::lround(32.0f - 15.0f * std::cos(radians) + 15.0f * std::sin(radians)));
        const int y = static_cast<int>(std::lround(32.0f - 15.0f * std::sin(radians) - 15.0f * std::cos(radians)));
        expect_rgb(pixel(x, y), 255, 0, 0, degrees == 90.0f ? "turned a quarter: top right" : "turned an eighth: top middle");
        // The parent has no background, so once the child has turned away this point shows the
        // black clear colour.
        expect_rgb(pixel(17, 17), 0, 0, 0, "left where it was laid out");
    }
}

TEST_F(UiDraw, HigherStackingDrawsOnTop) {
    const auto lifted = filled(box(0, 0, 32, 32), {1, 0, 0, 1});
    ui.world().insert(lifted, GlobalZIndex{1});
    // Added after the lifted node and overlapping it from (16, 16) to (32, 32). By tree order
    // alone it would cover that corner.
    filled(box(16, 16, 32, 32), {0, 0, 1, 1});
    const auto sibling_low = filled(box(0, 40, 32, 16), {0, 1, 0, 1});
    ui.world().insert(sibling_low, ZIndex{3});
    filled(box(16, 40, 32, 16), {1, 1, 1, 1});
    draw(ui);
    expect_rgb(pixel(24, 24), 255, 0, 0, "global z above tree order");
    expect_rgb(pixel(40, 30), 0, 0, 255, "only the later node");
    expect_rgb(pixel(24, 48), 0, 255, 0, "local z above the later sibling");
}

TEST_F(UiDraw, OneDrawPerRunOfOneTexture) {
    const auto a = quadrants();
    const auto b = add_image(1, 1, texels({WHITE}));
    for (int i = 0; i < 3; ++i) image_node(box(static_cast<float>(i), 0, 4, 4), ImageNode{a});
    const auto plain = ui.node(box(0, 8, 4, 4));
    // A node with a plain background between image nodes must not end the run of their texture.
    ui.world().insert(plain, BackgroundColor{});
    for (int i = 0; i < 2; ++i) image_node(box(static_cast<float>(i), 16, 4, 4), ImageNode{a});
    image_node(box(0, 24, 4, 4), ImageNode{b});
    image_node(box(0, 32, 4, 4), ImageNode{.image = b, .mode = ImageMode::sliced({0, 0, 0, 0}, 1)});
    draw(ui);
    // a a a (plain) a a | b (nine pieces of b)
    ASSERT_EQ(frame_.batches.size(), 2u);
    EXPECT_EQ(ui_renderer_->draw_calls, 2u);
    // Six per quad: three images, the plain node and two more images make six quads. In the second
    // batch the sliced node, whose borders are all zero, counts as one quad beside the stretched
    // one.
    EXPECT_EQ(frame_.batches[0].count, 6u * 6);
    EXPECT_EQ(frame_.batches[1].count, 6u * 2);
}

// Reads the second parameter. The nodes below put zeros in the first, so an index that is off by
// one shows up as a missing colour.
constexpr const char* PARAM_COLOR = "vec4 ui_material(vec2 uv, vec4 tint) { return material_param(1) * tint; }";

TEST_F(UiDraw, MaterialNodesDrawWithTheirOwnCodeAndParameters) {
    const auto first = ui.node(box(0, 0, 16, 16));
    // Leaves the tint unset, which must not change the material's colour.
    ui.world().insert(first, UiMaterial{.fragment = PARAM_COLOR, .params = {glm::vec4(0), glm::vec4(1, 0, 0, 1)}});
    const auto second = ui.node(box(16, 0, 16, 16));
    ui.world().insert(second, UiMaterial{.fragment = PARAM_COLOR, .params = {glm::vec4(0), glm::vec4(0, 0, 1, 1)}});
    // Left to right across the box: red grows from 0 to 1.
    const auto ramp = ui.node(box(0, 32, 64, 16));
    ui.world().insert(ramp, UiMaterial{.fragment = "vec4 ui_material(vec2 uv, vec4 tint) { return vec4(uv.x, 0, 0, 1); }"});
    const auto stripes = add_image(2, 1, texels({RED, GREEN}));
    const auto sampled = ui.node(box(32, 0, 32, 16));
    ui.world().insert(sampled, UiMaterial{.fragment = "vec4 ui_material(vec2 uv, vec4 tint) { return texture(material_image, uv); }",
                                          .image = stripes});
    draw(ui);
    expect_rgb(pixel(8, 8), 255, 0, 0, "first parameters");
    expect_rgb(pixel(24, 8), 0, 0, 255, "second parameters");
    expect_rgb(pixel(36, 8), 255, 0, 0, "image, left texel");
    expect_rgb(pixel(60, 8), 0, 255, 0, "image, right texel");
    // The shader's value is linear: 1.5 / 64 at the left comes out near byte 42 and 62.5 / 64 at
    // the right near 252. Written without the sRGB conversion, the right end would be 249 and
    // fail.
    EXPECT_LT(pixel(1, 40).r, 60);
    EXPECT_GT(pixel(62, 40).r, 250);
    // The two nodes of one code share a draw; the ramp's code and the image's make their own.
    EXPECT_EQ(frame_.batches.size(), 3u);
}

TEST_F(UiDraw, MaterialCodeThatDoesNotBuildIsReportedOnceAndNotDrawn) {
    const auto broken = ui.node(box(0, 0, 16, 16));
    ui.world().insert(broken, UiMaterial{.fragment = "vec4 ui_material(vec2 uv, vec4 tint) { return nonsense; }"});
    const auto fine = ui.node(box(16, 0, 16, 16));
    ui.world().insert(fine, BackgroundColor{{0, 1, 0, 1}});
    // Has to exist before the first draw, which is the one that tries to build the code.
    support::LogCapture log;
    draw(ui);
    // The second draw meets the same broken code; the failure must be remembered, or the count
    // below would be 2.
    draw(ui);
    expect_rgb(pixel(8, 8), 0, 0, 0, "broken material");
    expect_rgb(pixel(24, 8), 0, 255, 0, "the node after it");
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("ui material not built") != std::string::npos; }),
              1)
        << log.text();
    // The driver reports the compile errors through debug output too; they are this test's point.
    errors_before_ = render::gl::debug_error_count();
}

TEST_F(UiDraw, TheFrameIsBuiltAgainOnlyWhenSomethingDrawnChanged) {
    const auto node = filled(box(0, 0, 8, 8), {1, 0, 0, 1});
    UiFrame kept;
    // Runs a UI frame first, so that layout and change tracking have seen the latest edits, then
    // reports whether the kept frame was built again.
    const auto refresh = [&] {
        ui.frame();
        return refresh_ui_frame(kept, ui.world().resource_mut<DrawnChanges>(), ui.world(), gpu_, fonts_);
    };
    EXPECT_TRUE(refresh());
    EXPECT_FALSE(refresh());
    EXPECT_FALSE(refresh());
    // Writing through get_mut counts as a change, with no insert needed.
    ui.world().get_mut<BackgroundColor>(node)->srgb = {0, 1, 0, 1};
    EXPECT_TRUE(refresh());
    EXPECT_FALSE(refresh());

    // An image not on the GPU yet: built each frame until it is there.
    assets::Image texels_later = assets::solid_image(1, 1, std::array<std::uint8_t, 4>{1, 2, 3, 255});
    const auto later = images_.add(std::move(texels_later));
    image_node(box(0, 8, 8, 8), ImageNode{later});
    EXPECT_TRUE(refresh());
    // Nothing changed since the last call; the frame is built again only because its image is
    // still missing on the GPU.
    EXPECT_TRUE(refresh());
    render::sync_images(gpu_, images_);
    EXPECT_TRUE(refresh());
    EXPECT_FALSE(refresh());
    // Its texels replaced: the GPU copy is new, so is the frame.
    images_.get_mut(later.id())->data = {9, 9, 9, 255};
    render::sync_images(gpu_, images_);
    EXPECT_TRUE(refresh());

    ui.world().despawn(node);
    EXPECT_TRUE(refresh());
    EXPECT_FALSE(refresh());
    // One build for each true above: the first frame, the new colour, two while the image was
    // missing, one when it arrived, one for its new texels and one for the despawn.
    EXPECT_EQ(ui.world().resource<DrawnChanges>().builds, 7u);
}

TEST(SliceStops, CornersShrinkTogetherInABoxSmallerThanThem) {
    // Borders of 2 and 3 texels at scale 4 take 8 and 12 pixels, so the box is cut at 8 and 100 -
    // 12 = 88. The texel cuts ignore the scale: 10 + 2 = 12 and 30 - 3 = 27.
    const SliceStops fits = slice_stops(100, 10, 30, 2, 3, 4);
    EXPECT_EQ((std::vector<float>(fits.box, fits.box + 4)), (std::vector<float>{0, 8, 88, 100}));
    EXPECT_EQ((std::vector<float>(fits.texels, fits.texels + 4)), (std::vector<float>{10, 12, 27, 30}));
    // The corners want 8 + 12 = 20 pixels but have 10, so both are halved to 4 and 6. The two
    // inner stops meet at 4 and the centre has no width.
    const SliceStops tight = slice_stops(10, 0, 8, 2, 3, 4);
    EXPECT_EQ((std::vector<float>(tight.box, tight.box + 4)), (std::vector<float>{0, 4, 4, 10}));
}

}  // namespace
}  // namespace quill::ui
