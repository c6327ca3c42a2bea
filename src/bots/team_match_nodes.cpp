// Node edits shared by the Team Fight screens.
#include <algorithm>

#include "bots/team_match_nodes.hpp"
#include "ngui/node_methods.hpp"

namespace team_match::nodes {

std::vector<std::size_t> children(const ngui::NguiScreen& screen, std::size_t parent) { return ngui::child_nodes(screen, parent); }

// Looks one level down only, so a node of that name deeper in the tree is not found. With
// duplicates the first in index order wins.
std::optional<std::size_t> child(const ngui::NguiScreen& screen, std::size_t parent, std::string_view name) {
    for (const std::size_t node : children(screen, parent))
        if (screen.nodes[node].name == name) return node;
    return std::nullopt;
}

// Visits every direct child, so an empty list hides them all. A listed name that no child has is
// ignored.
void show_only_children(ngui::NguiScreen& screen, std::size_t parent, std::span<const std::string_view> shown) {
    for (const std::size_t node : children(screen, parent)) {
        const auto& name = screen.nodes[node].name;
        ngui::set_active(screen, node, std::find(shown.begin(), shown.end(), name) != shown.end());
    }
}

void set_prefixed_texts(ngui::NguiScreen& screen, std::size_t root, std::string_view prefix, const std::string& text) {
    // A node named exactly like the prefix matches too, so "UpHead" also reaches a node called
    // UpHead.
    for (const std::size_t node : ngui::collect_descendants(screen, root))
        if (screen.nodes[node].name.starts_with(prefix)) ngui::set_text(screen, node, text);
}

}  // namespace team_match::nodes
