#pragma once
// The module's own node walks over a loaded screen (first matches by exact name, prefixes).
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ngui/screen.hpp"

namespace team_match::nodes {

// The direct children of a node, in index order.
std::vector<std::size_t> children(const ngui::NguiScreen& screen, std::size_t parent);
// The first direct child of that name.
std::optional<std::size_t> child(const ngui::NguiScreen& screen, std::size_t parent, std::string_view name);
// Shows the direct children named in `shown`, hides the others.
void show_only_children(ngui::NguiScreen& screen, std::size_t parent, std::span<const std::string_view> shown);
// Every node among root and its descendants whose name begins with the prefix.
void set_prefixed_texts(ngui::NguiScreen& screen, std::size_t root, std::string_view prefix, const std::string& text);

}  // namespace team_match::nodes
