// ui.json: the node records, the tree check and the links that count as absent.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "ngui/ngui.hpp"
#include "ngui/screen_codecs.hpp"
#include "shell/engine.hpp"

namespace ngui::codecs {

core::Result<float> WideFloat::read(const json::Value& value) {
    if (value.kind != json::Kind::Number) return json::invalid_type(value, "f32");
    if (value.is_integer) {
        const auto magnitude = static_cast<float>(value.magnitude);
        return value.negative ? -magnitude : magnitude;
    }
    // A double this large would round to infinity; converting it is undefined, so say so directly.
    constexpr double overflows = 0x1.ffffffp127;
    if (!(std::fabs(value.number) < overflows))
        return std::signbit(value.number) ? -std::numeric_limits<float>::infinity()
                                          : std::numeric_limits<float>::infinity();
    return static_cast<float>(value.number);
}

}  // namespace ngui::codecs

namespace quill::json {

core::Result<ngui::Pivot> Codec<ngui::Pivot>::read(const Value& value) {
    auto code = Codec<std::uint64_t>::read(value);
    if (!code) return core::fail(code.error());
    // Codes past the last row act as the bottom row.
    const std::uint64_t column = *code % 3;
    const std::uint64_t row = std::min<std::uint64_t>(*code / 3, 2);
    return static_cast<ngui::Pivot>(row * 3 + column);
}

core::Result<ngui::AspectDef> Codec<ngui::AspectDef>::read(const Value& value) {
    constexpr std::string_view expected = "a tuple of size 2";
    if (value.kind != Kind::Array) return invalid_type(value, expected);
    if (value.items.size() != 2) return invalid_length(value, value.items.size(), expected);
    auto mode = Codec<std::int32_t>::read(value.items[0]);
    if (!mode) return core::fail(mode.error());
    auto ratio = Codec<float>::read(value.items[1]);
    if (!ratio) return core::fail(ratio.error());
    const ngui::AspectMode named = *mode == 1   ? ngui::AspectMode::HeightFromWidth
                                   : *mode == 2 ? ngui::AspectMode::WidthFromHeight
                                                : ngui::AspectMode::Free;
    return ngui::AspectDef{named, *ratio};
}

void Codec<ngui::AspectDef>::write(Writer& out, const ngui::AspectDef& aspect) {
    out.begin_array();
    out.value(static_cast<std::int32_t>(aspect.mode));  // the variants are in code order
    out.value(aspect.ratio);
    out.end_array();
}

}  // namespace quill::json

namespace ngui {
namespace {

// The value of a node's `parent`, for the error's place; the node has read, so it is there.
const json::Value& parent_value(const json::Value& node) {
    if (node.kind == json::Kind::Array) return node.items[1];
    const json::Value* parent = node.find("parent");
    return parent ? *parent : node;
}

// Every parent names a node, and following parents from any node ends at a top node.
core::Result<void> check_tree(const std::vector<NodeDef>& nodes, const json::Value& dom) {
    const std::size_t count = nodes.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (nodes[i].parent && *nodes[i].parent >= count)
            return json::invalid_value(parent_value(dom.items[i]), "a node index below " + std::to_string(count));
    }
    enum class Walk : std::uint8_t { Unseen, OnPath, Done };
    std::vector<Walk> state(count, Walk::Unseen);
    std::vector<std::size_t> path;
    for (std::size_t start = 0; start < count; ++start) {
        path.clear();
        std::optional<std::size_t> at = start;
        while (at && state[*at] == Walk::Unseen) {
            state[*at] = Walk::OnPath;
            path.push_back(*at);
            at = nodes[*at].parent ? std::optional<std::size_t>(*nodes[*at].parent) : std::nullopt;
        }
        if (at && state[*at] == Walk::OnPath)
            return json::invalid_value(parent_value(dom.items[*at]), "a parent that is not its own descendant");
        for (const std::size_t walked : path) state[walked] = Walk::Done;
    }
    return {};
}

void drop_missing(std::optional<NodeIndex>& link, std::size_t count) {
    if (link && *link >= count) link.reset();
}

// Links that the drawing and input follow blindly: one that names no node counts as none.
void drop_dangling_links(std::vector<NodeDef>& nodes) {
    const std::size_t count = nodes.size();
    for (NodeDef& node : nodes) {
        if (node.widget)
            for (auto& [side, anchor] : node.widget->anchors) drop_missing(anchor.target, count);
        if (node.slider) drop_missing(node.slider->thumb, count);
        if (node.button) drop_missing(node.button->tween, count);
    }
}

}  // namespace

core::Result<std::vector<NodeDef>> parse_screen_nodes(std::string_view text) {
    auto dom = json::parse(text);
    if (!dom) return core::fail(dom.error());
    auto nodes = json::read<std::vector<NodeDef>>(*dom);
    if (!nodes) return core::fail(nodes.error());
    auto tree = check_tree(*nodes, *dom);
    if (!tree) return core::fail(tree.error());
    drop_dangling_links(*nodes);
    return nodes;
}

float canvas_height(std::span<const NodeDef> nodes) {
    const auto root = std::find_if(nodes.begin(), nodes.end(), [](const NodeDef& node) { return node.root.has_value(); });
    return root == nodes.end() ? DEFAULT_CANVAS_HEIGHT : root->root->manual_height;
}

}  // namespace ngui
