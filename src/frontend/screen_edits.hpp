#pragma once
// Small edits of a loaded layout screen that the front end's screens share: each writes its
// override only when the value differs and then marks the screen dirty.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include <glm/vec2.hpp>

#include "ngui/screen.hpp"

namespace screen_edits {

void set_active(ngui::NguiScreen& screen, std::size_t node, bool active);
void set_offset(ngui::NguiScreen& screen, std::size_t node, glm::vec2 offset);
void set_size(ngui::NguiScreen& screen, std::size_t node, glm::vec2 size);
// The image override, written only when the handle differs.
void set_image_once(ngui::NguiScreen& screen, std::size_t node, const ngui::ImageHandle& image);
// A default button record, so the layout runtime makes the node clickable.
void make_clickable(ngui::NguiScreen& screen, std::size_t node);

// The first node of the list with the exact name.
std::optional<std::size_t> first_named(const ngui::NguiScreen& screen, std::span<const std::size_t> nodes,
                                       std::string_view name);
// Hides the first node of that name among root and its descendants.
void hide_first_below(ngui::NguiScreen& screen, std::size_t root, std::string_view name);

}  // namespace screen_edits
