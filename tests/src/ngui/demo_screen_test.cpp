// The demo export's screen is read by every screen reader without an error.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ngui/ngui.hpp"
#include "shell/engine.hpp"
#include "support/demo_text.hpp"

namespace ngui {
namespace {

const std::filesystem::path DEMO = support::DEMO_EXPORT;
using support::demo_text;

// Unwraps a reader's result. A failed read is reported with its error text and yields an empty T,
// so T must be default constructible and the caller carries on with empty data.
template <class T>
T must(core::Result<T> read, const char* what) {
    EXPECT_TRUE(read) << what << ": " << (read ? "" : read.error());
    return read ? std::move(read).value() : T{};
}

// Follows the references between the files: sprites into atlases, labels into fonts and strings,
// textures and atlas pages to image files on disk.
TEST(DemoScreen, EveryFileReadsAndTheNamesResolve) {
    const auto nodes = must(parse_screen_nodes(demo_text("ui/demo/ui.json")), "ui.json");
    const auto atlases = must(parse_atlases(demo_text("ui/demo/atlases.json")), "atlases.json");
    const auto fonts = must(parse_fonts(demo_text("ui/demo/fonts.json")), "fonts.json");
    const auto filters = must(parse_filters(demo_text("ui/demo/filters.json")), "filters.json");
    const auto strings = must(parse_strings(demo_text("ui/strings_en-gb.json")), "strings_en-gb.json");
    // Without nodes the loop below would check nothing.
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(canvas_height(nodes), 768.0f);
    EXPECT_EQ(filters.at("dots_font.png"), TextureFilter::Point);

    // The flags record that the demo contains these kinds of node, so the export cannot lose them
    // while the test still passes.
    bool slider = false, button = false, texture = false;
    for (const NodeDef& node : nodes) {
        if (node.sprite) {
            // Fatal, because the next line dereferences the atlas name.
            ASSERT_TRUE(node.sprite->atlas) << node.name;
            EXPECT_TRUE(atlases.at(*node.sprite->atlas).sprites.contains(node.sprite->name)) << node.name;
        }
        if (node.label) {
            EXPECT_TRUE(fonts.contains(node.label->font.value_or(""))) << node.name;
            // A label with an empty key refers to no string, so there is nothing to look up.
            if (!node.label->key.empty()) {
                EXPECT_TRUE(strings.contains(node.label->key)) << node.name;
            }
        }
        if (node.texture) texture = std::filesystem::is_regular_file(DEMO / "ui/demo" / node.texture->png.value_or(""));
        // A slider counts only if its thumb was resolved to a node.
        slider = slider || (node.slider && node.slider->thumb);
        button = button || node.button;
    }
    EXPECT_TRUE(slider);
    EXPECT_TRUE(button);
    EXPECT_TRUE(texture);
    for (const auto& [name, atlas] : atlases) EXPECT_TRUE(std::filesystem::is_regular_file(DEMO / "ui/demo" / atlas.png)) << name;
    // The lookup goes by the bare name and returns a path relative to the export's root, with the
    // file's own suffix "_1f" in it.
    EXPECT_EQ(find_ngui_texture(DEMO, "demo", "cursor"), "ui/demo/textures/cursor_1f.png");
}

// Takes the title through markup and measurement together: the string's tags become per-glyph
// colours and add no width.
TEST(DemoScreen, TheTitleMeasuresWithTheDotFont) {
    const auto fonts = must(parse_fonts(demo_text("ui/demo/fonts.json")), "fonts.json");
    const auto strings = must(parse_strings(demo_text("ui/strings_en-gb.json")), "strings_en-gb.json");
    const FontDef& font = fonts.at("Dots");
    // White is the colour for text outside the tags. The first glyph must differ from it, which
    // shows that the tag was applied.
    const auto title = parse_markup(strings.at("DEMO_TITLE"), glm::vec4(1.0f));
    ASSERT_EQ(title.size(), 10u);  // "Quill demo": the colour tags are gone
    EXPECT_EQ(title[0].colour, glm::vec4(1.0f, 0.8f, 0.0f, 1.0f));
    // Ten glyphs of advance 8, lower case from the capitals, plus a spacing of 1 at size 24: 0.5 font units.
    EXPECT_EQ(measure_text(title, font, 24.0f, {1.0f, 0.0f}).max_width, 10 * 8.5f);
}

// Layouts are matched to nodes by index. A rectangle holds its minimum corner in x and y and its
// maximum corner in z and w, in canvas units.
TEST(DemoScreen, LaysOutWithinTheCanvas) {
    const auto nodes = must(parse_screen_nodes(demo_text("ui/demo/ui.json")), "ui.json");
    const auto fonts = must(parse_fonts(demo_text("ui/demo/fonts.json")), "fonts.json");
    const auto canvas = canvas_for(nodes, {1280.0f, 720.0f});
    ASSERT_TRUE(canvas);
    const auto layouts = layout_nodes(nodes, *canvas, {}, fonts);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Nodes without a widget keep their slot but have no rectangle, so their rect must not be
        // read.
        EXPECT_EQ(layouts[i].has_rect, nodes[i].widget.has_value()) << nodes[i].name;
        if (!layouts[i].has_rect) continue;
        const glm::vec4 rect = layouts[i].rect;
        // Equality is allowed on both counts: a node may touch the canvas edge or have no extent,
        // but may not be inverted.
        EXPECT_TRUE(rect.x >= canvas->rect.x && rect.z <= canvas->rect.z && rect.x <= rect.z) << nodes[i].name;
        EXPECT_TRUE(rect.y >= canvas->rect.y && rect.w <= canvas->rect.w && rect.y <= rect.w) << nodes[i].name;
    }
}

}  // namespace
}  // namespace ngui
