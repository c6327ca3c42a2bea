// Widgets drawn by the UI pass: each sprite kind, textures, colours and the stacking order, probed
// in the pixels of an offscreen frame.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/gpu_assets.hpp"
#include "engine/ui/ui_gl.hpp"
#include "screen_app.hpp"
#include "shell/engine.hpp"

namespace ngui {
namespace {

using testing::root;
using testing::ScreenApp;
using testing::with_panel;
using testing::with_sprite;

constexpr int TOLERANCE = 2;
// Canvas units: a 32-unit canvas in the 64-pixel frame, two pixels a unit, so one-texel borders and
// tiles are two pixels wide.
constexpr float UNITS = 32.0f;
constexpr float PX_PER_UNIT = 2.0f;

using Texel = std::array<std::uint8_t, 4>;
constexpr Texel RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255}, WHITE{255, 255, 255, 255}, NONE{0, 0, 0, 0};

// A 16 x 4 atlas: quadrants red, green / blue, white at x 0..4; a 3 x 3 red ring round a blue
// centre at x 4..7; red, green stripes at x 8..10 in the top row.
std::vector<std::uint8_t> atlas_texels() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            Texel c = NONE;
            if (x < 4) c = y < 2 ? (x < 2 ? RED : GREEN) : (x < 2 ? BLUE : WHITE);
            if (x >= 4 && x < 7 && y < 3) c = (x == 5 && y == 1) ? BLUE : RED;
            if (x >= 8 && x < 10 && y == 0) c = x == 8 ? RED : GREEN;
            rgba.insert(rgba.end(), c.begin(), c.end());
        }
    return rgba;
}

const std::map<std::string, SpriteFrame> SPRITES{
    {"quad", {{0, 0, 4, 4}}},
    {"white", {{2, 2, 2, 2}}},
    {"ring", {{4, 0, 3, 3}, {1, 1, 1, 1}}},
    {"stripes", {{8, 0, 2, 1}}},
};

// A widget over the frame's pixels left, top, width, height.
NodeDef at(std::string name, NodeIndex parent, glm::vec4 pixels, std::int32_t depth = 0) {
    const glm::vec2 centre = glm::vec2(pixels.x + pixels.z / 2, pixels.y + pixels.w / 2) / PX_PER_UNIT;
    return testing::widget(std::move(name), parent,
                           {centre.x - UNITS / 2, UNITS / 2 - centre.y, pixels.z / PX_PER_UNIT, pixels.w / PX_PER_UNIT}, depth);
}

class NguiDraw : public ui::testing::UiGlTest {
protected:
    ScreenApp app{{SIZE.x, SIZE.y}};

    NguiScreen screen(std::vector<NodeDef> nodes) {
        NguiScreen made;
        made.widget_entities.resize(nodes.size());
        made.hit_entities.resize(nodes.size());
        made.nodes = std::move(nodes);
        made.atlases["Atlas"] = {add_image(16, 4, atlas_texels()), AtlasDef{"atlas.png", SPRITES}};
        return made;
    }
    void expect_rgb(int x, int y, int r, int g, int b, const char* where) {
        const auto seen = pixel(x, y);
        EXPECT_NEAR(seen.r, r, TOLERANCE) << where;
        EXPECT_NEAR(seen.g, g, TOLERANCE) << where;
        EXPECT_NEAR(seen.b, b, TOLERANCE) << where;
    }
    void expect_rgb(int x, int y, Texel c, const char* where) { expect_rgb(x, y, c[0], c[1], c[2], where); }
};

TEST_F(NguiDraw, EverySpriteKindShowsItsTexels) {
    NodeDef hollow = with_sprite(at("Hollow", 0, {0, 32, 24, 24}), "ring", SpriteType::Sliced);
    hollow.sprite->fill_center = false;
    NodeDef filled = with_sprite(at("Filled", 0, {40, 32, 16, 16}), "quad", SpriteType::Filled);
    filled.sprite->fill_amount = 0.5f;
    app.add(screen({root(UNITS), with_sprite(at("Simple", 0, {0, 0, 16, 16}), "quad"),
                    with_sprite(at("Flipped", 0, {16, 0, 16, 16}), "quad", SpriteType::Simple, Flip::Both),
                    with_sprite(at("Sliced", 0, {36, 0, 24, 24}), "ring", SpriteType::Sliced), hollow, filled,
                    with_sprite(at("Tiled", 0, {0, 58, 32, 6}), "stripes", SpriteType::Tiled)}));
    draw(app.ui, {0.2f, 0.2f, 0.2f});
    expect_rgb(4, 4, RED, "simple, top left");
    expect_rgb(12, 4, GREEN, "simple, top right");
    expect_rgb(4, 12, BLUE, "simple, bottom left");
    expect_rgb(12, 12, WHITE, "simple, bottom right");
    expect_rgb(20, 4, WHITE, "flipped both ways, top left");
    expect_rgb(28, 12, RED, "flipped both ways, bottom right");
    // Sliced: corners and edges two pixels wide, the blue centre stretched between them.
    expect_rgb(37, 1, RED, "sliced corner");
    expect_rgb(48, 1, RED, "sliced top edge");
    expect_rgb(48, 3, BLUE, "sliced centre just inside the edge");
    expect_rgb(48, 12, BLUE, "sliced centre");
    // Hollow: the border pieces only, the frame's clear colour in the middle.
    expect_rgb(12, 33, RED, "hollow top edge");
    expect_rgb(1, 44, RED, "hollow left edge");
    expect_rgb(12, 44, 51, 51, 51, "hollow centre");
    // Filled to one half: the left half of the quadrants stretched over the whole box.
    expect_rgb(42, 36, RED, "filled, top left");
    expect_rgb(54, 36, RED, "filled, top right");
    expect_rgb(54, 44, BLUE, "filled, bottom right");
    // Tiled: each texel two pixels wide, repeating.
    for (int x : {0, 4, 8, 28}) expect_rgb(x, 60, RED, "tile, first texel");
    for (int x : {2, 6, 10, 30}) expect_rgb(x, 60, GREEN, "tile, second texel");
}

TEST_F(NguiDraw, PanelDepthStacksOverWidgetDepthWhateverTheNodeOrder) {
    NodeDef over = with_sprite(at("Panelled", 0, {0, 0, 32, 32}, 0), "white");
    over.widget->color = {1.0f, 0.0f, 0.0f, 1.0f};
    NodeDef under = with_sprite(at("Deep", 0, {16, 16, 32, 32}, 500), "white");
    under.widget->color = {0.0f, 1.0f, 0.0f, 1.0f};
    NodeDef group;
    group.name = "Group";
    group.parent = 0;
    NodeDef upper = with_sprite(at("Upper", 3, {40, 40, 16, 16}, 2), "white");
    upper.widget->color = {0.0f, 0.0f, 1.0f, 1.0f};
    NodeDef lower = with_sprite(at("Lower", 3, {48, 48, 16, 16}, 1), "white");
    app.add(screen({root(UNITS), with_panel(over, 1), under, with_panel(group, 1), upper, lower}));
    draw(app.ui);
    expect_rgb(24, 24, RED, "z 1000 over z 500");
    expect_rgb(40, 24, GREEN, "the deep one beside it");
    expect_rgb(52, 52, BLUE, "depth 2 over depth 1 in one panel, listed first");
    expect_rgb(60, 60, WHITE, "the lower one beside it");
}

TEST_F(NguiDraw, TintsAndPanelAlphaBlendInLinearLight) {
    NodeDef half = with_panel(with_sprite(at("Half", 0, {0, 0, 32, 32}), "white"), 0, 0.5f);
    NodeDef tinted = with_sprite(at("Tinted", 0, {32, 0, 32, 32}), "white");
    tinted.widget->color = {1.0f, 0.0f, 1.0f, 1.0f};
    app.add(screen({root(UNITS), half, tinted}));
    draw(app.ui);
    expect_rgb(16, 16, 188, 188, 188, "white at half alpha over black");
    expect_rgb(48, 16, 255, 0, 255, "white tinted magenta");
}

TEST_F(NguiDraw, TexturesDrawOnceLoadedAndFlip) {
    NodeDef plain = at("Plain", 0, {0, 0, 32, 16});
    plain.texture.emplace().png = "picture.png";
    NodeDef flipped = at("Flipped", 0, {0, 32, 32, 16});
    flipped.texture.emplace().png = "picture.png";
    flipped.texture->flip = Flip::Horizontal;
    NguiScreen made = screen({root(UNITS), plain, flipped});
    // Texture nodes wait for their image in the world's store; the GPU copies then follow that
    // store alone (this screen draws no sprite).
    assets::Image image;
    image.width = 2;
    image.height = 1;
    image.data = {255, 0, 0, 255, 0, 0, 255, 255};  // red, blue
    image.sampler = assets::SamplerDescriptor{};
    made.textures["picture.png"] = app.add_image(std::move(image));
    render::sync_images(gpu_, app.world().resource_mut<assets::Assets<assets::Image>>());
    app.add(std::move(made));
    draw(app.ui);
    expect_rgb(4, 8, RED, "left texel");
    expect_rgb(28, 8, BLUE, "right texel");
    expect_rgb(4, 40, BLUE, "flipped, left");
    expect_rgb(28, 40, RED, "flipped, right");
}

}  // namespace
}  // namespace ngui
