#pragma once
// The import screen's own column layout over the engine's absolutely placed UI nodes: items one
// under another, the whole column centred in the window, each text centred line by line and
// wrapped at its width, the shown buttons as one centred row.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/ecs.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "shell/engine.hpp"

namespace setup {

inline constexpr std::string_view SCREEN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr float SCREEN_PADDING = 24;
inline constexpr float COLUMN_GAP = 14;
inline constexpr float BUTTON_GAP = 12;
inline constexpr glm::vec2 BUTTON_PADDING{22, 12};
inline constexpr float BUTTON_TEXT_SIZE = 20;

// A text of the column. Its lines are child nodes that arrange_setup_screen makes; max_width 0
// wraps at the window's width less the padding.
struct TextBlock {
    std::string value;
    float size = 16;
    glm::vec4 srgb{1.0f};
    float max_width = 0;
    std::vector<ecs::Entity> lines{};
};

// Place in the column: items go by order, each margin_top below the gap after the one before.
// An item without a text is a box of the given size (the bar) or, with children, the button row.
struct ColumnItem {
    std::uint8_t order = 0;
    float margin_top = 0;
    glm::vec2 size{0.0f};
};
// The item holding the buttons (its children).
struct ButtonRow {};
// A button's label text, which sets its width.
struct ButtonCaption {
    std::string text;
};

// Width of a one-line text at a pixel size, and the height of a line.
struct TextMetrics {
    std::function<float(std::string_view text, float size)> width;
    std::function<float(float size)> line_height;
};

// The screen font's metrics through FreeType (no GPU involved).
struct ScreenText {
    std::shared_ptr<ui::FontLibrary> fonts = std::make_shared<ui::FontLibrary>();
};
TextMetrics screen_metrics(const ScreenText& text);

// The text's lines: its own line breaks, then words moved to a new line where a line would pass
// max_width (a word wider than that stays whole on its line).
std::vector<std::string> wrap_lines(std::string_view text, float max_width, float size, const TextMetrics& metrics);

// Places the column's items, the lines of its texts and the shown buttons of the row whenever the
// window's size, a text or the set of shown buttons changed.
void arrange_setup_screen(
    ecs::Res<window::WindowSize> window, ecs::Res<ScreenText> text,
    ecs::Query<ecs::Entity, const ColumnItem&, ui::Node&, TextBlock*, const ecs::Children*,
                      const ButtonRow*> items,
    ecs::Query<ui::Node&, const ButtonCaption&> buttons, ecs::Local<std::string> arranged,
    ecs::Commands commands);

}  // namespace setup
