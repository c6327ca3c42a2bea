// The arena and the lobby as a player sees them, held to stored frames within 2/255 on every
// channel, so that a change to the shading that is meant to keep the picture does keep it. The
// frames are 320 x 180, drawn after the scene has settled; the lobby's animations are put back to
// their start before the frame is taken, so the pose does not depend on when the model loaded.
// QUILL_WRITE_GOLDEN=1 writes the stored frames anew instead (only after a change that is meant
// to change the picture).
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "shell/engine.hpp"
#include "support/drawn_lobby.hpp"

namespace {

constexpr int WIDTH = 320, HEIGHT = 180, TOLERANCE = 2;
const std::filesystem::path GOLDEN = std::filesystem::path(QUILL_SOURCE_DIR) / "tests/src/frontend/golden";

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom
};

window::WindowSettings small_window() {
    window::WindowSettings settings;
    settings.title = "golden frame";
    settings.width = WIDTH;
    settings.height = HEIGHT;
    settings.vsync = false;
    settings.focused = false;
    return settings;
}

// Reads the window's picture when asked, after every other drawer of the frame.
struct Capture {
    bool wanted = false;
    Frame frame;
};

void add_capture(app::App& app, Capture& capture) {
    window::add_frame_drawer(app, [&capture](ecs::World&) {
        if (!capture.wanted) return;
        capture.wanted = false;
        Frame& f = capture.frame;
        f.width = WIDTH;
        f.height = HEIGHT;
        std::vector<std::uint8_t> bottom_up(std::size_t(WIDTH) * HEIGHT * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
        f.rgba.resize(bottom_up.size());
        const std::size_t row = std::size_t(WIDTH) * 4;
        for (int y = 0; y < HEIGHT; ++y)
            std::copy_n(bottom_up.begin() + long(row * std::size_t(HEIGHT - 1 - y)), row, f.rgba.begin() + long(row * std::size_t(y)));
    });
}

std::optional<Frame> read_png(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Frame frame{int(image.width), int(image.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, frame.rgba.data(), 0, nullptr)) return std::nullopt;
    return frame;
}

bool write_png(const std::filesystem::path& path, const Frame& frame) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, frame.rgba.data(), 0, nullptr) != 0;
}

// The largest difference on any colour channel, and how many pixels exceed the tolerance.
struct Difference {
    int largest = 0;
    std::size_t pixels_over = 0;
    int first_x = -1, first_y = -1;
};

Difference compare(const Frame& a, const Frame& b) {
    Difference d;
    for (std::size_t i = 0; i < a.rgba.size() / 4; ++i) {
        int pixel = 0;
        for (std::size_t c = 0; c < 3; ++c) pixel = std::max(pixel, std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c])));
        d.largest = std::max(d.largest, pixel);
        if (pixel <= TOLERANCE) continue;
        if (d.pixels_over++ == 0) {
            d.first_x = int(i % std::size_t(a.width));
            d.first_y = int(i / std::size_t(a.width));
        }
    }
    return d;
}

void expect_golden(const Frame& frame, const std::string& name) {
    ASSERT_EQ(frame.rgba.size(), std::size_t(WIDTH) * HEIGHT * 4) << "no frame was captured";
    const std::filesystem::path path = GOLDEN / (name + ".png");
    if (core::env().present("QUILL_WRITE_GOLDEN")) {
        std::filesystem::create_directories(GOLDEN);
        ASSERT_TRUE(write_png(path, frame)) << path;
        GTEST_SKIP() << "wrote " << path;
    }
    const auto golden = read_png(path);
    ASSERT_TRUE(golden) << "no stored frame " << path;
    ASSERT_EQ(golden->width, frame.width);
    ASSERT_EQ(golden->height, frame.height);
    const Difference d = compare(frame, *golden);
    if (d.pixels_over > 0) {
        const auto seen = std::filesystem::temp_directory_path() / (name + "-seen.png");
        write_png(seen, frame);
        ADD_FAILURE() << d.pixels_over << " pixels differ by more than " << TOLERANCE << "/255 (largest " << d.largest << ", first at "
                      << d.first_x << ", " << d.first_y << "); the frame drawn is in " << seen;
    }
}

bool open_window(app::App& app) { return !app.world().resource<app::Windows>().open.empty(); }

void prepare_display() {
    if (!core::env().present("LP_NUM_THREADS")) core::env().set("LP_NUM_THREADS", "0");
}

TEST(GoldenFrames, TheArenaWithItsEffectsLooksAsStored) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    prepare_display();
    app::App app;
    app.add_plugin(window::WindowPlugin{small_window()});
    if (!open_window(app)) GTEST_SKIP() << "the window did not open";
    app.add_plugin(assets::AssetsPlugin{drawn::demo_export()});
    app.add_plugin(gltf::gltf_plugin);
    app.add_plugin(render::RenderPlugin{});
    Capture capture;
    add_capture(app, capture);
    settings::Settings settings;
    settings.vsync = false;
    app.insert_resource(settings);
    const drawn::Arena arena = drawn::add_arena(app, drawn::demo_export());
    drawn::add_graphics_profile(app);
    for (int frame = 0; frame < 900 && !app.world().has<gltf::SceneSpawned>(arena.map_root); ++frame) app.update(1.0 / 60.0);
    ASSERT_TRUE(app.world().has<gltf::SceneSpawned>(arena.map_root)) << "the arena did not load";
    for (int frame = 0; frame < 90 || !app.world().resource<assets::AssetServer>().idle(); ++frame) app.update(1.0 / 60.0);
    for (int frame = 0; frame < 30; ++frame) app.update(1.0 / 60.0);
    capture.wanted = true;
    app.update(1.0 / 60.0);
    expect_golden(capture.frame, "arena");
}

// Every running animation back at its start, so the frame's pose is the same in every run.
void restart_animations(ecs::World& world) {
    for (auto [player] : world.query<anim::AnimationPlayer&>())
        for (auto& [node, animation] : player->active) animation.replay();
}

TEST(GoldenFrames, TheLobbyWithItsScreensAndEffectsLooksAsStored) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    prepare_display();
    app::App app;
    settings::Settings settings;
    settings.vsync = false;
    drawn::add_lobby(app, small_window(), drawn::demo_export(), settings);
    if (!open_window(app)) GTEST_SKIP() << "the window did not open";
    Capture capture;
    add_capture(app, capture);
    for (int frame = 0; frame < 900 && !(app.world().contains_resource<menu::MenuScreens>() && app.world().resource<menu::MenuScreens>().lobby);
         ++frame)
        app.update(1.0 / 60.0);
    ASSERT_TRUE(app.world().contains_resource<menu::MenuScreens>()) << "the lobby did not load";
    for (int frame = 0; frame < 120 || !app.world().resource<assets::AssetServer>().idle(); ++frame) app.update(1.0 / 60.0);
    restart_animations(app.world());
    capture.wanted = true;
    app.update(0.0);
    expect_golden(capture.frame, "lobby");
}

}  // namespace
