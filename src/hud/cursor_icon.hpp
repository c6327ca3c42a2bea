#pragma once
// The exported cursor picture as the window's cursor, scaled with the window's height, in the
// lobby and in matches (TRWK_PLAIN_CURSOR keeps the system's own); and the frame-rate line
// "fps {:.0f} (frame {:.1f} ms)" every two seconds of real time under TRWK_FPS.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/window/window.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"

namespace cursor {

// The module's launch options: rows and resource in hud/cursor_icon_options.hpp, read once at start-up.
struct CursorIconOptions;
extern const launch::ModuleOptions LAUNCH_OPTIONS;

struct CursorImage {
    assets::Handle<assets::Image> image;
};

// The cursor's edge in px for a window of the logical height: 36 at 720, within 16..128.
std::uint32_t cursor_edge(float physical_height, float scale_factor);
// An edge x edge RGBA picture box-filtered from the source, colours weighted by alpha, so
// transparent parts stay transparent and darken no edge; none when the texels are short.
std::optional<std::vector<std::uint8_t>> cursor_texels(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                       std::uint32_t height, std::uint32_t edge);

struct FpsCount {
    float seconds = 0.0f;
    std::uint32_t frames = 0;
};
// Counts a frame; every 2 s or more of real time the line "fps {} (frame {} ms)", then a new count.
std::optional<std::string> count_frame(FpsCount& count, float real_seconds);

void load_cursor_images(ecs::Commands commands, ecs::Res<assets::AssetServer> server, ecs::Res<paths::DataDir> data_dir);
void software_cursor(ecs::Option<ecs::Res<CursorImage>> picture, ecs::Res<assets::Assets<assets::Image>> images,
                     ecs::Option<ecs::Res<app::Windows>> windows, ecs::Res<window::WindowSize> window,
                     ecs::Res<CursorIconOptions> options, ecs::Local<std::uint32_t> built, ecs::Commands commands);
void log_fps(ecs::Res<app::RealTime> time, ecs::Res<CursorIconOptions> options, ecs::Local<FpsCount> count);

// load_cursor_images at Startup, software_cursor and log_fps in Update.
void add_cursor_systems(ecs::World& world);

inline constexpr modules::Module module{
    .name = "cursor", .launch_options = &LAUNCH_OPTIONS, .menu_scene = add_cursor_systems, .game_scene = add_cursor_systems};

}  // namespace cursor
