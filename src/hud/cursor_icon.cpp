// The cursor picture and the frame-rate line.
#include "hud/cursor_icon.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "hud/cursor_icon_options.hpp"
#include "match/frame_phases.hpp"
#include "ngui/ngui.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"

namespace cursor {
namespace {

// The cursor's edge at a height of 720, scaled in proportion: 1080 gives 54.4, which rounds to 54.
constexpr float EDGE_AT_720 = 36.266666f;
constexpr std::uint32_t MIN_EDGE = 16;
constexpr std::uint32_t MAX_EDGE = 128;
constexpr float FPS_PERIOD = 2.0f;

// Source rows (or columns) [first, end) that output texel i of n covers.
std::pair<std::uint64_t, std::uint64_t> covered(std::uint64_t i, std::uint64_t n, std::uint64_t source) {
    // Shrinking 10 rows to 4, output 1 covers rows 2 to 4. Enlarging 2 rows to 4, outputs 0 and 1
    // both cover row 0, because the range is forced to hold at least one row.
    const std::uint64_t first = i * source / n;
    const std::uint64_t end = std::max((i + 1) * source / n, first + 1);
    // The limit matters for an empty source: with 0 rows the range becomes [0, 0) and nothing is
    // read.
    return {first, std::min(end, source)};
}

}  // namespace

std::uint32_t cursor_edge(float physical_height, float scale_factor) {
    const float logical = physical_height / scale_factor;
    const float edge = std::round(logical * EDGE_AT_720 / 720.0f);
    // Written as a negated test so that NaN, as from 0 / 0, also gives the smallest edge.
    if (!(edge >= static_cast<float>(MIN_EDGE))) return MIN_EDGE;
    // The limit is applied before the cast, because converting a float too large for the integer
    // type is undefined.
    return std::min(static_cast<std::uint32_t>(std::min(edge, static_cast<float>(MAX_EDGE))), MAX_EDGE);
}

// Scales the picture to a square by averaging the source texels each output texel covers. It gives
// no result when the data is too short for the stated size.
std::optional<std::vector<std::uint8_t>> cursor_texels(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                       std::uint32_t height, std::uint32_t edge) {
    // Dividing the size avoids the overflow that width * height * 4 could cause, and the max
    // avoids dividing by a zero width.
    if (rgba.size() / 4 / std::max<std::size_t>(width, 1) < height) return std::nullopt;
    std::vector<std::uint8_t> out(std::size_t{edge} * edge * 4, 0);
    for (std::uint32_t y = 0; y < edge; ++y) {
        const auto [row0, row1] = covered(y, edge, height);
        for (std::uint32_t x = 0; x < edge; ++x) {
            const auto [col0, col1] = covered(x, edge, width);
            std::uint64_t sum[4] = {0, 0, 0, 0};
            std::uint64_t n = 0;
            for (std::uint64_t r = row0; r < row1; ++r)
                for (std::uint64_t c = col0; c < col1; ++c) {
                    const std::uint8_t* texel = &rgba[(r * width + c) * 4];
                    // Colour is weighted by alpha so that transparent texels do not darken the
                    // edges: opaque red beside transparent black averages to full red 255 with
                    // alpha 127.
                    for (int k = 0; k < 3; ++k) sum[k] += std::uint64_t{texel[k]} * texel[3];
                    sum[3] += texel[3];
                    ++n;
                }
            // The output starts as zeros, so a skipped texel stays fully transparent, and the
            // division by the alpha sum below cannot be by zero.
            if (n == 0 || sum[3] == 0) continue;
            std::uint8_t* to = &out[(std::size_t{y} * edge + x) * 4];
            for (int k = 0; k < 3; ++k) to[k] = static_cast<std::uint8_t>(sum[k] / sum[3]);
            to[3] = static_cast<std::uint8_t>(sum[3] / n);
        }
    }
    return out;
}

std::optional<std::string> count_frame(FpsCount& count, float real_seconds) {
    count.seconds += real_seconds;
    count.frames += 1;
    if (count.seconds < FPS_PERIOD) return std::nullopt;
    const float fps = static_cast<float>(count.frames) / count.seconds;
    const float ms = count.seconds * 1000.0f / static_cast<float>(count.frames);
    // Starts again from nothing; time beyond the period is already part of the line just measured.
    count = FpsCount{};
    return fmt::format("fps {:.0f} (frame {:.1f} ms)", fps, ms);
}

void load_cursor_images(ecs::Commands commands, ecs::Res<assets::AssetServer> server, ecs::Res<paths::DataDir> data_dir) {
    const std::string path = ngui::find_ngui_texture(data_dir->path, "cursor", "GamepadCursor");
    scene::insert_scene_resource(commands, CursorImage{server->load<assets::Image>(path)});
}

void software_cursor(ecs::Option<ecs::Res<CursorImage>> picture, ecs::Res<assets::Assets<assets::Image>> images,
                     ecs::Option<ecs::Res<app::Windows>> windows, ecs::Res<window::WindowSize> window,
                     ecs::Res<CursorIconOptions> options, ecs::Local<std::uint32_t> built, ecs::Commands commands) {
    if (!picture || options->plain_cursor || !windows || windows->open.size() != 1) return;
    // The UI works in the window's drawable pixels, so the scale factor is 1.
    const std::uint32_t edge = cursor_edge(static_cast<float>(window->height), 1.0f);
    // The picture is rebuilt only when the rounded edge changes, so small changes of window height
    // cost nothing.
    if (edge == *built) return;
    const auto* source = images->get(picture->image);
    // Returns before the built edge is stored, so an image that is not there yet is tried again on
    // the next run.
    if (!source || source->texel_size() != 4) return;
    auto texels = cursor_texels(source->data, source->width, source->height, edge);
    if (!texels) return;
    *built = edge;
    // Half the edge, given twice, is the middle of the square.
    commands.insert_resource(window::CursorIcon{edge, edge, std::move(*texels), edge / 2, edge / 2});
}

void log_fps(ecs::Res<app::RealTime> time, ecs::Res<CursorIconOptions> options, ecs::Local<FpsCount> count) {
    if (!options->fps) return;
    if (const auto line = count_frame(*count, static_cast<float>(time->delta))) spdlog::info("{}", *line);
}

void add_cursor_systems(ecs::World& world) {
    // The load is requested at startup, and software_cursor then waits in the update phase until
    // the image can be read.
    scene::add_scene_systems(world, scene::Startup, ecs::sys<load_cursor_images>);
    scene::add_scene_systems(world, scene::Update, phases::present(ecs::group(ecs::sys<software_cursor>, ecs::sys<log_fps>)));
}

}  // namespace cursor
