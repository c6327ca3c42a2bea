#pragma once
// The size of a plain UI text in pixels, for the menu's own centring (the engine's UI places nodes
// absolutely and has no text alignment yet).
#include <glm/vec2.hpp>

#include "engine/ui/text.hpp"
#include "engine/ui/ui.hpp"

namespace menu {

// The widest line and the lines' height; 0 wide when the font cannot be read.
glm::vec2 measure_text(quill::ui::FontLibrary& fonts, const quill::ui::Text& text);

}  // namespace menu
