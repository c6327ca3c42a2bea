// The demo export's screen loaded, laid out at 1280 x 720 and drawn into an offscreen frame.
#include <cmath>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/assets/material.hpp"
#include "engine/assets/server.hpp"
#include "engine/render/gl_fixture.hpp"
#include "engine/render/gpu_assets.hpp"
#include "engine/ui/ui_pass.hpp"
#include "ngui/glyph_material.hpp"
#include "ngui/label_glyphs.hpp"
#include "ngui/layout_pass.hpp"
#include "ngui/ngui_options.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"
#include "support/demo_text.hpp"

namespace ngui {
namespace {

constexpr glm::ivec2 WINDOW{1280, 720};
constexpr int TOLERANCE = 2;
// 768 canvas units in 720 pixels.
constexpr float K = 720.0f / 768.0f;

float linear(float byte) { return assets::srgb_to_linear(byte / 255.0f); }
int srgb_byte(float light) { return static_cast<int>(std::lround(assets::linear_to_srgb(light) * 255.0f)); }

// What the demo atlas paints, in linear light per channel: the tile sprite's light squares
// (70, 80, 110) and dark ones (50, 58, 84) under the background's tint (0.6, 0.6, 0.7).
glm::vec3 background(bool light) {
    const glm::vec3 tile = light ? glm::vec3(70, 80, 110) : glm::vec3(50, 58, 84);
    const glm::vec3 tint{0.6f, 0.6f, 0.7f};
    return {linear(tile.r) * assets::srgb_to_linear(tint.r), linear(tile.g) * assets::srgb_to_linear(tint.g),
            linear(tile.b) * assets::srgb_to_linear(tint.b)};
}

// A grey of the atlas at alpha 230 over what lies below.
glm::vec3 grey_over(float shade, glm::vec3 below) {
    const float alpha = 230.0f / 255.0f;
    return glm::vec3(linear(shade) * alpha) + below * (1.0f - alpha);
}

class DemoDrawing : public render::testing::GlTest {
protected:
    static void SetUpTestSuite() {
        GlTest::SetUpTestSuite();
        if (ui_renderer_) return;
        auto renderer = ui::create_ui_renderer();
        ASSERT_TRUE(renderer) << renderer.error();
        ui_renderer_ = std::move(renderer).value();
    }

    // Spawns the screen, lets its images arrive and draws its third frame over black.
    void draw_demo() {
        app.add_plugin(assets::AssetsPlugin{support::DEMO_EXPORT, 1})
            .add_plugin(window::InputPlugin{})
            .add_plugin(ui::UiLayoutPlugin{})
            .add_systems(app::Update, ecs::sys<ngui_layout>);
        app.world().insert_resource(window::WindowSize{WINDOW.x, WINDOW.y});
        ecs::Commands commands(app.world(), "test");
        const auto& server = app.world().resource<assets::AssetServer>();
        ASSERT_TRUE(spawn_ngui_screen(commands, server, support::DEMO_EXPORT, "demo"));
        app.world().apply_commands();
        server.wait_idle();
        for (int i = 0; i < 3; ++i) app.update(1.0 / 60.0);
        render::sync_images(gpu, app.world().resource_mut<assets::Assets<assets::Image>>());
        const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glClearNamedFramebufferfv(frame.framebuffer.id(), GL_COLOR, 0, black);
        ui::UiFrame drawn;
        ui::build_ui_frame(drawn, app.world(), app.world().resource<ui::StackOrder>(), gpu, fonts);
        ui::draw_ui(*ui_renderer_, drawn, frame.framebuffer.id(), WINDOW);
    }
    void expect_rgb(int x, int y, glm::vec3 light, const char* where) {
        const auto seen = render::testing::read_pixel(frame.framebuffer.id(), x, WINDOW.y - 1 - y);
        EXPECT_NEAR(seen.r, srgb_byte(light.r), TOLERANCE) << where;
        EXPECT_NEAR(seen.g, srgb_byte(light.g), TOLERANCE) << where;
        EXPECT_NEAR(seen.b, srgb_byte(light.b), TOLERANCE) << where;
    }

    static inline std::unique_ptr<ui::UiRenderer> ui_renderer_;
    app::App app = app::App::headless();
    render::testing::WindowStandIn frame = render::testing::make_window_stand_in(WINDOW);
    render::GpuAssets gpu;
    ui::FontLibrary fonts;
};

TEST_F(DemoDrawing, TheScreenShowsItsBackgroundThumbAndButtonWhereTheLayoutPutsThem) {
    draw_demo();
    if (HasFatalFailure()) return;
    // The tiled background spans the canvas from the window's corner: tiles of 8 texels at K pixels each.
    expect_rgb(5, 5, background(true), "background, a light square");
    expect_rgb(2, 5, background(false), "background, the dark square beside it");
    // The slider's thumb, white 250, at the middle of the volume bar 110 units below the centre.
    expect_rgb(640, static_cast<int>((384.0f + 110.0f) * K), glm::vec3(linear(250.0f)), "thumb");
    // The play button's top edge, 146 units below the centre, in the window panel's middle.
    const glm::vec3 bottom = (background(true) + background(false)) * 0.5f;
    const glm::vec3 window_panel = grey_over(180.0f, bottom);
    const int button_top = static_cast<int>(std::ceil((384.0f + 146.0f) * K));
    expect_rgb(470, button_top - 2, window_panel, "window panel above the button");
    expect_rgb(470, button_top, grey_over(255.0f, window_panel), "the button's light border");
    expect_rgb(470, button_top + 8, grey_over(180.0f, window_panel), "inside the button");
}

TEST_F(DemoDrawing, TheGradientLabelShowsItsBandsTopToBottom) {
    draw_demo();
    if (HasFatalFailure()) return;
    // "Gradient" at size 24 of the 12-unit dot font, centred in its 200 x 24 box at (-560, 218):
    // its "G" starts 32 units into the box and 2 below its top; the glyph is 20 units high, in
    // four bands of 5 units. The top row of the "G" has dots 2 and 3 of its three.
    const float left = (-660.0f + 768.0f * 1280.0f / 720.0f / 2.0f + 32.0f + 4.0f) * K;
    const float top = (384.0f - 230.0f + 2.0f) * K;
    const glm::vec4 from{1.0f, 0.9f, 0.2f, 1.0f}, to{0.9f, 0.2f, 0.1f, 1.0f};
    for (const int band : {0, 3}) {
        const glm::vec4 colour = lerp_color(from, to, (static_cast<float>(band) + 0.5f) / 4.0f);
        const glm::vec4 out = glyph_fragment(glm::vec4(1.0f), colour);
        const int y = static_cast<int>(top + (static_cast<float>(band) * 5.0f + 1.5f) * K);
        expect_rgb(static_cast<int>(left) + 1, y, glm::vec3(out), band == 0 ? "top band" : "bottom band");
    }
}

// A turned widget draws its glyph quads and border pieces turned with it about its centre: of
// each, the part farthest from the centre is lit where the turn takes it and not where the
// layout put it.
TEST_F(DemoDrawing, TurnedLabelsAndHollowFramesTurnTheirGlyphsAndPieces) {
    draw_demo();
    if (HasFatalFailure()) return;
    auto& world = app.world();
    for (const auto& [entity, screen] : world.query<ecs::Entity, const NguiScreen&>()) {
        for (const char* name : {"TurnedLabel90", "TurnedLabel45", "TurnedFrame90", "TurnedFrame45"}) {
            const auto node = find_node(screen, name);
            ASSERT_TRUE(node && screen.widget_entities[*node]) << name;
            const ecs::Entity widget = *screen.widget_entities[*node];
            const auto& box = world.component<ui::Node>(widget);
            const glm::vec2 corner{box.left.value, box.top.value};
            const glm::vec2 centre = corner + glm::vec2(box.width.value, box.height.value) / 2.0f;
            const float radians = -screen.nodes[*node].rot_z * 0.017453292f;
            std::optional<glm::vec2> farthest;
            for (const ecs::Entity part : world.component<ecs::Children>(widget).entities) {
                const auto& piece = world.component<ui::Node>(part);
                const glm::vec2 middle = corner + glm::vec2(piece.left.value + piece.width.value / 2.0f,
                                                            piece.top.value + piece.height.value / 2.0f);
                if (!farthest || glm::length(middle - centre) > glm::length(*farthest - centre)) farthest = middle;
            }
            ASSERT_TRUE(farthest) << name;
            const glm::vec2 d = *farthest - centre;
            const glm::vec2 drawn = centre + glm::vec2(std::cos(radians) * d.x - std::sin(radians) * d.y,
                                                       std::sin(radians) * d.x + std::cos(radians) * d.y);
            const auto lit = [&](glm::vec2 at) {
                return render::testing::read_pixel(frame.framebuffer.id(), static_cast<int>(at.x),
                                                   WINDOW.y - 1 - static_cast<int>(at.y)).r > 200;
            };
            EXPECT_TRUE(lit(drawn)) << name << " where it turned to";
            EXPECT_FALSE(lit(*farthest)) << name << " where it was laid out";
        }
    }
}

}  // namespace
}  // namespace ngui
