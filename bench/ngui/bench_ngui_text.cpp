// Label text and screen images, each against a plain pass over the same data.
// Goals: extracting and drawing 5,000 glyph quads (the UI frame built from the glyph entities, its
// buffers uploaded and drawn, the GPU waited for) costs at most 1.3 times the same quads copied
// into a GPU buffer and drawn by a one-tap program with the same blending into the same sRGB
// target; building the frame on the CPU takes under 1 ms; converting a 2048 x 2048 atlas costs at
// most three plain passes rewriting the same partly transparent texels. Each side writes down its
// work: quads, bytes, draw calls and the fragments written.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/gpu_assets.hpp"
#include "engine/render/offscreen_context.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_pass.hpp"
#include "engine/window/window.hpp"
#include "ngui/image_systems.hpp"
#include "ngui/layout_pass.hpp"
#include "ngui/ngui_options.hpp"
#include "support/fragments.hpp"
#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/rasteriser.hpp"
#include "support/work_ledger.hpp"

namespace {

namespace assets = quill::assets;
namespace ecs = quill::ecs;
namespace gl = quill::render::gl;
namespace ui = quill::ui;
using namespace ngui;

// LABELS times GLYPHS_PER_LABEL gives the 5,000 quads that the goal names below spell out, so a
// change to either constant has to reach those strings too.
constexpr int LABELS = 100;
constexpr int GLYPHS_PER_LABEL = 50;
constexpr glm::ivec2 WINDOW{1280, 720};
constexpr int ATLAS_SIDE = 2048;
// Each goal name is the key under which both its sides record their work, and it is printed again
// in main's goal line, so both benchmarks of a pair must pass the same constant.
constexpr const char* glyph_goal = "extract and draw 5,000 glyph quads";
constexpr const char* build_goal = "build the UI frame of 5,000 glyph quads on the CPU";
constexpr const char* atlas_goal = "convert a 2048 x 2048 atlas";

// A grid of labels of fifty glyphs each, on one font page.
NguiScreen text_screen(ImageHandle page) {
    NguiScreen screen;
    FontDef font;
    font.size = 12.0f;
    font.page = glm::vec2(64.0f, 64.0f);
    // The key is the decimal code of 'A', the one character that the labels below hold, so this
    // single entry serves all their glyphs.
    font.glyphs["65"] = {0, 0, 6, 10, 0, 1, 7};
    screen.fonts["Font"] = {std::move(page), font};
    NodeDef root;
    root.name = "UI Root";
    root.root = RootDef{};
    // The root goes in first and so has index 0, which is what `parent = 0` in each label refers
    // to.
    screen.nodes.push_back(root);
    for (int i = 0; i < LABELS; ++i) {
        NodeDef node;
        node.name = "Label " + std::to_string(i);
        node.parent = 0;
        // Five columns and twenty rows: label 7 is in column 2, row 1, at x = 2 * 260 - 520 = 0
        // and y = 34 - 340 = -306. The steps of 260 and 34 exceed the 250 x 20 widget, so the
        // label boxes do not overlap.
        node.pos = {static_cast<float>(i % 5) * 260.0f - 520.0f, static_cast<float>(i / 5) * 34.0f - 340.0f, 0.0f};
        node.widget.emplace();
        node.widget->w = 250.0f;
        node.widget->h = 20.0f;
        node.label.emplace();
        node.label->size = 6.0f;
        node.label->text = std::string(GLYPHS_PER_LABEL, 'A');
        screen.nodes.push_back(std::move(node));
    }
    // Both lists get one slot per node, 101 in all, so they are sized only after the last node is
    // in.
    screen.widget_entities.resize(screen.nodes.size());
    screen.hit_entities.resize(screen.nodes.size());
    return screen;
}

// The floor's program: the glyph's one tap and nothing else.
constexpr const char* plain_vertex = R"(#version 450 core
layout(location = 0) in vec2 position;
layout(location = 2) in vec2 uv;
layout(location = 5) in vec4 color;
uniform vec2 viewport;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec2 ndc = position / viewport * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    v_uv = uv;
    v_color = color;
})";
// The glyph's coverage is read from the red channel alone and the output is premultiplied: a
// vertex alpha of 0.5 over a tap of 0.5 gives alpha 0.25 and colour times 0.25. The blend function
// in BM_CopyAndDrawQuads has to be GL_ONE, GL_ONE_MINUS_SRC_ALPHA to match; GL_SRC_ALPHA there
// would apply the alpha twice.
constexpr const char* plain_fragment = R"(#version 450 core
layout(binding = 0) uniform sampler2D image;
in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;
void main() {
    vec4 c = v_color;
    c.a *= texture(image, v_uv).r;
    frag_color = vec4(c.rgb * c.a, c.a);
})";

// The context, the UI pass, a framebuffer standing in for the window and the floor's program.
struct Gpu {
    // Declared first so that it is destroyed last: members go in reverse order, and the renderer
    // and GL objects below were made in this context.
    std::unique_ptr<quill::render::OffscreenContext> context;
    std::unique_ptr<ui::UiRenderer> renderer;
    gl::Texture color;
    gl::Framebuffer framebuffer;
    gl::Program plain;
    gl::VertexArray plain_vertices;

    Gpu() {
        // The context has to exist before any GL call in this constructor. A failure here or below
        // throws with the maker's own error text, and since `shared` in gpu() then stays unbuilt,
        // the next call to gpu() tries again.
        auto made = quill::render::OffscreenContext::create();
        if (!made) throw std::runtime_error(made.error());
        context = std::move(made).value();
        auto pass = ui::create_ui_renderer();
        if (!pass) throw std::runtime_error(pass.error());
        renderer = std::move(pass).value();
        color = gl::make_texture_2d(GL_SRGB8_ALPHA8, WINDOW.x, WINDOW.y);  // as the window stores it: no copies round the pass
        framebuffer = gl::make_framebuffer();
        glNamedFramebufferTexture(framebuffer.id(), GL_COLOR_ATTACHMENT0, color.id(), 0);
        auto program = gl::make_program(plain_vertex, plain_fragment);
        if (!program) throw std::runtime_error(program.error());
        plain = std::move(program).value();
        plain_vertices = gl::make_vertex_array();
        // The locations match those in plain_vertex and the offsets come from UiVertex, so the
        // floor reads the UI pass's vertices unchanged and skips the fields it has no use for. All
        // three attributes read from binding 0, whose buffer and stride are set at draw time.
        const auto attribute = [id = plain_vertices.id()](GLuint location, int components, std::size_t offset) {
            glEnableVertexArrayAttrib(id, location);
            glVertexArrayAttribFormat(id, location, components, GL_FLOAT, GL_FALSE, static_cast<GLuint>(offset));
            glVertexArrayAttribBinding(id, location, 0);
        };
        attribute(0, 2, offsetof(ui::UiVertex, position));
        attribute(2, 2, offsetof(ui::UiVertex, uv));
        attribute(5, 4, offsetof(ui::UiVertex, color));
    }
};

// Built on the first call and shared by the benchmarks that need GL. It must be called before a
// TextWorld is made, because that constructor syncs its images to the GPU.
Gpu& gpu() {
    static Gpu shared;
    return shared;
}

// A headless app whose screen has made its glyph entities.
struct TextWorld {
    quill::app::App app = quill::app::App::headless();
    quill::render::GpuAssets images;
    ui::FontLibrary fonts;

    // After construction the benchmarks never update the app again: their loops rebuild the UI
    // frame from a world that stands still, so each iteration does the same work.
    TextWorld() {
        app.add_plugin(quill::window::InputPlugin{}).add_plugin(ui::UiLayoutPlugin{});
        app.init_resource<assets::Assets<assets::Image>>();
        // The layout gets the same size as the framebuffer and the viewport, so laid-out positions
        // are pixels of the target.
        app.insert_resource(quill::window::WindowSize{static_cast<std::uint32_t>(WINDOW.x), static_cast<std::uint32_t>(WINDOW.y)});
        app.add_systems(quill::app::Update, ecs::sys<ngui_layout>);
        assets::Image page;
        page.width = 64;
        page.height = 64;
        // With all 16,384 bytes at 255 a tap inside the page returns 1.0, which leaves a glyph's
        // alpha to its vertex colour.
        page.data.assign(64 * 64 * 4, 255);
        auto& store = app.world().resource_mut<assets::Assets<assets::Image>>();
        const ImageHandle handle = store.add(std::move(page));
        app.world().spawn(ecs::Name{"ngui bench"}, ui::Node{.width = ui::percent(100), .height = ui::percent(100)},
                          ui::PassThrough{}, text_screen(handle));
        // The frames run before anything is measured, so that the glyph entities exist and are
        // laid out when build_frame first reads them.
        for (int i = 0; i < 3; ++i) app.update(1.0 / 60.0);
        // build_frame looks textures up in `images`, so the page has to be synced before the first
        // build; once is enough, as the page does not change afterwards.
        quill::render::sync_images(images, app.world().resource_mut<assets::Assets<assets::Image>>());
    }
    std::size_t glyph_entities() { return app.world().query<const Glyphs&>().count(); }
};

// Both sides of a goal format their work through this one function, so equal work gives equal
// text.
std::string quads(std::size_t count, std::size_t bytes) {
    return std::to_string(count) + " quads, " + std::to_string(bytes) + " vertex bytes";
}

std::string drawn(std::size_t count, std::size_t bytes, std::uint32_t draws, std::uint64_t fragments) {
    return quads(count, bytes) + "\n" + std::to_string(draws) + " draw calls\n" + std::to_string(fragments) + " fragments written";
}

// As the UI pass builds it: into the frame of the last build, whose buffers keep their capacity.
void build_frame(TextWorld& world, ui::UiFrame& frame) {
    ui::build_ui_frame(frame, world.app.world(), world.app.world().resource<ui::StackOrder>(), world.images, world.fonts);
}

// A single build for the floors, which need the finished vertices and not the building. Keep
// `world` alive while the frame's textures are being drawn.
ui::UiFrame built_frame(TextWorld& world) {
    ui::UiFrame frame;
    build_frame(world, frame);
    return frame;
}

void BM_GlyphFrame(benchmark::State& state) {
    Gpu& context = gpu();
    TextWorld world;
    ui::UiFrame frame;
    bench::FragmentCount fragments;
    std::uint64_t written = 0;
    for (auto _ : state) {
        // Counting starts and ends inside the loop, here and in the floor, so its cost falls on
        // both sides alike; `written` keeps the last iteration's figure.
        fragments.begin();
        build_frame(world, frame);
        ui::draw_ui(*context.renderer, frame, context.framebuffer.id(), WINDOW);
        // Waits until the GPU has finished; without it the time would cover little more than
        // handing over the commands.
        glFinish();
        written = fragments.end();
    }
    const std::size_t glyphs = world.glyph_entities();
    // A quad is two triangles, six vertices, so 5,000 quads are 30,000 vertices. If the glyph
    // entities and the built quads disagree, 0 is recorded, so a frame that dropped or doubled
    // glyphs cannot pass for the full work.
    bench::work_ledger().record(glyph_goal, "ours", drawn(glyphs == frame.vertices.size() / 6 ? glyphs : 0,
                                                         frame.vertices.size() * sizeof(ui::UiVertex), context.renderer->draw_calls, written));
}
BENCHMARK(BM_GlyphFrame)->Repetitions(9)->ReportAggregatesOnly(true);

// The floor: the same vertices copied out of memory into a GPU buffer and drawn by the one-tap
// program, with the UI pass's blending and sRGB store.
void BM_CopyAndDrawQuads(benchmark::State& state) {
    Gpu& context = gpu();
    TextWorld world;
    const ui::UiFrame made = built_frame(world);
    // The floor draws all the vertices with the first batch's texture, which suits a screen with a
    // single font page. Without batches the name is 0, which means no texture.
    const GLuint texture = made.batches.empty() ? 0 : made.batches.front().texture;
    // Kept outside the loop so that assignments after the first reuse its capacity and time a
    // copy, not an allocation.
    std::vector<ui::UiVertex> copy;
    gl::StreamBuffer buffer;
    bench::FragmentCount fragments;
    std::uint64_t written = 0;
    std::uint32_t draws = 0;
    for (auto _ : state) {
        fragments.begin();
        copy = made.vertices;
        buffer.upload(gl::bytes_of(std::span<const ui::UiVertex>(copy)));
        glBindFramebuffer(GL_FRAMEBUFFER, context.framebuffer.id());
        glViewport(0, 0, WINDOW.x, WINDOW.y);
        // Makes the GPU encode the shader's linear output to sRGB on writing and blend in linear
        // space; without it the values would be stored as they are, which is different work from
        // the UI pass's.
        glEnable(GL_FRAMEBUFFER_SRGB);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(context.plain.id());
        glUniform2f(glGetUniformLocation(context.plain.id(), "viewport"), float(WINDOW.x), float(WINDOW.y));
        glVertexArrayVertexBuffer(context.plain_vertices.id(), 0, buffer.buffer.id(), 0, sizeof(ui::UiVertex));
        glBindVertexArray(context.plain_vertices.id());
        glBindTextureUnit(0, texture);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(copy.size()));
        draws = 1;
        // The context is shared with the other benchmarks, so the vertex array, blending and sRGB
        // store are switched back off, within the timed part.
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDisable(GL_FRAMEBUFFER_SRGB);
        glFinish();
        written = fragments.end();
    }
    bench::work_ledger().record(glyph_goal, "floor", drawn(copy.size() / 6, copy.size() * sizeof(ui::UiVertex), draws, written));
}
BENCHMARK(BM_CopyAndDrawQuads)->Repetitions(9)->ReportAggregatesOnly(true);

// The CPU side alone: the frame built from the glyph entities.
void BM_GlyphBuild(benchmark::State& state) {
    // Called only for its side effect: TextWorld's constructor needs a current GL context, though
    // this benchmark draws nothing.
    gpu();
    TextWorld world;
    ui::UiFrame frame;
    for (auto _ : state) {
        build_frame(world, frame);
        // Keeps the compiler from dropping a build whose result the loop never reads.
        benchmark::DoNotOptimize(frame.vertices.data());
    }
    bench::work_ledger().record(build_goal, "ours", quads(frame.vertices.size() / 6, frame.vertices.size() * sizeof(ui::UiVertex)));
}
BENCHMARK(BM_GlyphBuild)->Repetitions(9)->ReportAggregatesOnly(true);

// Its scale: the same vertices copied.
void BM_CopyQuads(benchmark::State& state) {
    gpu();
    TextWorld world;
    const ui::UiFrame made = built_frame(world);
    std::vector<ui::UiVertex> copy;
    for (auto _ : state) {
        copy = made.vertices;
        benchmark::DoNotOptimize(copy.data());
    }
    bench::work_ledger().record(build_goal, "floor", quads(copy.size() / 6, copy.size() * sizeof(ui::UiVertex)));
}
BENCHMARK(BM_CopyQuads)->Repetitions(9)->ReportAggregatesOnly(true);

// Soft-edged shapes in every colour: a third of the texels partly transparent.
std::vector<std::uint8_t> atlas_texels() {
    std::vector<std::uint8_t> rgba(std::size_t{ATLAS_SIDE} * ATLAS_SIDE * 4);
    for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
        // The colours wrap at 256: texel 40 has red 280 - 256 = 24. The factors are odd, so each
        // channel runs through all 256 values.
        rgba[i * 4 + 0] = static_cast<std::uint8_t>(i * 7);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(i * 13);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(i * 29);
        // Of three texels in a row one is clear, one opaque and one partly transparent. The last
        // kind gets 1 to 251, never 0 or 255, so the count is exact: 1,398,101 of 4,194,304. Texel
        // 5 has alpha 5 % 251 + 1 = 6.
        rgba[i * 4 + 3] = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : i % 251 + 1);
    }
    return rgba;
}

// Uses the same test as the skip in BM_PlainTexelPass, so the two sides' counts can be compared.
std::size_t partly_transparent(const std::vector<std::uint8_t>& rgba) {
    std::size_t count = 0;
    for (std::size_t at = 3; at < rgba.size(); at += 4) count += rgba[at] != 0 && rgba[at] != 255;
    return count;
}

std::string texels(std::size_t rewritten) { return std::to_string(rewritten) + " partly transparent texels"; }

void BM_ConvertAtlas(benchmark::State& state) {
    const std::vector<std::uint8_t> source = atlas_texels();
    const AlphaTable table = alpha_correction_table();
    std::vector<std::uint8_t> work(source.size());
    for (auto _ : state) {
        // The conversion works in place, so each iteration starts from a fresh copy; otherwise the
        // second would convert texels already converted. The floor pays for the same copy.
        std::memcpy(work.data(), source.data(), source.size());
        convert_texels(work, table, std::nullopt);
        benchmark::DoNotOptimize(work.data());
    }
    // Counted in the source, since the alphas in `work` have been through the conversion.
    bench::work_ledger().record(atlas_goal, "ours", texels(partly_transparent(source)));
}
BENCHMARK(BM_ConvertAtlas)->Repetitions(9)->ReportAggregatesOnly(true);

// The floor: the same copy, and each partly transparent texel's alpha rewritten without a lookup.
void BM_PlainTexelPass(benchmark::State& state) {
    const std::vector<std::uint8_t> source = atlas_texels();
    std::vector<std::uint8_t> work(source.size());
    std::size_t rewritten = 0;
    for (auto _ : state) {
        std::memcpy(work.data(), source.data(), source.size());
        // Reset in each iteration so that the record holds one pass's count and not the sum of
        // them all.
        rewritten = 0;
        for (std::size_t at = 3; at < work.size(); at += 4) {
            if (work[at] == 0 || work[at] == 255) continue;
            // Maps 1..254 onto itself, 6 to 249 for example, so a partly transparent texel stays
            // one.
            work[at] = static_cast<std::uint8_t>(255 - work[at]);
            ++rewritten;
        }
        benchmark::DoNotOptimize(work.data());
    }
    bench::work_ledger().record(atlas_goal, "floor", texels(rewritten));
}
BENCHMARK(BM_PlainTexelPass)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Comes before the benchmarks run, since the first of them to call gpu() creates the GL
    // context.
    bench::pin_rasteriser_threads();
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    // Looks both sides up by benchmark name, which must match the function names exactly. The
    // limit's meaning follows the target: a factor of the floor for RatioAtMost, microseconds for
    // OursBelow.
    const auto goal = [&](const char* name, const char* ours, const char* floor_name, const char* floor, bench::Target target,
                          double limit) {
        return bench::print_goal_line({.name = name,
                                       .unit = "us",
                                       .ours = reporter.time(ours, benchmark::kMicrosecond),
                                       .floor_name = floor_name,
                                       .floor = reporter.time(floor, benchmark::kMicrosecond),
                                       .target = target,
                                       .limit = limit});
    };
    using enum bench::Target;
    // Each result gets its own variable before they are combined, so all three lines are printed
    // even when the first goal is missed.
    const bool glyphs = goal(glyph_goal, "BM_GlyphFrame", "the same quads copied and drawn by a one-tap program",
                             "BM_CopyAndDrawQuads", RatioAtMost, 1.3);
    // The limit is absolute, 1000 us for the goal's 1 ms; the copy's time only gives the figure a
    // scale.
    const bool build = goal(build_goal, "BM_GlyphBuild", "a plain copy of the same vertices", "BM_CopyQuads", OursBelow, 1000.0);
    const bool atlas = goal(atlas_goal, "BM_ConvertAtlas", "a plain pass rewriting the same texels", "BM_PlainTexelPass", RatioAtMost, 3.0);
    return bench::finish(reporter, glyphs && build && atlas);
}
