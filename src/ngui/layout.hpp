#pragma once
// The layout of a screen's nodes for a window: pure functions over the node records.
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "ngui/companion_files.hpp"
#include "ngui/screen_file.hpp"

namespace ngui {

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

struct NodeLayout {
    bool has_rect = false;
    glm::vec4 rect{0.0f};  // x_min, y_min, x_max, y_max in layout units
    glm::vec2 pivot_pos{0.0f};
    glm::vec2 net_scale{0.0f};
    bool operator==(const NodeLayout&) const = default;
};

// One record per node, indexed like `nodes`.
std::vector<NodeLayout> layout_nodes(std::span<const NodeDef> nodes, const Canvas& canvas,
                                     const LayoutOverrides& overrides, const Fonts& fonts);

// The size a label with overflow ResizeFreely takes: even, at least 2, in layout units.
glm::vec2 self_sized_label(const LabelDef& label, std::string_view text, const FontDef& font);

}  // namespace ngui
