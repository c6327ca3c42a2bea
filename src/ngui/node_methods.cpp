/*
 * Finds, reads and edits the nodes of a screen, which lie in one vector and form a tree through
 * parent indices. A search by name or path yields an index, and the setters take that index to
 * change either the node itself or a map of overrides keyed by it. The active state and label text
 * are read from the override first and from the node second. Edits raise the screen's dirty flag,
 * and many setters skip both the write and the flag when nothing would change. Nodes are appended
 * here but not removed, so an index stays good across these calls.
 */
#include "ngui/node_methods.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace ngui {
namespace {

// Climbs the parent links from the node, so a root counts as below itself.
bool is_below(const NguiScreen& screen, std::size_t node, std::size_t root) {
    for (std::optional<NodeIndex> at = node; at; at = screen.nodes[*at].parent)
        if (*at == root) return true;
    return false;
}

// The node and its ancestors, topmost first.
std::vector<std::size_t> chain_of(const NguiScreen& screen, std::size_t node) {
    std::vector<std::size_t> chain;
    for (std::optional<NodeIndex> at = node; at; at = screen.nodes[*at].parent) chain.push_back(*at);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// A path's text from one of its names on, as the pieces it is made of (names and the "/"
// before each but the first), then `then`.
std::vector<std::string_view> path_pieces(const NguiScreen& screen, std::span<const std::size_t> chain, std::size_t from,
                                          std::string_view then = {}) {
    std::vector<std::string_view> pieces;
    for (std::size_t at = from; at < chain.size(); ++at) {
        // The test is on the place in the whole chain, not on `from`: for the chain A, B, C,
        // starting at 1 gives "/", "B", "/", "C", the exact rest of "A/B/C".
        if (at > 0) pieces.emplace_back("/");
        pieces.emplace_back(screen.nodes[chain[at]].name);
    }
    pieces.push_back(then);
    return pieces;
}

// Compares two texts that may be cut at different places, without joining them. For "ab", "c"
// against the prefix "a", "bc" it compares "a", then "b", then "c", each time taking the shorter
// remainder.
bool pieces_start_with(std::span<const std::string_view> text, std::span<const std::string_view> prefix) {
    std::string_view have;
    std::string_view want;
    while (true) {
        // A loop rather than a single step, because pieces can be empty: an unnamed node, or a
        // `then` that was left out.
        while (want.empty() && !prefix.empty()) {
            want = prefix.front();
            prefix = prefix.subspan(1);
        }
        // The prefix is tested for its end before the text is, so two equal texts count as a
        // match.
        if (want.empty()) return true;
        while (have.empty() && !text.empty()) {
            have = text.front();
            text = text.subspan(1);
        }
        if (have.empty()) return false;
        const std::size_t count = std::min(have.size(), want.size());
        if (have.substr(0, count) != want.substr(0, count)) return false;
        have.remove_prefix(count);
        want.remove_prefix(count);
    }
}

// The last `count` bytes of the node's path (fewer when the path is shorter).
std::string path_tail(const NguiScreen& screen, std::size_t node, std::size_t count) {
    // Built back to front so that the climb can stop after `count` bytes. For "Root/Panel" and 7
    // it gathers "lenaP", "/" and "t", which reversed is "t/Panel".
    std::string reversed;
    for (std::optional<NodeIndex> at = node; at && reversed.size() < count; at = screen.nodes[*at].parent) {
        const std::string& name = screen.nodes[*at].name;
        const std::size_t take = std::min(name.size(), count - reversed.size());
        reversed.append(name.rbegin(), name.rbegin() + static_cast<std::ptrdiff_t>(take));
        if (screen.nodes[*at].parent && reversed.size() < count) reversed.push_back('/');
    }
    return {reversed.rbegin(), reversed.rend()};
}

// The index in the copy for a node of the subtree; others keep theirs.
NodeIndex remapped(const std::map<std::size_t, std::size_t>& copies, NodeIndex node) {
    const auto copy = copies.find(node);
    return copy != copies.end() ? copy->second : node;
}

// Stores the value and marks the screen dirty only if the entry is new or differs. The comparison
// is with the earlier override, not with the node's own data, so a first override equal to the
// node's value still counts as a change.
template <class Map, class Value>
void write_override(NguiScreen& screen, Map& overrides, std::size_t node, const Value& value) {
    const auto [entry, added] = overrides.try_emplace(node, value);
    if (!added && entry->second == value) return;
    entry->second = value;
    screen.dirty = true;
}

}  // namespace

// With duplicate names the lowest index wins.
std::optional<std::size_t> find_node(const NguiScreen& screen, std::string_view name) {
    for (std::size_t i = 0; i < screen.nodes.size(); ++i)
        if (screen.nodes[i].name == name) return i;
    return std::nullopt;
}

// Lists the root first, then its descendants in ascending order. Starting at the root relies on
// each parent having a lower index than its children, which clone_node keeps up by appending
// copies in source order. A root past the end gives an empty list.
std::vector<std::size_t> collect_descendants(const NguiScreen& screen, std::size_t root) {
    std::vector<std::size_t> found;
    for (std::size_t i = root; i < screen.nodes.size(); ++i)
        if (is_below(screen, i, root)) found.push_back(i);
    return found;
}

// Direct children only, under the same rule that children come after their parent.
std::vector<std::size_t> child_nodes(const NguiScreen& screen, std::size_t parent) {
    std::vector<std::size_t> found;
    for (std::size_t node = parent + 1; node < screen.nodes.size(); ++node)
        if (screen.nodes[node].parent == parent) found.push_back(node);
    return found;
}

// The root itself is the first candidate, so it is returned if it bears the name.
std::optional<std::size_t> find_descendant(const NguiScreen& screen, std::size_t root, std::string_view name) {
    const std::vector<std::size_t> below = collect_descendants(screen, root);
    std::span<const std::size_t> cursor(below);
    return find_named_in(cursor, screen, name);
}

// The cursor is the caller's and moves past the match, so repeated calls find names in list order,
// duplicates included. A hit on 5 in 4, 5, 6 leaves 6; a miss leaves the cursor empty.
std::optional<std::size_t> find_named_in(std::span<const std::size_t>& cursor, const NguiScreen& screen,
                                         std::string_view name) {
    while (!cursor.empty()) {
        const std::size_t node = cursor.front();
        cursor = cursor.subspan(1);
        if (node < screen.nodes.size() && screen.nodes[node].name == name) return node;
    }
    return std::nullopt;
}

std::string node_path(const NguiScreen& screen, std::size_t node) {
    std::string path;
    for (const std::string_view piece : path_pieces(screen, chain_of(screen, node), 0)) path += piece;
    return path;
}

// Matches from the last name upward without building the path. The tail is plain text and may
// begin inside a name: "el/Ok" matches "Panel/Ok", since "Ok" and "/" are cut off and "Panel" ends
// with "el".
bool path_ends_with(const NguiScreen& screen, std::size_t node, std::string_view tail) {
    for (std::optional<NodeIndex> at = node; at; at = screen.nodes[*at].parent) {
        const std::string_view name = screen.nodes[*at].name;
        const std::size_t count = std::min(name.size(), tail.size());
        if (name.substr(name.size() - count) != tail.substr(tail.size() - count)) return false;
        tail.remove_suffix(count);
        if (tail.empty()) return true;
        // The name is used up but tail text is left, so the path must go on with a "/" and a
        // parent name.
        if (!screen.nodes[*at].parent || tail.back() != '/') return false;
        tail.remove_suffix(1);
        // The tail began with "/", as in "/Ok", which matches only a node that has a parent.
        if (tail.empty()) return true;
    }
    return tail.empty();
}

bool path_contains(const NguiScreen& screen, std::size_t node, std::string_view part) {
    // Besides giving the answer for empty text, this keeps `part.size() - 1` below from wrapping
    // round.
    if (part.empty()) return true;
    for (std::optional<NodeIndex> at = node; at; at = screen.nodes[*at].parent) {
        const std::string& name = screen.nodes[*at].name;
        if (name.find(part) != std::string::npos) return true;
        const auto parent = screen.nodes[*at].parent;
        if (!parent) return false;
        // A match that takes in the "/" before this name lies within this window.
        const std::string window =
            path_tail(screen, *parent, part.size() - 1) + "/" + name.substr(0, std::min(name.size(), part.size() - 1));
        // For "l/O" in "Panel/Ok" the window is "el/Ok". Two bytes on each side are enough,
        // because the slash is itself one of the three bytes sought.
        if (window.find(part) != std::string::npos) return true;
    }
    return false;
}

// Tests whether the node's path text begins with the base's path followed by `then`. This is about
// text, not ancestry: with an empty `then`, "Root/Item2" begins with "Root/Item", and a sibling of
// the same name matches too.
bool path_begins_with_path(const NguiScreen& screen, std::size_t node, std::size_t base, std::string_view then) {
    const std::vector<std::size_t> path = chain_of(screen, node);
    const std::vector<std::size_t> prefix = chain_of(screen, base);
    // A name shared by both paths is the same text: only what follows it is compared.
    const std::size_t shared = static_cast<std::size_t>(
        std::mismatch(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(std::min(path.size(), prefix.size())), prefix.begin())
            .first -
        path.begin());
    // Both lists start at the same place in their chains, so the leading slashes line up. If the
    // base is the node or an ancestor of it, only `then` is left to match.
    return pieces_start_with(path_pieces(screen, path, shared), path_pieces(screen, prefix, shared, then));
}

// Lowest index first; an empty tail matches node 0 of any screen that has nodes.
std::optional<std::size_t> find_by_path(const NguiScreen& screen, std::string_view tail) {
    for (std::size_t i = 0; i < screen.nodes.size(); ++i)
        if (path_ends_with(screen, i, tail)) return i;
    return std::nullopt;
}

bool active_self(const NguiScreen& screen, std::size_t node) {
    const auto override_ = screen.active_overrides.find(node);
    return override_ != screen.active_overrides.end() ? override_->second : screen.nodes[node].active;
}

// One inactive ancestor is enough to make the node inactive, whatever its own flag says.
bool active_in_hierarchy(const NguiScreen& screen, std::size_t node) {
    for (std::optional<NodeIndex> at = node; at; at = screen.nodes[*at].parent)
        if (!active_self(screen, *at)) return false;
    return true;
}

// Empty when the node has no texture, the texture names no png, or no image is held under that
// name.
std::optional<ImageHandle> node_texture(const NguiScreen& screen, std::size_t node) {
    const auto& texture = screen.nodes[node].texture;
    if (!texture || !texture->png) return std::nullopt;
    const auto found = screen.textures.find(*texture->png);
    if (found == screen.textures.end()) return std::nullopt;
    return found->second;
}

// Tries the override, then the string table under the label's key, then the table under the
// label's text, and last the text as it stands. The view points into the screen's own data, so
// don't keep it across an edit of the screen.
std::string_view shown_label_text(const NguiScreen& screen, std::size_t node) {
    if (const auto override_ = screen.text_overrides.find(node); override_ != screen.text_overrides.end())
        return override_->second;
    // The range check follows the override lookup, so an index past the end yields its override if
    // it has one, otherwise empty text.
    if (node >= screen.nodes.size() || !screen.nodes[node].label) return {};
    const LabelDef& label = *screen.nodes[node].label;
    if (const auto keyed = screen.strings.find(label.key); keyed != screen.strings.end()) return keyed->second;
    if (const auto by_text = screen.strings.find(label.text); by_text != screen.strings.end()) return by_text->second;
    return label.text;
}

std::string label_text(const NguiScreen& screen, std::size_t node) { return std::string(shown_label_text(screen, node)); }

// A label with no font, or one naming a font the screen lacks, gets the first entry of the font
// map. The result is null only when the screen has no fonts, and otherwise points into that map.
const std::pair<ImageHandle, FontDef>* screen_font_entry(const NguiScreen& screen, const LabelDef& label) {
    if (label.font)
        if (const auto named = screen.fonts.find(*label.font); named != screen.fonts.end()) return &named->second;
    return screen.fonts.empty() ? nullptr : &screen.fonts.begin()->second;
}

const FontDef* screen_font(const NguiScreen& screen, const LabelDef& label) {
    const auto* entry = screen_font_entry(screen, label);
    return entry ? &entry->second : nullptr;
}

// A key without an entry comes back unchanged as the text.
std::string localise(const NguiScreen& screen, std::string_view key) {
    const auto found = screen.strings.find(std::string(key));
    return found != screen.strings.end() ? found->second : std::string(key);
}

// Compared with the stored override only, so the first call stores its text even if the label
// already shows the same.
void set_text(NguiScreen& screen, std::size_t node, std::string text) {
    const auto stored = screen.text_overrides.find(node);
    if (stored != screen.text_overrides.end() && stored->second == text) return;
    screen.text_overrides[node] = std::move(text);
    screen.dirty = true;
}

void set_text_str(NguiScreen& screen, std::size_t node, std::string_view text) {
    set_text(screen, node, std::string(text));
}

// A node without a sprite is left alone; this call does not give it one.
void set_sprite(NguiScreen& screen, std::size_t node, std::string_view name) {
    auto& sprite = screen.nodes[node].sprite;
    if (!sprite || sprite->name == name) return;
    sprite->name = std::string(name);
    screen.resprited.insert(node);
    screen.dirty = true;
}

// Stores and marks dirty on every call, even for the same image. set_image_once compares first and
// so suits repeated calls.
void set_image(NguiScreen& screen, std::size_t node, ImageHandle image) {
    screen.image_overrides.insert_or_assign(node, std::move(image));
    screen.dirty = true;
}

void set_fill_amount(NguiScreen& screen, std::size_t node, float amount) {
    write_override(screen, screen.fill_overrides, node, amount);
}

// Setting a colour also enables the widget, which is why a disabled widget that already has this
// colour is still changed.
void set_color(NguiScreen& screen, std::size_t node, Colour colour) {
    auto& widget = screen.nodes[node].widget;
    if (!widget || (widget->color == colour && widget->enabled)) return;
    widget->color = colour;
    widget->enabled = true;
    screen.recolored.insert(node);
    screen.dirty = true;
}

// The value is kept for any node, but the thumb moves and the screen turns dirty only if the node
// has both a widget and a slider.
void set_slider_value(NguiScreen& screen, std::size_t node, float value) {
    const float v = std::isnan(value) ? value : std::clamp(value, 0.0f, 1.0f);
    screen.slider_values[node] = v;
    const NodeDef& slider = screen.nodes[node];
    if (!slider.widget || !slider.slider) return;
    if (const auto thumb = slider.slider->thumb) {
        const float w = slider.widget->w;
        const float f = pivot_factors(slider.widget->pivot).x;
        // Places the thumb along the width, measured from the slider's pivot: with w 200, f 0.5
        // and v 0.25, x is 50 - 100 = -50. The y is the thumb's own position, not that of an
        // earlier override.
        screen.offset_overrides[*thumb] = glm::vec2(v * w - w * f, screen.nodes[*thumb].pos.y);
    }
    screen.dirty = true;
}

// Appends a copy of the root and all below it, and returns the index of the copied root, which is
// the old node count because the root heads the subtree list.
std::size_t clone_node(NguiScreen& screen, std::size_t root) {
    const std::size_t base = screen.nodes.size();
    const std::vector<std::size_t> subtree = collect_descendants(screen, root);
    std::map<std::size_t, std::size_t> copies;
    // The whole mapping is made before any copying, as an anchor or thumb may refer to a node
    // later in the subtree. With 10 nodes, the subtree 3, 4, 6 becomes 10, 11, 12.
    for (std::size_t k = 0; k < subtree.size(); ++k) copies.emplace(subtree[k], base + k);

    // The root's parent lies outside the subtree, so the copy stays a sibling of the root.
    for (const std::size_t source : subtree) {
        // A separate copy, not a reference, since the push_back below may move the vector's
        // storage.
        NodeDef copy = screen.nodes[source];
        if (copy.parent) copy.parent = remapped(copies, *copy.parent);
        // Anchors to nodes inside the subtree now aim at their copies; those aimed outside keep
        // their target.
        if (copy.widget)
            for (auto& [side, anchor] : copy.widget->anchors)
                if (anchor.target) anchor.target = remapped(copies, *anchor.target);
        if (copy.slider && copy.slider->thumb) copy.slider->thumb = remapped(copies, *copy.slider->thumb);
        // Of the overrides only the active state is carried over. Text, image, fill, size and
        // offset overrides stay with the source, so a caller sets them on the copy.
        if (const auto active = screen.active_overrides.find(source); active != screen.active_overrides.end())
            screen.active_overrides.emplace(copies.at(source), active->second);
        screen.nodes.push_back(std::move(copy));
        // An empty slot per new node in both lists keeps them growing in step with the nodes.
        screen.widget_entities.emplace_back();
        screen.hit_entities.emplace_back();
    }
    // A root past the end copies nothing; the index returned then belongs to no node.
    if (!subtree.empty()) screen.dirty = true;
    return base;
}

void set_active(NguiScreen& screen, std::size_t node, bool active) {
    write_override(screen, screen.active_overrides, node, active);
}

void set_offset(NguiScreen& screen, std::size_t node, glm::vec2 offset) {
    write_override(screen, screen.offset_overrides, node, offset);
}

void set_size(NguiScreen& screen, std::size_t node, glm::vec2 size) {
    write_override(screen, screen.size_overrides, node, size);
}

void set_image_once(NguiScreen& screen, std::size_t node, const ImageHandle& image) {
    write_override(screen, screen.image_overrides, node, image);
}

// Written to the node itself, not to an override, so the former scale is lost and clones inherit
// the new one.
void set_scale(NguiScreen& screen, std::size_t node, glm::vec2 scale) {
    if (screen.nodes[node].scale == scale) return;
    screen.nodes[node].scale = scale;
    screen.dirty = true;
}

// An existing button keeps its settings.
void make_clickable(NguiScreen& screen, std::size_t node) {
    if (screen.nodes[node].button) return;
    screen.nodes[node].button = ButtonDef{};
    screen.dirty = true;
}

// Turns an existing button into a backdrop or creates one, leaving the button's other fields as
// they are.
void make_backdrop_button(NguiScreen& screen, std::size_t node) {
    auto& button = screen.nodes[node].button;
    if (button && button->backdrop) return;
    if (!button) button = ButtonDef{};
    button->backdrop = true;
    screen.dirty = true;
}

// The anchors are erased from the node and cannot be restored from here.
void drop_anchors(NguiScreen& screen, std::size_t node) {
    auto& widget = screen.nodes[node].widget;
    if (!widget || widget->anchors.empty()) return;
    widget->anchors.clear();
    screen.dirty = true;
}

// Does nothing if no node has the name. After clone_node the source has the lower index, so this
// form reaches the source rather than the copy.
void set_active_of(NguiScreen& screen, std::string_view name, bool active) {
    if (const auto node = find_node(screen, name)) set_active(screen, *node, active);
}

// Searches only the root's subtree, which is how a node inside one particular clone is reached by
// name.
void set_active_in(NguiScreen& screen, std::size_t root, std::string_view name, bool active) {
    if (const auto node = find_descendant(screen, root, name)) set_active(screen, *node, active);
}

void set_text_of(NguiScreen& screen, std::string_view name, std::string text) {
    if (const auto node = find_node(screen, name)) set_text(screen, *node, std::move(text));
}

void set_text_in(NguiScreen& screen, std::size_t root, std::string_view name, std::string text) {
    if (const auto node = find_descendant(screen, root, name)) set_text(screen, *node, std::move(text));
}

void set_color_of(NguiScreen& screen, std::string_view name, Colour colour) {
    if (const auto node = find_node(screen, name)) set_color(screen, *node, colour);
}

// Only the first node of that name is tried: if it has no widget, nothing is coloured, even if a
// later one has.
void set_color_in(NguiScreen& screen, std::size_t root, std::string_view name, Colour colour) {
    if (const auto node = find_descendant(screen, root, name)) set_color(screen, *node, colour);
}

void set_offset_in(NguiScreen& screen, std::size_t root, std::string_view name, glm::vec2 offset) {
    if (const auto node = find_descendant(screen, root, name)) set_offset(screen, *node, offset);
}

}  // namespace ngui
