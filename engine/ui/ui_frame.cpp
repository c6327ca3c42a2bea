// The laid-out nodes as triangles and texture runs.
#include "engine/ui/ui_frame.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/material.hpp"
#include "engine/ui/ui_pass.hpp"

namespace quill::ui {
namespace {

// White is the common tint (every glyph material has it): its linear value needs no powers.
float linear_channel(float srgb) { return srgb == 1.0f ? 1.0f : assets::srgb_to_linear(srgb); }

// Alpha passes through as it is: it is coverage, not light, so the sRGB curve does not apply to
// it.
glm::vec4 linear(glm::vec4 srgb) {
    return {linear_channel(srgb.r), linear_channel(srgb.g), linear_channel(srgb.b), srgb.a};
}

// A node's box on screen: corners are given in pixels inside the unturned box, which is turned
// about its centre and lands with that centre at `centre`. The turn's cosine and sine are taken
// once per node, not once per corner.
struct Placement {
    glm::vec2 centre{0.0f};
    glm::vec2 size{0.0f};
    float cos_turn = 1, sin_turn = 0;
    // The flips are set by push_image on its own copy of the placement, so a node's background and
    // text are not mirrored with its image.
    bool flip_x = false;
    bool flip_y = false;

    Placement(glm::vec2 at, glm::vec2 box, float radians)
        : centre(at), size(box), cos_turn(std::cos(radians)), sin_turn(std::sin(radians)) {}

    // Mirrors inside the box first, then turns about its centre. In a 100 by 40 box with flip_x,
    // corner (0, 0) becomes (100, 0), which is (50, -20) from the centre; a quarter turn (cosine
    // 0, sine 1) makes that (20, 50). As y points down, a positive angle turns clockwise on
    // screen.
    glm::vec2 on_screen(glm::vec2 local) const {
        if (flip_x) local.x = size.x - local.x;
        if (flip_y) local.y = size.y - local.y;
        const glm::vec2 d = local - size * 0.5f;
        return centre + glm::vec2(cos_turn * d.x - sin_turn * d.y, sin_turn * d.x + cos_turn * d.y);
    }
};

// Must run after the vertices were appended: the start is counted back from the end, so 18
// vertices with 6 new ones give first = 12. Every quad passes through here, so the last batch ends
// where the new vertices begin and joining it only has to raise its count.
void add_to_batches(UiFrame& frame, std::uint32_t material, GLuint texture, std::uint32_t vertex_count) {
    const auto first = static_cast<std::uint32_t>(frame.vertices.size()) - vertex_count;
    if (!frame.batches.empty()) {
        UiBatch& last = frame.batches.back();
        // Only the last batch may be joined, since an earlier one would draw the quad below its
        // place in the stack. A solid quad, an image with texture 7 and another solid quad make
        // one batch with texture 7; an image with texture 9 then opens the next. A material's own
        // program needs the exact texture, 0 included.
        const bool any_texture = material == 0 && (texture == 0 || last.texture == 0);
        if (last.material == material && (any_texture || last.texture == texture)) {
            if (texture != 0) last.texture = texture;
            last.count += vertex_count;
            return;
        }
    }
    frame.batches.push_back(UiBatch{material, texture, first, vertex_count});
}

void push_quad(UiFrame& frame, const Placement& at, glm::vec2 lo, glm::vec2 hi, glm::vec2 uv_lo, glm::vec2 uv_hi,
               const UiVertex& style, GLuint texture, std::uint32_t material = 0) {
    // Empty quads leave neither vertices nor a batch. The sliced image relies on this for borders
    // of zero and for a middle that has shrunk away.
    if (hi.x <= lo.x || hi.y <= lo.y) return;
    const glm::vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    const glm::vec2 uvs[4] = {uv_lo, {uv_hi.x, uv_lo.y}, uv_hi, {uv_lo.x, uv_hi.y}};
    glm::vec2 placed[4];
    for (int corner = 0; corner < 4; ++corner) placed[corner] = at.on_screen(corners[corner]);
    for (int corner : {0, 1, 2, 0, 2, 3}) {
        UiVertex& vertex = frame.vertices.emplace_back(style);
        vertex.position = placed[corner];
        // The unflipped corner is kept here along with its uv: a flip changes only where a corner
        // lands, and that is what mirrors the picture.
        vertex.local = corners[corner];
        vertex.uv = uvs[corner];
    }
    add_to_batches(frame, material, texture, 6);
}

UiVertex style_of(Fill fill, glm::vec4 linear_color) {
    UiVertex style;
    style.fill = static_cast<float>(fill);
    style.color = linear_color;
    return style;
}

void push_gradient(UiFrame& frame, const Placement& at, const BackgroundGradient& gradient) {
    // With no stops, count - 1 below would wrap around.
    if (gradient.stops.empty()) return;
    GpuGradient gpu{};
    const std::size_t count = std::min(gradient.stops.size(), MAX_GRADIENT_STOPS);
    for (std::size_t i = 0; i < MAX_GRADIENT_STOPS; ++i) {
        // Slots past the last stop repeat it, so two stops fill the slots as 0, 1, 1 and so on.
        // Stops beyond MAX_GRADIENT_STOPS are dropped.
        const ColorStop& stop = gradient.stops[std::min(i, count - 1)];
        gpu.colors[i] = linear(stop.srgb);
        gpu.at[static_cast<int>(i)] = stop.at;
    }
    gpu.shape = {gradient.kind == GradientKind::Radial ? 1.0f : 0.0f, static_cast<float>(count), gradient.radians,
                 gradient.radius};
    // The centre is given as a fraction of the box: (0.5, 0.5) in a 200 by 80 box becomes (100,
    // 40), the same pixels that the vertices carry in `local`.
    gpu.frame = {gradient.center * at.size, at.size};
    UiVertex style = style_of(Fill::Gradient, glm::vec4(1.0f));
    // The index is read before the push, while the size is still the new entry's position.
    style.gradient = static_cast<float>(frame.gradients.size());
    frame.gradients.push_back(gpu);
    push_quad(frame, at, glm::vec2(0.0f), at.size, glm::vec2(0.0f), glm::vec2(0.0f), style, 0);
}

// A rect may come with its corners swapped: (30, 10) to (10, 20) becomes (10, 10) to (30, 20).
// Tile sizes and slice stops need max to be no less than min.
TexelRect ordered(TexelRect rect) {
    return {glm::min(rect.min, rect.max), glm::max(rect.min, rect.max)};
}

// The GPU's images as one build reads them, with the one it found last: a run of glyphs draws
// from one page.
struct GpuImages {
    const render::GpuAssets& gpu;
    std::uint64_t last_id = 0;
    const render::GpuImage* last = nullptr;
};

// The image's GPU copy, noted in the frame once for a run of nodes that draw it; null (and noted
// as missing) when it has none yet.
const render::GpuImage* drawn_image(UiFrame& frame, GpuImages& images, std::uint64_t id) {
    // The pointer is tested as well as the id, because last_id holds 0 before anything was found.
    // Only images that were found are remembered, so a missing one is looked up again by each node
    // that wants it.
    if (images.last && images.last_id == id) return images.last;
    const render::GpuImage* image = render::find_image(images.gpu, id);
    if (!image || image->volume) {
        frame.missing_image = true;
        return nullptr;
    }
    frame.images.emplace_back(id, image->revision);
    images.last_id = id;
    images.last = image;
    return image;
}

// Takes the placement by value because it sets the flips on it.
void push_image(UiFrame& frame, Placement at, const ImageNode& image, GpuImages& images) {
    const render::GpuImage* texture = drawn_image(frame, images, image.image.id().value);
    if (!texture) return;
    const glm::vec2 texels(texture->size.x, texture->size.y);
    const TexelRect rect = ordered(image.rect.value_or(TexelRect{glm::vec2(0.0f), texels}));
    at.flip_x = image.flip_x;
    at.flip_y = image.flip_y;
    const GLuint name = texture->texture.id();
    const glm::vec4 tint = linear(image.tint_srgb);
    switch (image.mode.kind) {
        case ImageModeKind::Stretch:
            push_quad(frame, at, glm::vec2(0.0f), at.size, rect.min / texels, rect.max / texels, style_of(Fill::Image, tint), name);
            return;
        case ImageModeKind::Tiled: {
            const glm::vec2 tile = (rect.max - rect.min) * image.mode.tile_scale;
            // The box is divided by the tile size below, so an empty rect or a zero scale draws
            // nothing.
            if (tile.x <= 0 || tile.y <= 0) return;
            UiVertex style = style_of(Fill::TiledImage, tint);
            style.tile_rect = {rect.min / texels, (rect.max - rect.min) / texels};
            // The uv counts tiles: a 32 texel wide rect at scale 2 makes tiles of 64 pixels, so a
            // 200 pixel wide box runs from 0 to 3.125.
            push_quad(frame, at, glm::vec2(0.0f), at.size, glm::vec2(0.0f), at.size / tile, style, name);
            return;
        }
        case ImageModeKind::Sliced: {
            const SliceBorders& b = image.mode.borders;
            const SliceStops x = slice_stops(at.size.x, rect.min.x, rect.max.x, b.left, b.right, image.mode.corner_scale);
            const SliceStops y = slice_stops(at.size.y, rect.min.y, rect.max.y, b.top, b.bottom, image.mode.corner_scale);
            const UiVertex style = style_of(Fill::Image, tint);
            // The four stops on each axis bound three spans, which gives up to nine quads. They
            // share one texture and so fall into one batch.
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    push_quad(frame, at, {x.box[column], y.box[row]}, {x.box[column + 1], y.box[row + 1]},
                              glm::vec2(x.texels[column], y.texels[row]) / texels,
                              glm::vec2(x.texels[column + 1], y.texels[row + 1]) / texels, style, name);
            return;
        }
    }
}

void push_material(UiFrame& frame, const Placement& at, const UiMaterial& material, GpuImages& images) {
    GLuint texture = 0;
    if (material.image.id()) {
        const render::GpuImage* image = drawn_image(frame, images, material.image.id().value);
        if (!image) return;
        texture = image->texture.id();
    }
    const auto known = std::find(frame.material_sources.begin(), frame.material_sources.end(), material.fragment);
    // Right in both cases: for a fragment not seen before, the distance to end() is the index it
    // gets from the push below. It is taken first because the push may invalidate the iterator.
    const auto source = static_cast<std::uint32_t>(known - frame.material_sources.begin());
    if (known == frame.material_sources.end()) frame.material_sources.push_back(material.fragment);
    GpuMaterialParams params{};
    std::copy(material.params.begin(), material.params.end(), params.values);
    UiVertex style = style_of(Fill::Solid, linear(material.tint_srgb));
    // For a material this field indexes material_params, not the gradients. As the parameters are
    // picked per vertex, nodes with the same fragment and texture can share a batch even when
    // their values differ.
    style.gradient = static_cast<float>(frame.material_params.size());
    frame.material_params.push_back(params);
    push_quad(frame, at, glm::vec2(0.0f), at.size, glm::vec2(0.0f), glm::vec2(1.0f), style, texture, source + 1);
}

void push_glyphs(UiFrame& frame, const Placement& at, const std::vector<PlacedGlyph>& glyphs, glm::vec2 offset,
                 glm::vec4 srgb, GLuint texture) {
    const UiVertex style = style_of(Fill::Glyph, linear(srgb));
    // The offset is added in box pixels, before the placement turns them, so the shadow of a
    // turned node turns with it.
    for (const PlacedGlyph& glyph : glyphs)
        push_quad(frame, at, glyph.min + offset, glyph.max + offset, glyph.texel_min / float(ATLAS_SIDE),
                  glyph.texel_max / float(ATLAS_SIDE), style, texture);
}

void push_text(UiFrame& frame, const Placement& at, const Text& text, FontLibrary& fonts) {
    GlyphAtlas* atlas = fonts.atlas(text.font, text.size);
    if (!atlas) return;
    const std::vector<PlacedGlyph> glyphs = fonts.lay_out(*atlas, text.value);
    // Asked for after the layout, so that glyphs the layout added to the atlas are uploaded before
    // they are drawn.
    const GLuint texture = atlas_texture(*atlas);
    if (text.shadow) push_glyphs(frame, at, glyphs, text.shadow->offset, text.shadow->srgb, texture);
    push_glyphs(frame, at, glyphs, glm::vec2(0.0f), text.srgb, texture);
}

}  // namespace

// For a box of 100, texels 0 to 32, borders of 8 and a corner scale of 2, the box stops are 0, 16,
// 84, 100 and the texel stops 0, 8, 24, 32. The scale acts on the box only.
SliceStops slice_stops(float box_size, float texel_min, float texel_max, float border_low, float border_high,
                       float corner_scale) {
    float low = std::max(border_low, 0.0f) * corner_scale;
    float high = std::max(border_high, 0.0f) * corner_scale;
    // In a box of 20, corners of 16 and 16 shrink by 0.625 to 10 each and the middle is empty. The
    // second test keeps a negative box size without borders from dividing by zero.
    if (low + high > box_size && low + high > 0) {
        const float shrink = box_size / (low + high);
        low *= shrink;
        high *= shrink;
    }
    // Clamped so the stops never run backwards: borders of 20 and 20 on 32 texels both end up at
    // 20.
    const float inner_low = std::min(texel_min + std::max(border_low, 0.0f), texel_max);
    const float inner_high = std::max(texel_max - std::max(border_high, 0.0f), inner_low);
    return SliceStops{{0, low, box_size - high, box_size}, {texel_min, inner_low, inner_high, texel_max}};
}

bool images_current(const UiFrame& frame, const render::GpuAssets& gpu) {
    for (const auto& [id, revision] : frame.images) {
        const render::GpuImage* image = render::find_image(gpu, id);
        if (!image || image->revision != revision) return false;
    }
    return !frame.missing_image;
}

bool refresh_ui_frame(UiFrame& frame, DrawnChanges& changes, const ecs::World& world, const render::GpuAssets& gpu,
                      FontLibrary& fonts) {
    // The world's StackOrder has to be up to date before this call, as the build takes its nodes
    // from there.
    if (!changes.changed && images_current(frame, gpu)) return false;
    build_ui_frame(frame, world, world.resource<StackOrder>(), gpu, fonts);
    changes.changed = false;
    ++changes.builds;
    return true;
}

void build_ui_frame(UiFrame& frame, const ecs::World& world, const StackOrder& order, const render::GpuAssets& gpu,
                    FontLibrary& fonts) {
    frame.vertices.clear();
    frame.gradients.clear();
    frame.material_params.clear();
    frame.material_sources.clear();
    frame.batches.clear();
    frame.images.clear();
    frame.missing_image = false;
    // One quad a node is the common case (glyphs, plain images); text and slices grow it further.
    frame.vertices.reserve(order.nodes.size() * 6);
    // Made anew for each build: frame.images was just emptied, and an image remembered from an
    // earlier build would not be noted in it again.
    GpuImages images{gpu};
    for (ecs::Entity entity : order.nodes) {
        const auto* computed = world.get<ComputedNode>(entity);
        if (!computed || !computed->visible) continue;
        const Placement at{computed->centre, computed->size, computed->radians};
        if (const auto* background = world.get<BackgroundColor>(entity))
            push_quad(frame, at, glm::vec2(0.0f), at.size, glm::vec2(0.0f), glm::vec2(0.0f),
                      style_of(Fill::Solid, linear(background->srgb)), 0);
        if (const auto* gradient = world.get<BackgroundGradient>(entity)) push_gradient(frame, at, *gradient);
        if (const auto* image = world.get<ImageNode>(entity)) push_image(frame, at, *image, images);
        // A material is drawn over the node's image and under its text, since later quads blend
        // over earlier ones.
        if (const auto* material = world.get<UiMaterial>(entity)) push_material(frame, at, *material, images);
        if (const auto* text = world.get<Text>(entity)) push_text(frame, at, *text, fonts);
    }
}

}  // namespace quill::ui
