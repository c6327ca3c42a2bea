// The sub-rectangles of image nodes that depend on a loaded image's size: override crops and
// texture uv rectangles. Both compare before they write, so an unchanged node is never marked.
#include <algorithm>

#include "ngui/image_systems.hpp"
#include "shell/engine.hpp"

namespace ngui {
namespace {

constexpr glm::vec4 WHOLE_UV{0.0f, 0.0f, 1.0f, 1.0f};

// Sorts the corners on each axis, so a uv rectangle with a negative width or height still yields
// min <= max. It names the same texels, without mirroring.
ui::TexelRect ordered(glm::vec2 a, glm::vec2 b) { return {glm::min(a, b), glm::max(a, b)}; }

// Empty while the store has no image for the handle; both systems then skip the node and leave its
// rect as it is.
std::optional<glm::vec2> image_size(const assets::Assets<assets::Image>& images, const ImageHandle& handle) {
    const assets::Image* image = images.get(handle);
    if (!image) return std::nullopt;
    return glm::vec2(static_cast<float>(image->width), static_cast<float>(image->height));
}

void show_part(ecs::Mut<ui::ImageNode>& image, const ui::TexelRect& rect) {
    if (image.read().rect != rect) image->rect = rect;
}

}  // namespace

// Keeps one axis whole and trims the other equally on both sides. A 200 x 100 image in a 50 x 50
// box has ratio 2 against aspect 1, so 100 texels of width are shown: (50, 0) to (150, 100).
std::optional<ui::TexelRect> cover_rect(glm::vec2 image, glm::vec2 box) {
    // Negating the whole test also turns away NaN sizes, and it keeps the divisions below from
    // dividing by zero.
    if (!(box.x > 0.0f && box.y > 0.0f && image.x > 0.0f && image.y > 0.0f)) return std::nullopt;
    const float aspect = box.x / box.y;
    if (image.x / image.y > aspect) {
        const float shown = aspect * image.y;
        return ordered({(image.x - shown) / 2.0f, 0.0f}, {(image.x + shown) / 2.0f, image.y});
    }
    // The image is as tall as the box's shape or taller, so rows are trimmed: 100 x 200 in a 100 x
    // 50 box shows 50 rows, 75 to 125.
    const float shown = image.x / aspect;
    return ordered({0.0f, (image.y - shown) / 2.0f}, {image.x, (image.y + shown) / 2.0f});
}

ui::TexelRect uv_texels(glm::vec4 uv, glm::vec2 image) {
    // v counts from the bottom but texel rows from the top, hence the 1 - v. On a 100 x 80 image,
    // uv (0.25, 0, 0.5, 0.25) gives x 25 to 75 and y 60 to 80.
    return ordered({uv.x * image.x, (1.0f - uv.y - uv.w) * image.y}, {(uv.x + uv.z) * image.x, (1.0f - uv.y) * image.y});
}

void ngui_apply_images(ecs::Query<const NguiScreen&> screens, ecs::Res<assets::Assets<assets::Image>> images,
                       ImageWidgets widgets) {
    for (auto [screen] : screens)
        for (const auto& [node, override_image] : screen.image_overrides) {
            if (node >= screen.widget_entities.size() || !screen.widget_entities[node]) continue;
            auto parts = widgets.get(*screen.widget_entities[node]);
            if (!parts) continue;
            auto& [image, computed] = *parts;
            const auto size = image_size(*images, override_image);
            if (!computed || !size) continue;
            if (const auto rect = cover_rect(*size, computed->size)) show_part(image, *rect);
        }
}

void ngui_apply_texture_rects(ecs::Query<const NguiScreen&> screens, ecs::Res<assets::Assets<assets::Image>> images,
                              ImageWidgets widgets) {
    for (auto [screen] : screens)
        for (std::size_t node = 0; node < screen.nodes.size() && node < screen.widget_entities.size(); ++node) {
            const auto& texture = screen.nodes[node].texture;
            // A node with an override belongs to ngui_apply_images; setting its rect here too
            // would make the two systems overwrite each other.
            if (!texture || !texture->uv || *texture->uv == WHOLE_UV || screen.image_overrides.contains(node)) continue;
            if (!screen.widget_entities[node]) continue;
            auto parts = widgets.get(*screen.widget_entities[node]);
            if (!parts) continue;
            auto& [image, computed] = *parts;
            if (const auto size = image_size(*images, image.read().image)) show_part(image, uv_texels(*texture->uv, *size));
        }
}

}  // namespace ngui
