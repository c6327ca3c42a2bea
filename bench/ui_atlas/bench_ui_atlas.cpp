// The peak memory of one 16384 x 16384 PNG (about 1 MB on disk, 1 GiB of RGBA texels) shown as a
// screen's atlas: loaded by the asset server, its texels converted once, uploaded and drawn in a
// window, measured as the growth of the process's peak resident size from just before the load.
// The floor is the image's decoded size, the least any way of showing it from main memory needs.
// Goal: the peak stays within 2.4 times the decoded size: the texels once, the driver's texture
// with its mip chain (llvmpipe keeps it in main memory too), and nothing copied besides.
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "ngui/image_systems.hpp"
#include "ngui/layout_pass.hpp"
#include "ngui/ngui_options.hpp"
#include "support/bench_window.hpp"
#include "support/goal_line.hpp"
#include "support/work_ledger.hpp"

namespace {

namespace assets = quill::assets;
namespace ecs = quill::ecs;
namespace fs = std::filesystem;

constexpr std::uint32_t SIDE = 16384;
constexpr double DECODED_MB = double{SIDE} * SIDE * 4 / (1024.0 * 1024.0);
constexpr const char* goal_name = "peak memory of a 16384 x 16384 PNG shown as a screen's atlas";

// A half-transparent grey, so the conversion rewrites every texel; it compresses near deflate's
// best ratio, so the file passes the declared-size check at about 1 MB.
bool write_huge_png(const fs::path& path) {
    std::vector<std::uint8_t> row(std::size_t{SIDE} * 4);
    for (std::size_t i = 0; i < row.size(); i += 4) row[i] = row[i + 1] = row[i + 2] = 160, row[i + 3] = 128;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, SIDE, SIDE, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_FILTER_UP);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < SIDE; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// A field of /proc/self/status in kB (VmRSS, VmHWM).
double status_mb(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field)) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}

ngui::NguiScreen atlas_screen(assets::Handle<assets::Image> image) {
    ngui::NguiScreen screen;
    screen.atlases["Big"] = {image, ngui::AtlasDef{"huge.png", {{"all", {{0, 0, SIDE, SIDE}}}}}};
    ngui::NodeDef root;
    root.name = "UI Root";
    root.root = ngui::RootDef{};
    ngui::NodeDef shown;
    shown.name = "Atlas";
    shown.parent = 0;
    shown.widget.emplace();
    shown.widget->w = 600.0f;
    shown.widget->h = 600.0f;
    shown.sprite.emplace();
    shown.sprite->atlas = "Big";
    shown.sprite->name = "all";
    screen.nodes = {root, shown};
    screen.widget_entities.resize(2);
    screen.hit_entities.resize(2);
    return screen;
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("quill-bench-ui-atlas-" + std::to_string(::getpid()));
    fs::create_directories(root / "ui/huge");
    if (!write_huge_png(root / "ui/huge/huge.png")) {
        std::fprintf(stderr, "could not write the PNG\n");
        return 1;
    }
    const auto file_mb = static_cast<double>(fs::file_size(root / "ui/huge/huge.png")) / (1024.0 * 1024.0);

    quill::app::App app;
    app.add_plugin(quill::window::WindowPlugin{bench::bench_window("bench_ui_atlas")});
    app.add_plugin(assets::AssetsPlugin{root});
    app.add_plugin(quill::render::RenderPlugin{});
    app.add_plugin(quill::ui::UiPlugin{});
    app.add_systems(quill::app::Update, ecs::chain(ecs::sys<ngui::convert_atlas_texels>, ecs::sys<ngui::ngui_layout>));
    for (int frame = 0; frame < 10; ++frame) app.update(1.0 / 60.0);

    // The peak from here on: /proc/self/clear_refs resets it to what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = status_mb("VmRSS:");
    const auto image = app.world().resource<assets::AssetServer>().load<assets::Image>("ui/huge/huge.png");
    app.world().spawn(atlas_screen(image), quill::ui::Node{quill::ui::percent(0), quill::ui::percent(0), quill::ui::percent(100),
                                                           quill::ui::percent(100)});
    int frames = 0;
    for (; frames < 2000; ++frames) {
        app.update(1.0 / 60.0);
        const auto* loaded = app.world().resource<assets::Assets<assets::Image>>().get(image);
        if (loaded && (loaded->corrections & ngui::TEXELS_CONVERTED) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int frame = 0; frame < 5; ++frame) app.update(1.0 / 60.0);
    const double peak = status_mb("VmHWM:") - before;
    const auto* shown = app.world().resource<assets::Assets<assets::Image>>().get(image);
    const std::string work = shown ? std::to_string(shown->width) + " x " + std::to_string(shown->height) + " texels, converted: " +
                                         std::to_string((shown->corrections & ngui::TEXELS_CONVERTED) != 0)
                                   : "the image did not load";
    bench::work_ledger().record_alone(goal_name, work);
    std::printf("%s: %.1f MB file, %s, shown after %d frames\n", goal_name, file_mb, work.c_str(), frames);
    const bool figures = bench::print_goal_line({.name = goal_name,
                                                 .unit = "MB",
                                                 .ours = peak,
                                                 .floor_name = "its decoded texels",
                                                 .floor = DECODED_MB,
                                                 .target = bench::Target::RatioAtMost,
                                                 .limit = 2.4});
    fs::remove_all(root);
    const bool same = bench::work_ledger().all_same();
    return same && figures && shown ? 0 : 1;
}
