#pragma once
// How screens find and edit the nodes of a loaded screen. Only the component changes; the
// setters set `dirty` when what the layout reads changed. Indices named `node` must be valid.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "ngui/screen.hpp"

namespace ngui {

// Lookups.
std::optional<std::size_t> find_node(const NguiScreen& screen, std::string_view name);
// root, then every node below it, in index order; empty for an invalid root.
std::vector<std::size_t> collect_descendants(const NguiScreen& screen, std::size_t root);
// The nodes whose parent is `parent`, in index order.
std::vector<std::size_t> child_nodes(const NguiScreen& screen, std::size_t parent);
std::optional<std::size_t> find_descendant(const NguiScreen& screen, std::size_t root, std::string_view name);
// The next index at or after the cursor whose node has the name; the cursor ends just behind it.
std::optional<std::size_t> find_named_in(std::span<const std::size_t>& cursor, const NguiScreen& screen,
                                         std::string_view name);
// The names from the topmost ancestor down, joined by "/".
std::string node_path(const NguiScreen& screen, std::size_t node);
// Tests of a node's path text that give what node_path would, without building it: their cost
// follows the text they compare, not the length of the names above the node.
bool path_ends_with(const NguiScreen& screen, std::size_t node, std::string_view tail);
bool path_contains(const NguiScreen& screen, std::size_t node, std::string_view part);
// Whether node's path begins with base's path followed by `then` ("/" for the paths below it).
bool path_begins_with_path(const NguiScreen& screen, std::size_t node, std::size_t base, std::string_view then = {});
// The lowest index whose path ends with the tail.
std::optional<std::size_t> find_by_path(const NguiScreen& screen, std::string_view tail);
// The node's own state, an active override winning over the file's.
bool active_self(const NguiScreen& screen, std::size_t node);
bool active_in_hierarchy(const NguiScreen& screen, std::size_t node);
std::optional<ImageHandle> node_texture(const NguiScreen& screen, std::size_t node);
// The text the label shows (still with its colour markup).
std::string label_text(const NguiScreen& screen, std::size_t node);
// The same without a copy, valid until the screen's texts, strings or nodes change.
std::string_view shown_label_text(const NguiScreen& screen, std::size_t node);
// The font the label names, else the screen's first; null when the screen has none.
const FontDef* screen_font(const NguiScreen& screen, const LabelDef& label);
// The same font with its page image.
const std::pair<ImageHandle, FontDef>* screen_font_entry(const NguiScreen& screen, const LabelDef& label);
std::string localise(const NguiScreen& screen, std::string_view key);

// Setters.
void set_text(NguiScreen& screen, std::size_t node, std::string text);
void set_text_str(NguiScreen& screen, std::size_t node, std::string_view text);
void set_sprite(NguiScreen& screen, std::size_t node, std::string_view name);
void set_image(NguiScreen& screen, std::size_t node, ImageHandle image);
void set_fill_amount(NguiScreen& screen, std::size_t node, float amount);
void set_color(NguiScreen& screen, std::size_t node, Colour colour);
// Also moves the slider's thumb to the value's place along the slider.
void set_slider_value(NguiScreen& screen, std::size_t node, float value);
// Overrides written only when the value differs.
void set_active(NguiScreen& screen, std::size_t node, bool active);
void set_offset(NguiScreen& screen, std::size_t node, glm::vec2 offset);
void set_size(NguiScreen& screen, std::size_t node, glm::vec2 size);
// The node's own scale (its record's), when different.
void set_scale(NguiScreen& screen, std::size_t node, glm::vec2 scale);
void set_image_once(NguiScreen& screen, std::size_t node, const ImageHandle& image);
// A default button record, so the layout gives the node a hit area.
void make_clickable(NguiScreen& screen, std::size_t node);
// The same with the hit area highlighted on hover and press; a record the node has keeps the rest.
void make_backdrop_button(NguiScreen& screen, std::size_t node);
// The widget (if any) is placed by its position alone, no longer by anchors.
void drop_anchors(NguiScreen& screen, std::size_t node);

// Edits by name: the first node of that name in the whole screen (`_of`) or among root and its
// descendants (`_in`); nothing happens when there is none.
void set_active_of(NguiScreen& screen, std::string_view name, bool active);
void set_active_in(NguiScreen& screen, std::size_t root, std::string_view name, bool active);
void set_text_of(NguiScreen& screen, std::string_view name, std::string text);
void set_text_in(NguiScreen& screen, std::size_t root, std::string_view name, std::string text);
void set_color_of(NguiScreen& screen, std::string_view name, Colour colour);
void set_color_in(NguiScreen& screen, std::size_t root, std::string_view name, Colour colour);
void set_offset_in(NguiScreen& screen, std::size_t root, std::string_view name, glm::vec2 offset);

// Appends a copy of root and its subtree (a sibling of root) and returns the copy's index; the
// node count, appending nothing, for an invalid root.
std::size_t clone_node(NguiScreen& screen, std::size_t root);

}  // namespace ngui
