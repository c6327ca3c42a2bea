#pragma once
// GLSL 4.50 sources of the UI program, assembled from shaders/*.glsl (embedded at build time).
#include <string>
#include <string_view>

namespace quill::ui::shaders {

inline constexpr unsigned GRADIENTS = 0;  // storage block Gradients
inline constexpr int IMAGE_UNIT = 0;
inline constexpr int MATERIAL_UNIT = 1;  // the materials' parameters, four texels each

// Vertex attribute locations, in UiVertex's order.
inline constexpr unsigned POSITION = 0;
inline constexpr unsigned LOCAL = 1;
inline constexpr unsigned UV = 2;
inline constexpr unsigned FILL = 3;
inline constexpr unsigned GRADIENT = 4;
inline constexpr unsigned COLOR = 5;
inline constexpr unsigned TILE_RECT = 6;

std::string ui_vertex();
std::string ui_fragment();
// The vertex stage of the UiMaterial programs: the UI's, handing on the material's parameters.
std::string material_vertex();
// A UiMaterial's fragment stage around its `ui_material` code.
std::string material_fragment(std::string_view code);

}  // namespace quill::ui::shaders
