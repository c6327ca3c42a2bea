#pragma once
// The UI node tree: entities with a Node, linked by the ECS hierarchy, laid out in window pixels
// (y down from the top-left corner), drawn after the 3D views and picked by the cursor.
//   layout    every node's screen rectangle from the window size; runs only when the tree or
//             the window size changed
//   drawing   one pass after the renderer's frame drawer, blending in linear light
//   picking   the topmost blocking node under the cursor gets Hovered or Pressed
//
// Stacking order: a node's global z is its GlobalZIndex, else its parent's (0 for roots). Nodes
// draw by global z, lowest first; within one global z in tree order: roots by entity index,
// parents before their children, siblings by ZIndex (lowest first) and then in child order. The
// same tree always gives the same order; picking takes the reverse of it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/image.hpp"

namespace quill::ui {

enum class Unit : std::uint8_t { Px, Percent };

// A length in pixels or in percent of the parent's matching side.
struct Val {
    float value = 0;
    Unit unit = Unit::Px;
    friend bool operator==(const Val&, const Val&) = default;
};
constexpr Val px(float value) { return Val{value, Unit::Px}; }
constexpr Val percent(float value) { return Val{value, Unit::Percent}; }

enum class Display : std::uint8_t { Shown, None };

// Absolute placement inside the parent's box (the window's for a root). Sizes are not rounded.
// Display None hides the node and everything below it, as does ecs::Visibility::Hidden.
struct Node {
    Val left{};
    Val top{};
    Val width{};
    Val height{};
    Display display = Display::Shown;
    // Moves the box after placement: a node at left 50% with margin_left -14 px sits 14 px left of the middle.
    Val margin_left{};
    Val margin_top{};
    friend bool operator==(const Node&, const Node&) = default;
};

// Order among siblings (lowest drawn first).
struct ZIndex {
    int value = 0;
    friend bool operator==(const ZIndex&, const ZIndex&) = default;
};
// Stacking across the whole tree; passed down to descendants that have none of their own.
struct GlobalZIndex {
    int value = 0;
    friend bool operator==(const GlobalZIndex&, const GlobalZIndex&) = default;
};

// Rotation of the node's drawing and picking box about its centre, radians, clockwise on screen.
// Its descendants turn with it, about the same centre.
struct UiRotation {
    float radians = 0;
    friend bool operator==(const UiRotation&, const UiRotation&) = default;
};

// The node takes no part in picking: it is never hovered and does not block nodes below it.
struct PassThrough {};

// A solid fill, sRGB with straight alpha.
struct BackgroundColor {
    glm::vec4 srgb{1.0f};
};

struct ColorStop {
    glm::vec4 srgb{1.0f};
    float at = 0;  // 0..1 along the gradient
};
inline constexpr std::size_t MAX_GRADIENT_STOPS = 4;

enum class GradientKind : std::uint8_t { Linear, Radial };

// Colours interpolate in linear light between the stops (at most MAX_GRADIENT_STOPS are used).
// Linear: along the direction `radians` (0 runs top to bottom, turning clockwise), across the
// box's projection on it. Radial: from `center` (fractions of the box) out to `radius` (a
// fraction of the box's half diagonal).
struct BackgroundGradient {
    GradientKind kind = GradientKind::Linear;
    float radians = 0;
    glm::vec2 center{0.5f};
    float radius = 1.0f;
    std::vector<ColorStop> stops{};
};

// A shadow drawn under a text: the same glyphs moved by `offset` pixels, in its own colour.
struct TextShadow {
    glm::vec2 offset{1.0f, 1.0f};
    glm::vec4 srgb{0.0f, 0.0f, 0.0f, 1.0f};
};

// Text drawn from the node's top-left corner (the first line's top at the font's ascender);
// "\n" starts a new line. The font is a TrueType or OpenType file; one that cannot be read is
// reported once and its texts are not drawn.
struct Text {
    std::string value{};
    std::filesystem::path font{};
    float size = 16;  // pixels per em
    glm::vec4 srgb{1.0f};
    std::optional<TextShadow> shadow{};
};

inline constexpr std::size_t MATERIAL_PARAMS = 4;

// Fragment code that many nodes draw with. Copies share one text, so the frame tells the codes of
// thousands of glyphs apart by a pointer, not by comparing their text; codes made apart from the
// same text are still equal.
struct MaterialCode {
    std::shared_ptr<const std::string> shared{};

    MaterialCode() = default;
    MaterialCode(std::string text) : shared(std::make_shared<const std::string>(std::move(text))) {}
    MaterialCode(const char* text) : MaterialCode(std::string(text)) {}
    std::string_view text() const { return shared ? std::string_view(*shared) : std::string_view(); }
    friend bool operator==(const MaterialCode& a, const MaterialCode& b) {
        return a.shared == b.shared || a.text() == b.text();
    }
};

// A node drawn by its own GLSL 4.50 fragment code (after its image, before its text). The code
// defines `vec4 ui_material(vec2 uv, vec4 tint)`: uv runs 0..1 across the box (y down), tint is
// linear; it returns a linear colour with straight alpha. It may call `material_param(i)` for
// i < MATERIAL_PARAMS and sample `material_image` (the image, when given). Code that does not
// compile is reported once ("ui material not built: {}") and its nodes are not drawn. Nodes with
// the same code and image in a row are one draw.
struct UiMaterial {
    MaterialCode fragment{};
    std::array<glm::vec4, MATERIAL_PARAMS> params{};
    glm::vec4 tint_srgb{1.0f};
    assets::Handle<assets::Image> image{};
};

// Image texels: x right and y down from the image's top-left corner.
struct TexelRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    friend bool operator==(const TexelRect&, const TexelRect&) = default;
};

// Nine-slice borders in image texels; corners keep their size times corner_scale, edges and the
// centre stretch.
struct SliceBorders {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    friend bool operator==(const SliceBorders&, const SliceBorders&) = default;
};

enum class ImageModeKind : std::uint8_t { Stretch, Sliced, Tiled };

struct ImageMode {
    ImageModeKind kind = ImageModeKind::Stretch;
    SliceBorders borders{};   // Sliced
    float corner_scale = 1;   // Sliced
    float tile_scale = 1;     // Tiled: each tile is the (sub-)image's texel size times this

    static ImageMode stretch() { return {}; }
    static ImageMode sliced(SliceBorders borders, float corner_scale) { return {ImageModeKind::Sliced, borders, corner_scale, 1}; }
    static ImageMode tiled(float tile_scale) { return {ImageModeKind::Tiled, {}, 1, tile_scale}; }
    friend bool operator==(const ImageMode&, const ImageMode&) = default;
};

// An image drawn over the node's box (on top of its background), tinted (sRGB, straight alpha).
struct ImageNode {
    assets::Handle<assets::Image> image{};
    glm::vec4 tint_srgb{1.0f};
    std::optional<TexelRect> rect{};  // the whole image when none
    bool flip_x = false;
    bool flip_y = false;
    ImageMode mode{};
    friend bool operator==(const ImageNode&, const ImageNode&) = default;
};

// Computed by the layout pass: the node's box in window pixels, whether it shows and its place in
// the stacking order (0 drawn first). Hidden nodes keep their last box. The box is laid out
// unturned; drawn and picked, it is turned by `radians` (its own rotation and its ancestors')
// about its centre, which the ancestors' turns move to `centre`.
struct ComputedNode {
    glm::vec2 position{0.0f};  // top-left corner
    glm::vec2 size{0.0f};
    glm::vec2 centre{0.0f};
    float radians = 0;
    bool visible = false;
    std::uint32_t stack = 0;
    friend bool operator==(const ComputedNode&, const ComputedNode&) = default;
};

// The layout's own record (a resource): the window size and node count it last ran for, and how
// often it has run.
struct LayoutRuns {
    glm::uvec2 window_size{0};
    std::size_t node_count = 0;
    std::uint64_t count = 0;
    bool done = false;
};

// The nodes in stacking order, visible ones only (a resource the layout writes).
struct StackOrder {
    std::vector<ecs::Entity> nodes;
};

// Whether the drawn UI must be built again (a resource): set when something drawn changed; the
// pass clears it and counts its builds.
struct DrawnChanges {
    bool changed = true;
    std::uint64_t builds = 0;
};

// Sent in PreUpdate when the primary window's drawable size changes (and once with the first size).
struct WindowResized {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// On nodes that react to the cursor: Hovered while the node is the topmost one under the cursor
// that takes part in picking (any such node blocks those below it, whether it has an Interaction
// or not), Pressed from a left-button press on it until the button is released, wherever the
// cursor goes meanwhile. A Pressed that code sets also lasts until the next release.
enum class Interaction : std::uint8_t { None, Hovered, Pressed };

// The cursor in the node's unrotated box as fractions of its size (0..1 inside, beyond outside);
// none while the cursor is off the window.
struct RelativeCursorPosition {
    std::optional<glm::vec2> normalized{};
    friend bool operator==(const RelativeCursorPosition&, const RelativeCursorPosition&) = default;
};

// Systems of the UI in PostUpdate, after transform propagation: the layout, then picking against
// the boxes about to be drawn (so the game's Update systems see a frame's click in the next frame).
struct UiSystems : ecs::SystemSet {};

// Layout and picking without drawing: for headless apps and tests (needs window::InputPlugin).
struct UiLayoutPlugin : app::Plugin {
    void build(app::App& app) override;
};

// UiLayoutPlugin and the UI pass as a frame drawer. Add it after render::RenderPlugin, whose
// drawer must come first.
struct UiPlugin : app::Plugin {
    void build(app::App& app) override;
};

}  // namespace quill::ui
