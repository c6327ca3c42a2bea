/*
 * Lays a screen out without a real window and turns what is wrong with the picture into readable
 * lines for a failing test. A test loads a screen through ScreenBench, may change it, calls
 * settle(), and then passes the world and the entity to screen_check::faults. That order matters,
 * because faults only reads the nodes the last layout pass left behind. It walks the screen's
 * nodes once to gather drawn items and opaque covers, drops the items that are fully hidden, and
 * compares the remaining ones in pairs.
 */
#pragma once
// Demo layout screens laid out by the real layout pass at a window size, and what a player would
// see as unfinished there: two visible labels or buttons that overlap, label text outside its
// box, a character the label's font has no glyph for. A label or button under an opaque widget
// drawn above it counts as hidden.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "ngui/layout_pass.hpp"
#include "ngui/ngui_options.hpp"
#include "ngui/node_methods.hpp"
#include "ngui/screen.hpp"
#include "support/demo_text.hpp"

namespace support {

// One headless app with the demo export and the layout pass, at a fixed window size.
class ScreenBench {
public:
    explicit ScreenBench(glm::uvec2 window) {
        app_.add_plugin(quill::assets::AssetsPlugin{DEMO_EXPORT, 1})
            .add_plugin(quill::window::InputPlugin{})
            .add_plugin(quill::ui::UiLayoutPlugin{})
            .add_systems(quill::app::Update, quill::ecs::sys<ngui::ngui_layout>);
        // The app is headless, so this resource supplies the size a window would have reported.
        world().insert_resource(quill::window::WindowSize{window.x, window.y});
    }
    quill::app::App& app() { return app_; }
    quill::ecs::World& world() { return app_.world(); }
    const quill::assets::AssetServer& server() { return world().resource<quill::assets::AssetServer>(); }
    // The demo screen of that folder, loaded; none when it does not load.
    std::optional<quill::ecs::Entity> load(std::string_view name) {
        quill::ecs::Commands commands(world(), "screen bench");
        const auto entity = ngui::spawn_ngui_screen(commands, server(), DEMO_EXPORT, std::string(name));
        // Spawning is only queued until here; without it the caller would get an entity whose
        // components are not there yet.
        world().apply_commands();
        return entity;
    }
    // Dereferences without a check, so the entity must be one that load() returned and that is
    // still alive.
    ngui::NguiScreen& screen(quill::ecs::Entity entity) { return *world().get_mut<ngui::NguiScreen>(entity); }
    // Every image in, then frames until the layout has spawned and placed what it draws.
    void settle() {
        server().wait_idle();
        for (int i = 0; i < 4; ++i) app_.update(1.0 / 60.0);
    }

private:
    quill::app::App app_ = quill::app::App::headless();
};

namespace screen_check {

// Edges in the layout's coordinates, with y growing downwards, so top is the smaller value.
struct Rect {
    float left = 0, top = 0, right = 0, bottom = 0;
    // Shared area, 0 when the two merely touch. For 0..10 by 0..10 against 8..20 by 5..20, w = 2
    // and h = 5 give 10. Both signs are tested because two negative extents would multiply to a
    // positive area.
    float overlap(const Rect& other) const {
        const float w = std::min(right, other.right) - std::max(left, other.left);
        const float h = std::min(bottom, other.bottom) - std::max(top, other.top);
        return w > 0 && h > 0 ? w * h : 0.0f;
    }
    // A positive slack lets the other rectangle stick out by that much on each side.
    bool holds(const Rect& other, float slack) const {
        return other.left >= left - slack && other.right <= right + slack && other.top >= top - slack &&
               other.bottom <= bottom + slack;
    }
};

// node indexes NguiScreen::nodes. For a label, rect is the extent of its drawn glyphs, not its
// box; for a button or slider it is the widget or the hit area.
struct Item {
    std::size_t node;
    Rect rect;
    std::int32_t z;
    bool label;
};

// The offset moves a child node, placed relative to its parent, into the parent's coordinates.
inline Rect rect_of(const quill::ui::Node& node, float dx = 0, float dy = 0) {
    return {node.left.value + dx, node.top.value + dy, node.left.value + dx + node.width.value,
            node.top.value + dy + node.height.value};
}

// Climbs from the node's parent, so a node does not count as below itself.
inline bool below(const ngui::NguiScreen& screen, std::size_t node, std::size_t ancestor) {
    for (auto at = screen.nodes[node].parent; at; at = screen.nodes[*at].parent)
        if (*at == ancestor) return true;
    return false;
}

// The widget's image covers its box without a see-through texel.
inline bool opaque(const quill::ecs::World& world, quill::ecs::Entity entity) {
    // Whatever cannot be verified, such as an image that is not loaded or has another texel size,
    // counts as see-through, so it never hides a fault.
    const auto* image_node = world.get<quill::ui::ImageNode>(entity);
    if (!image_node || image_node->tint_srgb.a < 0.99f) return false;
    const auto* image = world.resource<quill::assets::Assets<quill::assets::Image>>().get(image_node->image);
    if (!image || image->texel_size() != 4) return false;
    const glm::vec2 lo = image_node->rect ? image_node->rect->min : glm::vec2(0.0f);
    const glm::vec2 hi = image_node->rect ? image_node->rect->max : glm::vec2(image->width, image->height);
    // Bounds are clipped to the image, so a rectangle reaching past its edge reads no foreign
    // bytes. Alpha is the fourth byte of a texel: in an image 4 wide, x = 1, y = 2 is byte (2 * 4
    // + 1) * 4 + 3 = 39.
    for (auto y = static_cast<std::uint32_t>(lo.y); y < static_cast<std::uint32_t>(hi.y) && y < image->height; ++y)
        for (auto x = static_cast<std::uint32_t>(lo.x); x < static_cast<std::uint32_t>(hi.x) && x < image->width; ++x)
            if (image->data[(std::size_t{y} * image->width + x) * 4 + 3] < 250) return false;
    return true;
}

// What the screen shows as it was last laid out, described by path; empty when it looks finished.
inline std::vector<std::string> faults(const quill::ecs::World& world, quill::ecs::Entity screen_entity) {
    const ngui::NguiScreen& screen = world.component<ngui::NguiScreen>(screen_entity);
    // Runs parallel to screen.nodes, so one index serves both.
    const std::vector<ngui::NodeDrawing> drawings = ngui::node_drawings(ngui::node_rows(screen));
    // Gives nullptr for an entity that is unset, despawned or itself set to Hidden; one without a
    // Visibility component counts as shown.
    const auto shown_entity = [&](const std::optional<quill::ecs::Entity>& entity) -> const quill::ui::Node* {
        if (!entity || !world.alive(*entity)) return nullptr;
        const auto* visibility = world.get<quill::ecs::Visibility>(*entity);
        if (visibility && *visibility == quill::ecs::Visibility::Hidden) return nullptr;
        return world.get<quill::ui::Node>(*entity);
    };
    std::vector<std::string> found;
    std::vector<Item> items;
    std::vector<Item> covers;
    for (std::size_t i = 0; i < screen.nodes.size(); ++i) {
        const ngui::NodeDef& def = screen.nodes[i];
        const std::string path = ngui::node_path(screen, i);
        if ((def.button || def.slider) && drawings[i].active) {
            const auto hit = shown_entity(screen.hit_entities[i]);
            // An active button whose widget is not shown can still be hit, so it stays an item
            // with the rectangle of its hit area.
            const auto widget = drawings[i].shown ? shown_entity(screen.widget_entities[i]) : nullptr;
            if (hit) items.push_back({i, rect_of(widget ? *widget : *hit), drawings[i].z, false});
        }
        if (!drawings[i].shown) continue;
        const auto* box = shown_entity(screen.widget_entities[i]);
        if (!box) continue;
        const Rect rect = rect_of(*box);
        if (!def.label && opaque(world, *screen.widget_entities[i])) covers.push_back({i, rect, drawings[i].z, false});
        if (!def.label) continue;
        const std::string text = ngui::label_text(screen, i);
        const ngui::FontDef* font = ngui::screen_font(screen, *def.label);
        // Works on the parsed text, so markup codes are not taken for characters. Spaces and line
        // feeds need no glyph, and a label without a font skips the check.
        for (const ngui::ColouredChar& c : ngui::parse_markup(text, glm::vec4(1.0f)))
            if (c.code != U'\n' && c.code != U' ' && font && !ngui::find_glyph(*font, c.code))
                found.push_back(fmt::format("{}: no glyph for U+{:04X} in \"{}\"", path, static_cast<std::uint32_t>(c.code), text));
        const auto* children = world.get<quill::ecs::Children>(*screen.widget_entities[i]);
        std::optional<Rect> drawn;
        for (const quill::ecs::Entity quad : children ? children->entities : std::vector<quill::ecs::Entity>{}) {
            const auto* node = world.get<quill::ui::Node>(quad);
            if (!node || !world.has<ngui::Glyphs>(quad)) continue;
            // Glyph quads are placed relative to the label: a quad at left 4 in a label at left
            // 100 lies at 104. The union of these rectangles is the extent of the text.
            const Rect r = rect_of(*node, rect.left, rect.top);
            drawn = drawn ? Rect{std::min(drawn->left, r.left), std::min(drawn->top, r.top), std::max(drawn->right, r.right),
                                 std::max(drawn->bottom, r.bottom)}
                          : r;
        }
        if (!drawn) continue;
        if (!rect.holds(*drawn, 1.0f))
            found.push_back(fmt::format("{}: \"{}\" drawn at [{:.0f}, {:.0f}]-[{:.0f}, {:.0f}] outside its box [{:.0f}, {:.0f}]-[{:.0f}, {:.0f}]",
                                        path, text, drawn->left, drawn->top, drawn->right, drawn->bottom, rect.left, rect.top,
                                        rect.right, rect.bottom));
        // Uses the glyph extent, so two label boxes that overlap only in their empty parts are not
        // reported.
        items.push_back({i, *drawn, drawings[i].z, true});
    }
    // Stands before the covered items are erased and keeps a screen that draws nothing from
    // passing as finished.
    if (items.empty()) found.push_back("no label or button is drawn");
    // An opaque widget drawn above the item covers that part of it.
    const auto covered = [&](const Item& item, const Rect& part) {
        // One cover must hold the whole part; two that hide it only together do not count. A cover
        // below the item in the tree is left out, since a button's own picture does not hide the
        // button.
        return std::ranges::any_of(covers, [&](const Item& cover) {
            return cover.z > item.z && cover.rect.holds(part, 0.0f) && !below(screen, cover.node, item.node);
        });
    };
    std::erase_if(items, [&](const Item& item) { return covered(item, item.rect); });
    for (std::size_t a = 0; a < items.size(); ++a)
        for (std::size_t b = a + 1; b < items.size(); ++b) {
            const Item& first = items[a];
            const Item& second = items[b];
            // A button and its own caption are meant to overlap, whether they share a node or one
            // is an ancestor of the other.
            if (first.node == second.node || below(screen, first.node, second.node) || below(screen, second.node, first.node))
                continue;
            // Less than one unit of shared area is tolerated: 0.5 by 1.5 gives 0.75 and passes.
            if (first.rect.overlap(second.rect) < 1.0f) continue;
            const Rect both{std::max(first.rect.left, second.rect.left), std::max(first.rect.top, second.rect.top),
                            std::min(first.rect.right, second.rect.right), std::min(first.rect.bottom, second.rect.bottom)};
            // If the lower of the two is hidden throughout the shared part, nobody sees them
            // collide. This catches items that are covered only partly and so survived the erase
            // above.
            if (covered(first.z < second.z ? first : second, both)) continue;
            found.push_back(fmt::format("{} {} overlaps {} {}", first.label ? "label" : "button",
                                        ngui::node_path(screen, first.node), second.label ? "label" : "button",
                                        ngui::node_path(screen, second.node)));
        }
    return found;
}

}  // namespace screen_check
}  // namespace support
