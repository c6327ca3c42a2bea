/*
 * Computes the import screen's layout by hand. arrange_setup_screen first compares a key of its
 * inputs with the one from the last arrangement and stops if they match. Otherwise a first pass
 * sets each item's width and horizontal place and collects its height, rebuilding text lines
 * through wrap_lines and placing the button row. A second pass, in column order, stacks the items,
 * because the starting height depends on the sum of all heights. Measuring goes through
 * TextMetrics, so wrapping does not depend on a particular font source.
 */
#include "setup/screen_layout.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "shell/engine.hpp"

namespace setup {
namespace {

// Keeps empty lines: "a\n\nb" gives "a", "" and "b", and a text ending in a line break gives a
// last empty line. The results are views into the given text, which must outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (true) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return lines;
        text.remove_prefix(end + 1);
    }
}

ui::Node line_node(float left, float top, float width, float height) {
    return ui::Node{ui::px(left), ui::px(top), ui::px(width), ui::px(height), ui::Display::Shown};
}

// The block's lines as new child nodes, each centred in the block's width.
void place_lines(ecs::Entity block_entity, TextBlock& block, float width, const TextMetrics& metrics, ecs::Commands& commands) {
    // The previous line nodes are known only through block.lines, so they are despawned before the
    // list is cleared; otherwise old text would stay under the new.
    for (const auto line : block.lines) commands.despawn(line);
    block.lines.clear();
    const float height = metrics.line_height(block.size);
    float top = 0;
    for (auto& line : wrap_lines(block.value, width, block.size, metrics)) {
        // Measured before the line is moved into its node. In a block 760 wide, a line of 200
        // starts at 280.
        const float line_width = metrics.width(line, block.size);
        const auto entity = commands.spawn(line_node((width - line_width) / 2, top, line_width, height), ui::PassThrough{},
                                           ui::Text{std::move(line), std::filesystem::path(SCREEN_FONT), block.size, block.srgb});
        commands.set_parent(entity, block_entity);
        block.lines.push_back(entity);
        top += height;
    }
}

float button_height(const TextMetrics& metrics) { return metrics.line_height(BUTTON_TEXT_SIZE) + 2 * BUTTON_PADDING.y; }

bool any_shown(const ecs::Children& row, const ecs::Query<ui::Node&, const ButtonCaption&>& buttons) {
    // A child that the button query does not match counts as not shown.
    return std::any_of(row.entities.begin(), row.entities.end(), [&](ecs::Entity button) {
        const auto found = buttons.get(button);
        return found && std::get<0>(*found).read().display == ui::Display::Shown;
    });
}

// The shown buttons side by side, the row centred in the window; its width.
void place_buttons(const ecs::Children& row, ecs::Query<ui::Node&, const ButtonCaption&>& buttons, float window_width,
                   ui::Node& row_node, const TextMetrics& metrics) {
    // Visible buttons are collected with their widths first, so hidden ones leave no hole in the
    // row.
    std::vector<std::pair<ui::Node*, float>> shown;
    for (const auto button : row.entities) {
        auto found = buttons.get(button);
        if (!found || std::get<0>(*found).read().display == ui::Display::None) continue;
        auto& [node, caption] = *found;
        shown.emplace_back(&*node, metrics.width(caption.text, BUTTON_TEXT_SIZE) + 2 * BUTTON_PADDING.x);
    }
    float left = 0;
    for (const auto& [node, width] : shown) {
        node->left = ui::px(left);
        node->top = ui::px(0);
        node->width = ui::px(width);
        node->height = ui::px(button_height(metrics));
        left += width + BUTTON_GAP;
    }
    // Takes off the gap added after the last button. Widths 100 and 80 get lefts 0 and 112, left
    // ends at 204 and the row is 192 wide; in a window of 1000 it starts at 404.
    const float width = shown.empty() ? 0 : left - BUTTON_GAP;
    row_node.left = ui::px((window_width - width) / 2);
    row_node.width = ui::px(width);
}

// What the arrangement depends on, to skip frames where nothing of it changed.
std::string arrangement_key(const window::WindowSize& window, const auto& items, const auto& buttons) {
    // Looks like "1280x720|TARNWICK|...", with a + or - for each button. Font sizes, margins and
    // maximum widths are not part of it, so changing only those does not cause a new arrangement.
    std::string key = fmt::format("{}x{}", window.width, window.height);
    for (const auto& [entity, item, node, block, children, row] : items) {
        if (block) key += fmt::format("|{}", block.read().value);
        // Text items have children too, their own lines; only the button row's children belong in
        // the key.
        if (!children || !row) continue;
        for (const auto button : children->entities) {
            const auto found = buttons.get(button);
            key += found && std::get<0>(*found).read().display == ui::Display::Shown ? "+" : "-";
        }
    }
    return key;
}

}  // namespace

void arrange_setup_screen(ecs::Res<window::WindowSize> window, ecs::Res<ScreenText> text,
                          ecs::Query<ecs::Entity, const ColumnItem&, ui::Node&, TextBlock*, const ecs::Children*,
                                     const ButtonRow*> items,
                          ecs::Query<ui::Node&, const ButtonCaption&> buttons, ecs::Local<std::string> arranged,
                          ecs::Commands commands) {
    auto key = arrangement_key(*window, items, buttons);
    // The stored key starts empty while a new one contains at least the window size, so the first
    // run arranges the screen.
    if (key == *arranged) return;
    *arranged = std::move(key);
    const auto metrics = screen_metrics(*text);
    const auto window_width = static_cast<float>(window->width);
    // At least 1, so that a window narrower than both paddings still gives a positive width.
    const float full_width = std::max(window_width - 2 * SCREEN_PADDING, 1.0f);

    std::vector<std::tuple<std::uint8_t, ecs::Entity, float>> column;
    for (auto [entity, item, node, block, children, row] : items) {
        float height = item.size.y;
        if (block) {
            // A block limited to 760 keeps that in a window 1280 wide, where 1232 is available,
            // but shrinks to 552 in one 600 wide.
            const float width = block.read().max_width > 0 ? std::min(block.read().max_width, full_width) : full_width;
            place_lines(entity, *block, width, metrics, commands);
            // An empty text has no lines and so a height of 0, though its margin and gap still
            // count in the column.
            height = static_cast<float>(block.read().lines.size()) * metrics.line_height(block.read().size);
            node->left = ui::px((window_width - width) / 2);
            node->width = ui::px(width);
        } else if (row && children) {
            place_buttons(*children, buttons, window_width, *node, metrics);
            height = any_shown(*children, buttons) ? button_height(metrics) : 0;
        } else {
            node->left = ui::px((window_width - item.size.x) / 2);
            node->width = ui::px(item.size.x);
        }
        node->height = ui::px(height);
        column.emplace_back(item.order, entity, height);
    }
    // Query order need not be column order. The tuple compares the item's order first; equal
    // orders fall back to the entity.
    std::sort(column.begin(), column.end());

    float total = 0;
    for (const auto& [order, entity, height] : column) total += height + std::get<1>(*items.get(entity)).margin_top;
    // One gap fewer than items: seven items give 6 * 14 = 84. The max keeps the unsigned
    // subtraction from wrapping when there are none.
    total += COLUMN_GAP * static_cast<float>(std::max<std::size_t>(column.size(), 1) - 1);
    // Centres the column, but never starts above the padding: in a height of 720, a total of 500
    // starts at 110, while a total of 700 would give 10 and starts at 24, running past the bottom
    // padding.
    float top = std::max((static_cast<float>(window->height) - total) / 2, SCREEN_PADDING);
    for (const auto& [order, entity, height] : column) {
        auto [e, item, node, block, children, row] = *items.get(entity);
        top += item.margin_top;
        node->top = ui::px(top);
        top += height + COLUMN_GAP;
    }
}

// The returned functions hold their own copy of the shared font handle, so they stay usable even
// if the ScreenText goes away.
TextMetrics screen_metrics(const ScreenText& text) {
    const auto fonts = text.fonts;
    const auto atlas = [fonts](float size) { return fonts->atlas(std::filesystem::path(SCREEN_FONT), size); };
    return TextMetrics{
        [fonts, atlas](std::string_view line, float size) {
            auto* found = atlas(size);
            // Without an atlas a line measures 0 wide, so nothing wraps at a positive width, and
            // the line height falls back to the text size.
            if (!found) return 0.0f;
            float width = 0;
            // The width is the right edge of the furthest glyph.
            for (const auto& glyph : fonts->lay_out(*found, line)) width = std::max(width, glyph.max.x);
            return width;
        },
        [atlas](float size) {
            const auto* found = atlas(size);
            return found ? found->line_height : size;
        },
    };
}

std::vector<std::string> wrap_lines(std::string_view text, float max_width, float size, const TextMetrics& metrics) {
    std::vector<std::string> lines;
    // An empty text gives no line at all, unlike an empty paragraph inside a text, which gives one
    // empty line.
    if (text.empty()) return lines;
    for (const auto paragraph : split_lines(text)) {
        std::string line;
        std::size_t at = 0;
        // The <= lets an empty paragraph through once. For "a b" the starts are 0 and 2, then 4
        // ends the loop.
        while (at <= paragraph.size()) {
            const auto end = std::min(paragraph.find(' ', at), paragraph.size());
            const auto word = paragraph.substr(at, end - at);
            auto longer = line.empty() ? std::string(word) : line + " " + std::string(word);
            // Tests the line with the next word added; if that is too wide, the line without it is
            // finished and the word opens the next. An empty line is exempt, so an overlong word
            // cannot push out blank lines.
            if (!line.empty() && metrics.width(longer, size) > max_width) {
                lines.push_back(std::move(line));
                longer = std::string(word);
            }
            line = std::move(longer);
            at = end + 1;
        }
        // The last line of the paragraph is still pending when its words run out.
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace setup
