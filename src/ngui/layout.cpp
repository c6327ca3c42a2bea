// Positions, scales and rectangles, two passes in node order so that links to later nodes see
// the first pass's results.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "ngui/ngui.hpp"

namespace ngui {
namespace {

enum class Axis : std::uint8_t { X, Y };

struct Side {
    std::string_view name;
    Axis axis;
};
constexpr std::array<Side, 4> SIDES{{{"left", Axis::X}, {"right", Axis::X}, {"bottom", Axis::Y}, {"top", Axis::Y}}};

float along(glm::vec2 v, Axis axis) { return axis == Axis::X ? v.x : v.y; }

struct Span {
    float lo = 0.0f;
    float hi = 0.0f;
};

Span ordered(float a, float b) { return {std::min(a, b), std::max(a, b)}; }

Span rect_span(const glm::vec4& rect, Axis axis) {
    return axis == Axis::X ? Span{rect.x, rect.z} : Span{rect.y, rect.w};
}

Span anchor_span(std::span<const NodeDef> nodes, std::span<const NodeLayout> layouts, const Canvas& canvas,
                 const AnchorDef& anchor, Axis axis) {
    // A link beyond the list (a node appended later may be cut off) counts as none.
    if (!anchor.target || *anchor.target >= nodes.size()) return rect_span(canvas.rect, axis);
    const NodeDef& target = nodes[*anchor.target];
    const NodeLayout& t = layouts[*anchor.target];
    if (t.has_rect) return rect_span(t.rect, axis);
    if (target.panel && target.panel->clipping) {
        const Box& clip = target.panel->clip;
        const float centre = along(t.pivot_pos + t.net_scale * glm::vec2(clip.x, clip.y), axis);
        const float half = along(t.net_scale * glm::vec2(clip.z, clip.w) * 0.5f, axis);
        return ordered(centre - half, centre + half);
    }
    if (target.panel || target.root) return rect_span(canvas.rect, axis);
    const float point = along(t.pivot_pos, axis);
    return {point, point};
}

// Even and at least 2; NaN counts as too small.
float even_size(float size) {
    if (!(size > 2.0f)) return 2.0f;
    return std::fmod(size, 2.0f) == 1.0f ? size + 1.0f : size;
}

const FontDef* label_font(const LabelDef& label, const Fonts& fonts) {
    if (label.font)
        if (const auto named = fonts.find(*label.font); named != fonts.end()) return &named->second;
    return fonts.empty() ? nullptr : &fonts.begin()->second;
}

// Anchored sides, then the aspect rule; the pivot then marks the final rectangle.
void apply_anchors(std::span<const NodeDef> nodes, std::span<const NodeLayout> layouts, const Canvas& canvas,
                   const WidgetDef& widget, glm::vec2 parent_scale, glm::vec2 pivot, NodeLayout& out) {
    std::array<std::optional<float>, 4> sides{};
    // One pass over the few entries rather than a keyed search per side: the map's text keys cost
    // a comparison each.
    for (const auto& [key, anchor] : widget.anchors) {
        const std::string_view name = key;  // clang-14 lambdas cannot capture structured bindings
        const auto side = std::find_if(SIDES.begin(), SIDES.end(), [name](const Side& s) { return name == s.name; });
        if (side == SIDES.end()) continue;
        const Span span = anchor_span(nodes, layouts, canvas, anchor, side->axis);
        sides[static_cast<std::size_t>(side - SIDES.begin())] =
            span.lo + anchor.rel * (span.hi - span.lo) + anchor.abs * along(parent_scale, side->axis);
    }
    const auto fit = [](std::optional<float> low, std::optional<float> high, float& min, float& max) {
        const float size = max - min;
        if (low && high) {
            min = *low;
            max = *high;
        } else if (low) {
            min = *low;
            max = *low + size;
        } else if (high) {
            max = *high;
            min = *high - size;
        }
    };
    glm::vec4& r = out.rect;
    fit(sides[0], sides[1], r.x, r.z);
    fit(sides[2], sides[3], r.y, r.w);
    if (widget.aspect) {
        const float width = r.z - r.x;
        const float height = r.w - r.y;
        if (widget.aspect->mode == AspectMode::HeightFromWidth) {
            const float fitted = width / std::max(widget.aspect->ratio, 0.001f);
            r.y += pivot.y * (height - fitted);
            r.w = r.y + fitted;
        } else if (widget.aspect->mode == AspectMode::WidthFromHeight) {
            const float fitted = height * widget.aspect->ratio;
            r.x += pivot.x * (width - fitted);
            r.z = r.x + fitted;
        }
    }
    out.pivot_pos = {r.x + pivot.x * (r.z - r.x), r.y + pivot.y * (r.w - r.y)};
}

// Apart from the plain path, and never inlined: most widgets have no anchors, and the plain path
// then needs neither the anchors' registers nor their stack frame.
[[gnu::noinline]] void lay_out_anchored(std::span<const NodeDef> nodes, std::span<NodeLayout> layouts, std::size_t index,
                                        const Canvas& canvas, NodeLayout placed, glm::vec2 parent_scale, glm::vec2 pivot) {
    // An anchor may name the node itself: its old record is read until the new one is done.
    apply_anchors(nodes, layouts, canvas, *nodes[index].widget, parent_scale, pivot, placed);
    layouts[index] = placed;
}

// Reads the row alone unless the widget is anchored. Written in place, field by field: a record
// handed back by value went through the stack and stalled on the copy.
void layout_node(std::span<const NodeDef> nodes, std::span<const NodeRow> rows, std::span<NodeLayout> layouts,
                 std::size_t index, const Canvas& canvas) {
    const NodeRow& row = rows[index];
    const bool has_parent = row.parent != NO_PARENT;
    const glm::vec2 parent_pos = has_parent ? layouts[row.parent].pivot_pos : glm::vec2(0.0f);
    const glm::vec2 parent_scale = has_parent ? layouts[row.parent].net_scale : glm::vec2(1.0f);
    const bool placed = has_parent && !row.has(ROW_ROOT);
    const glm::vec2 pivot_pos = placed ? parent_pos + parent_scale * row.local : glm::vec2(0.0f);
    const glm::vec2 net_scale = placed ? parent_scale * row.scale : glm::vec2(1.0f);
    NodeLayout& out = layouts[index];
    if (!row.has(ROW_WIDGET)) {
        out.rect = glm::vec4(0.0f);
        out.pivot_pos = pivot_pos;
        out.net_scale = net_scale;
        out.has_rect = false;
        return;
    }
    const glm::vec2 size = row.size * net_scale;
    const glm::vec2 pivot = pivot_factors(row.pivot);
    const glm::vec2 corner = pivot_pos - pivot * size;
    const Span x = ordered(corner.x, corner.x + size.x);
    const Span y = ordered(corner.y, corner.y + size.y);
    if (row.has(ROW_ANCHORED)) {
        lay_out_anchored(nodes, layouts, index, canvas, {{x.lo, y.lo, x.hi, y.hi}, pivot_pos, net_scale, true}, parent_scale,
                         pivot);
        return;
    }
    out.rect = {x.lo, y.lo, x.hi, y.hi};
    out.pivot_pos = pivot_pos;
    out.net_scale = net_scale;
    out.has_rect = true;
}

// A link to the node itself or to one after it, which the first pass reads before it is laid out.
bool links_to_later(std::span<const NodeDef> nodes, std::span<const NodeRow> rows, std::size_t index) {
    const NodeRow& row = rows[index];
    if (row.parent != NO_PARENT && row.parent >= index) return true;
    if (!row.has(ROW_ANCHORED)) return false;
    const auto ahead = [&](std::optional<NodeIndex> link) { return link && *link >= index && *link < nodes.size(); };
    const auto& anchors = nodes[index].widget->anchors;
    return std::any_of(anchors.begin(), anchors.end(), [&](const auto& entry) { return ahead(entry.second.target); });
}

}  // namespace

std::optional<Canvas> canvas_for(std::span<const NodeDef> nodes, glm::vec2 window_logical_size) {
    Canvas canvas;
    canvas.height = canvas_height(nodes);
    const bool has_area = window_logical_size.x > 0.0f && window_logical_size.y > 0.0f && canvas.height > 0.0f &&
                          std::isfinite(window_logical_size.x) && std::isfinite(window_logical_size.y) &&
                          std::isfinite(canvas.height);
    if (!has_area) return std::nullopt;
    canvas.px_per_unit = window_logical_size.y / canvas.height;
    canvas.width = window_logical_size.x / canvas.px_per_unit;
    canvas.rect = {-canvas.width / 2.0f, -canvas.height / 2.0f, canvas.width / 2.0f, canvas.height / 2.0f};
    return canvas;
}

glm::vec2 self_sized_label(const LabelDef& label, std::string_view text, const FontDef& font) {
    const TextMeasure measure = measure_text(parse_markup(text, glm::vec4(1.0f)), font, label.size, label.spacing);
    const float f = label.size / font.size;
    const float width = std::round(measure.max_width * f);
    const float height = std::round(f * static_cast<float>(measure.lines) * line_height(font, label.size, label.spacing));
    return {even_size(width), even_size(height)};
}

std::vector<NodeLayout> layout_nodes(std::span<const NodeDef> nodes, std::span<const NodeRow> rows, const Canvas& canvas) {
    std::vector<NodeLayout> layouts(nodes.size());
    bool links_ahead = false;
    // The second pass only when some link points ahead: with every link pointing back, it would
    // read what the first one read. One loop for both, so that the node's layout is inlined once.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            layout_node(nodes, rows, layouts, i, canvas);
            if (pass == 0) links_ahead = links_ahead || links_to_later(nodes, rows, i);
        }
        if (!links_ahead) break;
    }
    return layouts;
}

std::vector<NodeLayout> layout_nodes(std::span<const NodeDef> nodes, const Canvas& canvas,
                                     const LayoutOverrides& overrides, const Fonts& fonts) {
    std::vector<NodeRow> rows = node_rows(nodes, overrides.offsets, overrides.sizes, {});
    measure_self_sized_labels(
        rows, nodes, [&](const LabelDef& label) { return label_font(label, fonts); },
        [&](std::size_t i) -> std::string_view {
            const auto text = overrides.label_texts.find(i);
            return text != overrides.label_texts.end() ? text->second : nodes[i].label->text;
        });
    return layout_nodes(nodes, rows, canvas);
}

}  // namespace ngui
