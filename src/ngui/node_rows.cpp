// The one walk over a screen's node records that a layout makes.
#include <map>

#include "ngui/ngui.hpp"

namespace ngui {
namespace {

// Walks a map keyed by node index alongside the node walk: the keys come in order, so every node
// costs a comparison instead of a keyed search.
template <class Value>
class IndexCursor {
public:
    explicit IndexCursor(const std::map<std::size_t, Value>& map) : at_(map.begin()), end_(map.end()) {}
    // The index must not fall from one call to the next, because the cursor never steps back.
    // Skipping indices is fine: with keys 2 and 5, find(5) passes over 2. The result points into
    // the map, so null means no entry, which is different from an entry holding false or zero.
    const Value* find(std::size_t index) {
        while (at_ != end_ && at_->first < index) ++at_;
        return at_ != end_ && at_->first == index ? &at_->second : nullptr;
    }

private:
    typename std::map<std::size_t, Value>::const_iterator at_;
    typename std::map<std::size_t, Value>::const_iterator end_;
};

// A link at or past the node count counts as none, so a row's parent is either a valid row index
// or NO_PARENT: with 4 nodes, 3 stays 3 and 4 becomes NO_PARENT.
std::uint32_t row_link(std::optional<NodeIndex> link, std::size_t count) {
    return link && *link < count ? static_cast<std::uint32_t>(*link) : NO_PARENT;
}

}  // namespace

// Gives one row per node at the node's own index, so row.parent indexes the returned vector too.
// An entry in one of the maps wins over the node's record; entries past the last node are never
// reached.
std::vector<NodeRow> node_rows(std::span<const NodeDef> nodes, const std::map<std::size_t, glm::vec2>& offsets,
                               const std::map<std::size_t, glm::vec2>& sizes, const std::map<std::size_t, bool>& active) {
    const std::size_t count = nodes.size();
    std::vector<NodeRow> rows;
    rows.reserve(count);
    std::vector<std::uint32_t> thumbs;
    IndexCursor offset_at(offsets), size_at(sizes);
    IndexCursor active_at(active);
    for (std::size_t i = 0; i < count; ++i) {
        const NodeDef& node = nodes[i];
        NodeRow& row = rows.emplace_back();
        std::uint16_t parts = 0;
        row.parent = row_link(node.parent, count);
        const glm::vec2* offset = offset_at.find(i);
        row.local = offset ? *offset : glm::vec2(node.pos.x, node.pos.y);
        row.scale = node.scale;
        const bool* own_state = active_at.find(i);
        // An override of false has to win over an active record, so the pointer is tested first
        // and its value second. Ancestors play no part in this bit.
        if (own_state ? *own_state : node.active) parts |= ROW_ACTIVE;
        if (node.root) parts |= ROW_ROOT;
        if (node.panel) {
            parts |= ROW_PANEL;
            row.panel_alpha = node.panel->alpha;
            row.panel_depth = node.panel->depth;
        }
        if (const auto& widget = node.widget) {
            parts |= ROW_WIDGET;
            if (widget->enabled) parts |= ROW_ENABLED;
            if (!widget->anchors.empty()) parts |= ROW_ANCHORED;
            // Asked only for nodes with a widget; a size entry for any other node is passed over
            // at the next widget.
            const glm::vec2* size = size_at.find(i);
            row.size = size ? *size : glm::vec2(widget->w, widget->h);
            row.alpha = widget->color.a;
            row.depth = widget->depth;
            row.pivot = widget->pivot;
        }
        if (const auto& sprite = node.sprite) {
            parts |= ROW_SPRITE;
            if (sprite->fill_center) parts |= ROW_FILLS_CENTRE;
            row.sprite_type = sprite->type;
            row.sprite_flip = sprite->flip;
        }
        if (node.label) parts |= ROW_LABEL;
        if (node.button || node.slider) parts |= ROW_SERVED;
        row.parts = parts;
        if (node.slider)
            if (const std::uint32_t thumb = row_link(node.slider->thumb, count); thumb != NO_PARENT) thumbs.push_back(thumb);
    }
    // Marked once every row exists: a thumb may come before or after its slider.
    for (const std::uint32_t thumb : thumbs) rows[thumb].parts |= ROW_THUMB;
    return rows;
}

}  // namespace ngui
