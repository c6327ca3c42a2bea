/*
 * These functions change single nodes of a loaded screen, mostly by storing an override keyed by
 * node index. The four setters go through one helper that compares before it writes, so calling
 * them again with the same value does not mark the screen dirty again. The remaining functions
 * find a node by name or turn a node into a button.
 */
#include "frontend/screen_edits.hpp"

#include <span>

#include "ngui/node_methods.hpp"

namespace screen_edits {
namespace {

template <class Map, class Value>
void write_override(ngui::NguiScreen& screen, Map& overrides, std::size_t node, const Value& value) {
    // A node without an entry counts as changed, since the comparison looks at the override map
    // and not at the node's own layout value.
    const auto found = overrides.find(node);
    if (found != overrides.end() && found->second == value) return;
    overrides[node] = value;
    screen.dirty = true;
}

}  // namespace

void set_active(ngui::NguiScreen& screen, std::size_t node, bool active) {
    write_override(screen, screen.active_overrides, node, active);
}

void set_offset(ngui::NguiScreen& screen, std::size_t node, glm::vec2 offset) {
    write_override(screen, screen.offset_overrides, node, offset);
}

void set_size(ngui::NguiScreen& screen, std::size_t node, glm::vec2 size) {
    write_override(screen, screen.size_overrides, node, size);
}

void set_image_once(ngui::NguiScreen& screen, std::size_t node, const ngui::ImageHandle& image) {
    write_override(screen, screen.image_overrides, node, image);
}

void make_clickable(ngui::NguiScreen& screen, std::size_t node) {
    // An existing button record is kept, with whatever it holds. The index must be valid, as
    // nothing checks it here.
    if (screen.nodes[node].button) return;
    screen.nodes[node].button = ngui::ButtonDef{};
    screen.dirty = true;
}

std::optional<std::size_t> first_named(const ngui::NguiScreen& screen, std::span<const std::size_t> nodes,
                                       std::string_view name) {
    for (const std::size_t node : nodes)
        if (screen.nodes[node].name == name) return node;
    return std::nullopt;
}

void hide_first_below(ngui::NguiScreen& screen, std::size_t root, std::string_view name) {
    const auto below = ngui::collect_descendants(screen, root);
    if (const auto node = first_named(screen, below, name)) set_active(screen, *node, false);
}

}  // namespace screen_edits
