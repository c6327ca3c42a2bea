#pragma once
// The UI layout runtime's public face: the records of a screen's exported files (ui.json and its
// companions) with their readers, label markup and glyph metrics, and the layout pass.
// Codes of the files are named at read time; node indices are positions in the node list.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/result.hpp"
#include "shell/engine.hpp"

namespace ngui {

// ---- ui.json ---------------------------------------------------------------------------------

using NodeIndex = std::uint64_t;
using Colour = glm::vec4;  // sRGB red, green, blue, alpha
using Box = glm::vec4;     // centre x, centre y, width, height

// The point of a widget's rectangle that its node's position marks.
enum class Pivot : std::uint8_t { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };

// (fx, fy): 0 is the left / bottom edge, 1 the right / top edge. Inline: the layout asks twice
// per node; static, or the tables are built on the stack at every call.
inline glm::vec2 pivot_factors(Pivot pivot) {
    static constexpr float columns[3] = {0.0f, 0.5f, 1.0f};
    static constexpr float rows[3] = {1.0f, 0.5f, 0.0f};
    const auto code = static_cast<std::size_t>(pivot);
    return {columns[code % 3], rows[code / 3]};
}

struct AnchorDef {
    std::optional<NodeIndex> target;  // none: the canvas
    float rel = 0.0f;
    float abs = 0.0f;
    bool operator==(const AnchorDef&) const = default;
};

enum class AspectMode : std::uint8_t { Free, HeightFromWidth, WidthFromHeight };

struct AspectDef {
    AspectMode mode = AspectMode::Free;
    float ratio = 1.0f;
    bool operator==(const AspectDef&) const = default;
};

struct WidgetDef {
    float w = 0.0f;
    float h = 0.0f;
    std::int32_t depth = 0;
    Pivot pivot = Pivot::Centre;
    Colour color{1.0f};
    bool enabled = true;
    std::map<std::string, AnchorDef> anchors;  // by side name: "left", "right", "bottom", "top"
    std::optional<AspectDef> aspect;
    bool operator==(const WidgetDef&) const = default;
};

enum class SpriteType : std::uint8_t { Simple, Sliced, Tiled, Filled, Advanced, Stretched };
enum class Flip : std::uint8_t { None, Horizontal, Vertical, Both };
enum class FillDirection : std::uint8_t { Horizontal, Vertical, Whole };

struct SpriteDef {
    std::optional<std::string> atlas;
    std::string name;
    SpriteType type = SpriteType::Simple;
    Flip flip = Flip::None;
    bool fill_center = true;
    float fill_amount = 1.0f;
    FillDirection fill_dir = FillDirection::Horizontal;
    bool operator==(const SpriteDef&) const = default;
};

struct MaterialDef {
    std::optional<std::string> shader;
    std::map<std::string, float> floats;
    bool operator==(const MaterialDef&) const = default;
};

enum class TextureType : std::uint8_t { Stretched, Sliced, Tiled };

struct TextureDef {
    std::optional<std::string> png;
    std::optional<glm::vec4> uv;  // u, v (up from the bottom), width, height
    std::optional<MaterialDef> material;
    Flip flip = Flip::None;
    TextureType type = TextureType::Stretched;
    std::optional<glm::vec4> border;  // left, bottom, right, top in image pixels
    bool operator==(const TextureDef&) const = default;
};

enum class Align : std::uint8_t { ByPivot, Left, Centre, Right };
enum class Overflow : std::uint8_t { Shrink, None, ResizeFreely };
enum class Effect : std::uint8_t { None, Shadow, Outline, Outline8 };

struct LabelDef {
    std::string text;
    std::optional<std::string> font;
    float size = 0.0f;
    Align align = Align::ByPivot;
    Overflow overflow = Overflow::None;
    Effect effect = Effect::None;
    Colour effect_color{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 effect_dist{0.0f};
    glm::vec2 spacing{0.0f};
    std::int32_t max_lines = 0;
    std::string key;  // empty: none
    bool gradient = false;
    Colour gradient_top{1.0f};
    Colour gradient_bottom{1.0f};
    bool operator==(const LabelDef&) const = default;
};

struct PanelDef {
    float alpha = 1.0f;
    std::int32_t depth = 0;
    bool clipping = false;
    Box clip{0.0f};
    bool operator==(const PanelDef&) const = default;
};

struct ButtonDef {
    std::vector<std::string> on_click;
    bool backdrop = false;
    std::optional<NodeIndex> tween;  // none: the button's own node
    std::optional<Colour> hover_color;
    std::optional<Colour> pressed_color;
    bool operator==(const ButtonDef&) const = default;
};

struct MoverDef {
    NodeIndex target = 0;
    glm::vec2 up{0.0f};
    glm::vec2 down{0.0f};
    bool operator==(const MoverDef&) const = default;
};

struct PressDef {
    std::vector<MoverDef> move;
    std::vector<NodeIndex> on_press;
    std::vector<NodeIndex> on_release;
    bool operator==(const PressDef&) const = default;
};

struct SliderDef {
    float value = 0.0f;
    std::optional<NodeIndex> thumb;
    bool operator==(const SliderDef&) const = default;
};

struct RootDef {
    float manual_height = 768.0f;
    bool operator==(const RootDef&) const = default;
};

// What the layout's walk over the records reads comes first (flags, records whose presence it
// tests), the texts and the records only spawning or the hit areas read last.
struct NodeDef {
    std::optional<NodeIndex> parent;  // none: a top node
    bool active = true;
    glm::vec3 pos{0.0f};
    glm::vec2 scale{1.0f};
    float rot_z = 0.0f;  // degrees
    std::optional<RootDef> root;
    std::optional<PanelDef> panel;
    std::optional<WidgetDef> widget;
    std::optional<SpriteDef> sprite;
    std::optional<SliderDef> slider;
    std::optional<ButtonDef> button;
    std::optional<LabelDef> label;
    std::optional<Box> collider;
    std::optional<TextureDef> texture;
    std::optional<PressDef> press;
    std::string name;
    std::optional<std::string> kind;
    bool operator==(const NodeDef&) const = default;
};

inline constexpr float DEFAULT_CANVAS_HEIGHT = 768.0f;

// The nodes of ui.json in file order, or the first error. Beyond the record rules it refuses a
// parent that is no node or that leads back to its child; an anchor target, slider thumb or tween
// node that is no node reads as absent.
core::Result<std::vector<NodeDef>> parse_screen_nodes(std::string_view text);

// The first root's manual height, else the default.
float canvas_height(std::span<const NodeDef> nodes);

// ---- Companion files -------------------------------------------------------------------------

// One sprite of an atlas in atlas pixels, origin top-left, y down. Numbers the file leaves off
// count as 0.
struct SpriteFrame {
    glm::vec4 rect{0.0f};     // x, y, width, height
    glm::vec4 border{0.0f};   // left, right, top, bottom
    glm::vec4 padding{0.0f};  // left, right, top, bottom
    bool hollow = false;      // the atlas marks the centre empty
    bool operator==(const SpriteFrame&) const = default;
};

struct AtlasDef {
    std::string png;
    std::map<std::string, SpriteFrame> sprites;
    bool operator==(const AtlasDef&) const = default;
};

// Pixels of the font page at the font's size; offsets from the pen, y down.
struct GlyphMetrics {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    float advance = 0.0f;
    bool operator==(const GlyphMetrics&) const = default;
};

inline constexpr glm::vec2 DEFAULT_FONT_PAGE{1024.0f, 1024.0f};

struct FontDef {
    std::string png;
    float size = 0.0f;
    std::optional<glm::vec2> page;               // none: DEFAULT_FONT_PAGE
    std::map<std::string, GlyphMetrics> glyphs;  // by the character's code in decimal
    bool operator==(const FontDef&) const = default;
};

enum class TextureFilter : std::uint8_t { Point, Smooth };

using Atlases = std::map<std::string, AtlasDef>;
using Fonts = std::map<std::string, FontDef>;
using Filters = std::map<std::string, TextureFilter>;  // by png file name; absent: Smooth
using Strings = std::map<std::string, std::string>;

core::Result<Atlases> parse_atlases(std::string_view text);
core::Result<Fonts> parse_fonts(std::string_view text);
core::Result<Filters> parse_filters(std::string_view text);
core::Result<Strings> parse_strings(std::string_view text);

// The asset path of the loose texture `name` of the screen: "ui/<screen>/textures/" and the first
// file, in name order, that is `name` + "_" + hex digits + ".png"; else `name` + ".png".
std::string find_ngui_texture(const std::filesystem::path& data_dir, std::string_view screen, std::string_view name);

// ---- Label markup and glyph metrics ----------------------------------------------------------

struct ColouredChar {
    char32_t code = 0;
    glm::vec4 colour{1.0f};  // sRGB
    bool operator==(const ColouredChar&) const = default;
};

// The characters of a label text (UTF-8) with the colour that its tags give each of them.
std::vector<ColouredChar> parse_markup(std::string_view text, glm::vec4 default_colour);

// The character's glyph; a missing lower-case ASCII letter falls back to its capital.
const GlyphMetrics* find_glyph(const FontDef& font, char32_t code);

struct TextMeasure {
    std::size_t lines = 1;
    std::vector<float> line_widths;  // font units, one per line
    float max_width = 0.0f;
};

// Widths in font units; `spacing` is in label units and `label_size` the label's size.
TextMeasure measure_text(std::span<const ColouredChar> text, const FontDef& font, float label_size, glm::vec2 spacing);

// The distance between two lines' tops in font units.
float line_height(const FontDef& font, float label_size, glm::vec2 spacing);

// ---- Layout ----------------------------------------------------------------------------------

// The canvas in layout units (y up, origin at the centre) for one window size.
struct Canvas {
    float height = DEFAULT_CANVAS_HEIGHT;
    float width = 0.0f;
    float px_per_unit = 0.0f;
    glm::vec4 rect{0.0f};  // x_min, y_min, x_max, y_max
};

// None for a window or canvas without area, which is not laid out.
std::optional<Canvas> canvas_for(std::span<const NodeDef> nodes, glm::vec2 window_logical_size);

// What code put over the file's values, by node index.
struct LayoutOverrides {
    std::map<std::size_t, glm::vec2> offsets;
    std::map<std::size_t, glm::vec2> sizes;
    std::map<std::size_t, std::string> label_texts;  // the shown text; absent: the label's own
};

// The flag comes last: before the vectors it would leave them misaligned, and copying the record
// then stalls on partly overlapping stores and loads.
struct NodeLayout {
    glm::vec4 rect{0.0f};  // x_min, y_min, x_max, y_max in layout units
    glm::vec2 pivot_pos{0.0f};
    glm::vec2 net_scale{0.0f};
    bool has_rect = false;
    bool operator==(const NodeLayout&) const = default;
};

// What the layout, the drawing and the hit areas read of one node, gathered by one walk over the
// records with the code's overrides put over them: a record is about a kilobyte, so 2,000 of them
// are four times the L2 cache, and each walk over them paid its misses again.
enum RowPart : std::uint16_t {
    ROW_WIDGET = 1 << 0,
    ROW_ROOT = 1 << 1,
    ROW_PANEL = 1 << 2,
    ROW_ANCHORED = 1 << 3,     // a widget with at least one anchor
    ROW_ACTIVE = 1 << 4,       // the node's own state, an active override winning
    ROW_ENABLED = 1 << 5,      // the widget's
    ROW_SPRITE = 1 << 6,
    ROW_FILLS_CENTRE = 1 << 7, // the sprite's fill_center
    ROW_LABEL = 1 << 8,
    ROW_SERVED = 1 << 9,       // a button or a slider
    ROW_THUMB = 1 << 10,       // some slider's thumb
};

inline constexpr std::uint32_t NO_PARENT = UINT32_MAX;

struct NodeRow {
    glm::vec2 local{0.0f};  // the offset override, else pos x and y
    glm::vec2 scale{1.0f};
    glm::vec2 size{0.0f};   // the size override, else the widget's w and h; self-sized labels measured
    float alpha = 1.0f;     // of the widget's colour
    float panel_alpha = 1.0f;
    std::int32_t depth = 0;  // the widget's
    std::int32_t panel_depth = 0;
    std::uint32_t parent = NO_PARENT;  // also for a link beyond the list
    std::uint16_t parts = 0;          // RowPart bits
    Pivot pivot = Pivot::Centre;
    SpriteType sprite_type = SpriteType::Simple;
    Flip sprite_flip = Flip::None;
    bool has(RowPart part) const { return (parts & part) != 0; }
};

// One row per node with the offsets, sizes and active states put over the records' (labels that
// size themselves keep their widget's size: the caller measures them, see `sizes_itself`).
std::vector<NodeRow> node_rows(std::span<const NodeDef> nodes, const std::map<std::size_t, glm::vec2>& offsets,
                               const std::map<std::size_t, glm::vec2>& sizes, const std::map<std::size_t, bool>& active);

// A widget whose label has overflow ResizeFreely.
inline bool sizes_itself(const NodeRow& row, const NodeDef& node) {
    return row.has(ROW_WIDGET) && row.has(ROW_LABEL) && node.label->overflow == Overflow::ResizeFreely;
}

// One record per node, indexed like `nodes`; the rows' positions, scales and sizes, the records'
// anchors.
std::vector<NodeLayout> layout_nodes(std::span<const NodeDef> nodes, std::span<const NodeRow> rows, const Canvas& canvas);

// The same for the records alone, the self-sized labels measured with `fonts`.
std::vector<NodeLayout> layout_nodes(std::span<const NodeDef> nodes, const Canvas& canvas,
                                     const LayoutOverrides& overrides, const Fonts& fonts);

// The size a label with overflow ResizeFreely takes: even, at least 2, in layout units.
glm::vec2 self_sized_label(const LabelDef& label, std::string_view text, const FontDef& font);

// Gives each self-sized label's row the size of the text it shows: `font_of(label)` is the
// label's font (null keeps the row's size), `text_of(index)` the node's text.
template <class FontOf, class TextOf>
void measure_self_sized_labels(std::span<NodeRow> rows, std::span<const NodeDef> nodes, FontOf font_of, TextOf text_of) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!sizes_itself(rows[i], nodes[i])) continue;
        const LabelDef& label = *nodes[i].label;
        if (const FontDef* font = font_of(label)) rows[i].size = self_sized_label(label, text_of(i), *font);
    }
}

}  // namespace ngui
