// Widget entities: the image a widget starts with, its box with the sprite's paddings and fill,
// and the border pieces of hollow sliced sprites.
#include "ngui/widget_drawing.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/numbers.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "ngui/glyph_material.hpp"
#include "ngui/label_glyphs.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"

namespace ngui {
namespace {

// The exporter's degrees turn the other way round from the UI's clockwise radians.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
// A fill this close to whole draws the whole sprite.
constexpr float WHOLE_FILL = 0.999f;
constexpr std::string_view HOLLOW_CACHE_PREFIX = "frame:";

// The sprite's kind from the node's row, its frame and image as the screen's atlas gave them.
struct ResolvedSprite {
    SpriteType type = SpriteType::Simple;
    Flip flip = Flip::None;
    bool fills_centre = true;
    const SpriteFrame* frame = nullptr;
    const ImageHandle* image = nullptr;
};

using LoadedAtlas = std::pair<ImageHandle, AtlasDef>;

// The atlas the previous sprite of this layout named: most sprites of a screen share one, so most
// lookups are one text comparison instead of a walk down the keyed map.
struct AtlasMemo {
    const std::string* name = nullptr;
    const LoadedAtlas* atlas = nullptr;
};

const LoadedAtlas* find_atlas(const NguiScreen& screen, const std::string& name, AtlasMemo& memo) {
    if (memo.name && *memo.name == name) return memo.atlas;
    const auto found = screen.atlases.find(name);
    if (found == screen.atlases.end()) return nullptr;
    memo = {&found->first, &found->second};
    return memo.atlas;
}

// The sprite's atlas and frame, when the screen has both. Found by name once and then kept: a
// keyed search per node and layout cost a quarter of a full layout.
std::optional<ResolvedSprite> resolve_sprite(NguiScreen& screen, const NodeRow& row, std::size_t index, AtlasMemo& memo) {
    if (!row.has(ROW_SPRITE)) return std::nullopt;
    std::optional<SpriteLookup>& kept = screen.sprite_lookups[index];
    if (!kept) {
        const SpriteDef& sprite = *screen.nodes[index].sprite;
        if (!sprite.atlas) return std::nullopt;
        const LoadedAtlas* atlas = find_atlas(screen, *sprite.atlas, memo);
        if (!atlas) return std::nullopt;
        const auto frame = atlas->second.sprites.find(sprite.name);
        if (frame == atlas->second.sprites.end()) return std::nullopt;
        kept = SpriteLookup{atlas->first, frame->second};
    }
    return ResolvedSprite{row.sprite_type, row.sprite_flip, row.has(ROW_FILLS_CENTRE), &kept->frame, &kept->image};
}

bool is_hollow(const ResolvedSprite& sprite) { return is_hollow_sliced(sprite.type, sprite.fills_centre, *sprite.frame); }

// What one node's drawing reads, found once per layout.
struct WidgetInputs {
    std::size_t index = 0;
    const NodeRow* row = nullptr;
    glm::vec4 pixels{0.0f};  // the rectangle's left, top, right, bottom in window pixels
    std::optional<ResolvedSprite> sprite;
    std::optional<float> fill;  // a horizontal fill override, clamped to 0..1
    glm::vec4 box{0.0f};        // the widget entity's: the paddings of simple and filled sprites cut off, the fill applied
};

bool flips_x(Flip flip) { return flip == Flip::Horizontal || flip == Flip::Both; }
bool flips_y(Flip flip) { return flip == Flip::Vertical || flip == Flip::Both; }
bool is_sliced(SpriteType type) { return type == SpriteType::Sliced || type == SpriteType::Advanced; }
bool is_padded(SpriteType type) { return type == SpriteType::Simple || type == SpriteType::Filled; }
float border_sum(const SpriteFrame& frame) { return frame.border.x + frame.border.y + frame.border.z + frame.border.w; }

ui::TexelRect frame_texels(const SpriteFrame& frame) {
    const glm::vec2 a{frame.rect.x, frame.rect.y};
    const glm::vec2 b = a + glm::vec2(frame.rect.z, frame.rect.w);
    return {glm::min(a, b), glm::max(a, b)};
}

ui::ImageMode sprite_nine_slice(const SpriteFrame& frame, float px_per_unit) {
    const glm::vec4& b = frame.border;  // left, right, top, bottom
    return ui::ImageMode::sliced({.left = b.x, .top = b.z, .right = b.y, .bottom = b.w}, px_per_unit);
}

glm::vec4 tint(const NodeDef& node, const NodeDrawing& drawing) {
    const Colour& c = node.widget->color;
    return {c.r, c.g, c.b, c.a * drawing.panel_alpha};
}

bool fills_horizontally(const NguiScreen& screen, std::size_t index, const NodeRow& row) {
    return row.has(ROW_SPRITE) && row.sprite_type == SpriteType::Filled &&
           screen.nodes[index].sprite->fill_dir == FillDirection::Horizontal;
}

// The part of the sprite a filled sprite shows at spawning.
ui::TexelRect filled_texels(ui::TexelRect texels, const SpriteDef& sprite) {
    if (sprite.fill_amount >= WHOLE_FILL) return texels;
    const float amount = std::max(sprite.fill_amount, 0.0f);
    if (sprite.fill_dir == FillDirection::Horizontal) texels.max.x = texels.min.x + amount * (texels.max.x - texels.min.x);
    if (sprite.fill_dir == FillDirection::Vertical) texels.min.y = texels.max.y - amount * (texels.max.y - texels.min.y);
    return texels;
}

ui::ImageMode sprite_mode(const ResolvedSprite& sprite, float px_per_unit) {
    if (is_sliced(sprite.type) && border_sum(*sprite.frame) > 0.0f) return sprite_nine_slice(*sprite.frame, px_per_unit);
    if (sprite.type == SpriteType::Tiled) return ui::ImageMode::tiled(px_per_unit);
    return ui::ImageMode::stretch();
}

ui::ImageNode sprite_image(const ResolvedSprite& sprite, const SpriteDef& def, glm::vec4 tint_srgb, float px_per_unit) {
    ui::TexelRect texels = frame_texels(*sprite.frame);
    if (sprite.type == SpriteType::Filled) texels = filled_texels(texels, def);
    return ui::ImageNode{.image = *sprite.image,
                         .tint_srgb = tint_srgb,
                         .rect = texels,
                         .flip_x = flips_x(sprite.flip),
                         .flip_y = flips_y(sprite.flip),
                         .mode = sprite_mode(sprite, px_per_unit)};
}

ui::ImageMode texture_mode(const NodeDef& node, glm::vec4 pixels, float px_per_unit) {
    const TextureDef& texture = *node.texture;
    if (texture.type == TextureType::Tiled)
        return ui::ImageMode::tiled((pixels.z - pixels.x) / std::max(node.widget->w, 1.0f));
    if (texture.type == TextureType::Sliced && texture.border) {
        const glm::vec4& b = *texture.border;  // left, bottom, right, top
        if (b.x + b.y + b.z + b.w > 0.0f)
            return ui::ImageMode::sliced({.left = b.x, .top = b.w, .right = b.z, .bottom = b.y}, px_per_unit);
    }
    return ui::ImageMode::stretch();
}

ui::ImageNode plain_image(const ImageHandle& image, glm::vec4 tint_srgb) {
    return ui::ImageNode{.image = image, .tint_srgb = tint_srgb};
}

// What a new widget entity shows; `makes_entity` false while its image cannot be found, and
// `waiting` while that image may still arrive.
struct NewWidget {
    bool makes_entity = false;
    std::optional<ui::ImageNode> image;
    bool waiting = false;
};

bool still_loading(const DrawRun& run, const ImageHandle& image) {
    return run.server && run.server->load_state(image) == assets::LoadState::Loading;
}

NewWidget new_widget(const NguiScreen& screen, const DrawRun& run, const WidgetInputs& in) {
    const NodeDef& node = screen.nodes[in.index];
    const glm::vec4 tint_srgb = tint(node, run.drawings[in.index]);
    if (node.sprite) {
        if (!in.sprite) return {};
        if (is_hollow(*in.sprite)) return {true, std::nullopt};
        return {true, sprite_image(*in.sprite, *node.sprite, tint_srgb, run.canvas.px_per_unit)};
    }
    if (const auto image = screen.image_overrides.find(in.index); image != screen.image_overrides.end())
        return {true, plain_image(image->second, tint_srgb)};
    if (!node.texture) return {true, std::nullopt};
    const auto texture = node.texture->png ? screen.textures.find(*node.texture->png) : screen.textures.end();
    if (texture == screen.textures.end()) return {};
    if (!run.images || !run.images->get(texture->second)) return {false, std::nullopt, still_loading(run, texture->second)};
    ui::ImageNode image = plain_image(texture->second, tint_srgb);
    image.flip_x = flips_x(node.texture->flip);
    image.flip_y = flips_y(node.texture->flip);
    image.mode = texture_mode(node, in.pixels, run.canvas.px_per_unit);
    return {true, std::move(image)};
}

// Of the whole part of a positive size.
bool is_odd(float size) { return (core::saturating_cast<std::int64_t>(size) & 1) != 0; }

// The box a simple or filled sprite takes inside its rectangle: the atlas's paddings cut off.
glm::vec4 padded_box(glm::vec4 box, const ResolvedSprite& sprite) {
    const SpriteFrame& frame = *sprite.frame;
    float l = frame.padding.x, r = frame.padding.y, t = frame.padding.z, b = frame.padding.w;
    const float total_w = r + (l + frame.rect.z);
    const float total_h = b + (t + frame.rect.w);
    if (total_w <= 0.0f || total_h <= 0.0f) return box;
    // An odd-sized sprite sits on whole atlas pixels one pixel off centre.
    if (is_odd(total_w)) r += 1.0f;
    if (is_odd(total_h)) t += 1.0f;
    if (flips_x(sprite.flip)) std::swap(l, r);
    if (flips_y(sprite.flip)) std::swap(t, b);
    const float fx = (box.z - box.x) / total_w;
    const float fy = (box.w - box.y) / total_h;
    box += glm::vec4(l * fx, t * fy, -r * fx, -b * fy);
    return {std::min(box.x, box.z), std::min(box.y, box.w), std::max(box.x, box.z), std::max(box.y, box.w)};
}

// Built in place: small records handed back by value went through the stack, where their parts'
// stores and the one load of all of them stalled the return.
WidgetInputs widget_inputs(NguiScreen& screen, const DrawRun& run, std::size_t index, AtlasMemo& atlas) {
    const NodeRow& row = run.rows[index];
    WidgetInputs in{index, &row, pixel_rect(run.layouts[index].rect, run.canvas), resolve_sprite(screen, row, index, atlas),
                    {}, {}};
    in.box = in.pixels;
    if (in.sprite && is_padded(in.sprite->type)) in.box = padded_box(in.box, *in.sprite);
    if (screen.fill_overrides.empty()) return in;
    const auto fill = screen.fill_overrides.find(index);
    if (fill == screen.fill_overrides.end() || !fills_horizontally(screen, index, row)) return in;
    in.fill = std::clamp(fill->second, 0.0f, 1.0f);
    in.box.z = in.box.x + *in.fill * (in.box.z - in.box.x);
    return in;
}

// What this layout changes in a widget's image node: the fill override's part of the sprite, a
// new colour, an override image and the 9-slice corners at this window's scale.
struct ImageEdits {
    std::optional<ui::TexelRect> rect;
    std::optional<glm::vec4> tint_srgb;
    const ImageHandle* replaced_by = nullptr;
    std::optional<ui::ImageMode> mode;
};

bool nine_sliced(const ResolvedSprite& sprite) {
    return is_sliced(sprite.type) && !is_hollow(sprite) && border_sum(*sprite.frame) > 0.0f;
}

// Whether image_edits can find anything to edit: most widgets of a layout have nothing, and the
// edits record with its optional parts costs more than this test.
bool may_edit_image(const NguiScreen& screen, const WidgetInputs& in) {
    return in.fill || !screen.recolored.empty() || !screen.image_overrides.empty() || (in.sprite && nine_sliced(*in.sprite));
}

ImageEdits image_edits(NguiScreen& screen, const DrawRun& run, const WidgetInputs& in) {
    ImageEdits edits;
    const std::size_t index = in.index;
    const NodeDef& node = screen.nodes[index];
    const auto& sprite = in.sprite;
    if (in.fill && sprite) {
        ui::TexelRect texels = frame_texels(*sprite->frame);
        texels.max.x = texels.min.x + *in.fill * (texels.max.x - texels.min.x);
        edits.rect = texels;
    }
    if (!screen.recolored.empty() && screen.recolored.erase(index) > 0) edits.tint_srgb = tint(node, run.drawings[index]);
    if (const auto override_ = screen.image_overrides.find(index); override_ != screen.image_overrides.end()) {
        edits.replaced_by = &override_->second;
        edits.tint_srgb = tint(node, run.drawings[index]);
    }
    if (sprite && nine_sliced(*sprite))
        edits.mode = sprite_nine_slice(*sprite->frame, run.canvas.px_per_unit);
    return edits;
}

// Compared field by field, so that an unchanged image node is neither copied nor marked.
bool changes(const ImageEdits& edits, const ui::ImageNode& image) {
    return edits.replaced_by || (edits.rect && image.rect != edits.rect) ||
           (edits.tint_srgb && image.tint_srgb != *edits.tint_srgb) || (edits.mode && image.mode != *edits.mode);
}

void apply(const ImageEdits& edits, ui::ImageNode& image) {
    if (edits.rect) image.rect = edits.rect;
    if (edits.tint_srgb) image.tint_srgb = *edits.tint_srgb;
    if (edits.replaced_by) {
        // The override's crop is set by the system that knows the image's size; keep it.
        const auto kept = image.image == *edits.replaced_by ? image.rect : std::nullopt;
        image = plain_image(*edits.replaced_by, image.tint_srgb);
        image.rect = kept;
    }
    if (edits.mode) image.mode = *edits.mode;
}

// A new widget's image node, or the override's for a widget that starts without one.
std::optional<ui::ImageNode> edited(std::optional<ui::ImageNode> image, const ImageEdits& edits) {
    if (!image && edits.replaced_by) image = plain_image(*edits.replaced_by, *edits.tint_srgb);
    if (image) apply(edits, *image);
    return image;
}

ui::Node absolute_node(glm::vec4 box) {
    return ui::Node{.left = ui::px(box.x),
                    .top = ui::px(box.y),
                    .width = ui::px(std::max(box.z - box.x, 0.0f)),
                    .height = ui::px(std::max(box.w - box.y, 0.0f))};
}

ecs::Visibility visibility(bool shown) { return shown ? ecs::Visibility::Inherited : ecs::Visibility::Hidden; }

ecs::Entity spawn_widget(const NguiScreen& screen, const DrawRun& run, const WidgetInputs& in,
                         std::optional<ui::ImageNode> image, ecs::Commands& commands) {
    const NodeDef& node = screen.nodes[in.index];
    const ecs::Entity entity =
        commands.spawn(ecs::Name{node.name}, absolute_node(in.box), visibility(true), ui::PassThrough{},
                       ui::UiRotation{-node.rot_z * DEGREES_TO_RADIANS}, ui::GlobalZIndex{run.drawings[in.index].z});
    if (image) commands.insert(entity, std::move(*image));
    commands.set_parent(entity, run.screen_entity);
    return entity;
}

void update_widget(NguiScreen& screen, const DrawRun& run, const WidgetInputs& in, ecs::Entity entity,
                   const WidgetParts::Item& parts, const WidgetImages& images, ecs::Commands& commands) {
    const auto& [node, shown, z] = parts;
    const NodeDrawing& drawing = run.drawings[in.index];
    ecs::set_if_neq(node, absolute_node(in.box));
    ecs::set_if_neq(shown, visibility(drawing.shown));
    ecs::set_if_neq(z, ui::GlobalZIndex{drawing.z});
    if (!may_edit_image(screen, in)) return;
    const ImageEdits edits = image_edits(screen, run, in);
    const auto found = images.get(entity);
    if (!found) {
        if (edits.replaced_by) commands.insert(entity, *edited(std::nullopt, edits));
        return;
    }
    const auto& image = std::get<0>(*found);
    if (!changes(edits, image.read())) return;
    ui::ImageNode next = image.read();
    apply(edits, next);
    ecs::set_if_neq(image, std::move(next));
}

// One cell of the nine: texels of the atlas and pixels inside the widget.
struct Cell {
    ui::TexelRect texels;
    glm::vec4 pixels{0.0f};  // left, top, right, bottom
};

std::array<float, 4> stops(float start, float size, float low, float high) {
    return {start, start + low, start + size - high, start + size};
}

// The eight border cells (the centre left out) of a hollow sprite drawn in a box of `size` pixels.
std::vector<Cell> border_cells(const SpriteDef& sprite, const SpriteFrame& frame, glm::vec2 size, float px_per_unit) {
    const glm::vec4& border = frame.border;  // left, right, top, bottom
    const auto source_x = stops(frame.rect.x, frame.rect.z, border.x, border.y);
    const auto source_y = stops(frame.rect.y, frame.rect.w, border.z, border.w);
    const bool flip_x = flips_x(sprite.flip), flip_y = flips_y(sprite.flip);
    const float l = (flip_x ? border.y : border.x) * px_per_unit, r = (flip_x ? border.x : border.y) * px_per_unit;
    const float t = (flip_y ? border.w : border.z) * px_per_unit, b = (flip_y ? border.z : border.w) * px_per_unit;
    const std::array<float, 4> dest_x{0.0f, l, std::max(l, size.x - r), size.x};
    const std::array<float, 4> dest_y{0.0f, t, std::max(t, size.y - b), size.y};
    std::vector<Cell> cells;
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column) {
            if (row == 1 && column == 1) continue;
            const std::size_t sx = flip_x ? 2 - column : column, sy = flip_y ? 2 - row : row;
            const Cell cell{{{source_x[sx], source_y[sy]}, {source_x[sx + 1], source_y[sy + 1]}},
                            {dest_x[column], dest_y[row], dest_x[column + 1], dest_y[row + 1]}};
            const glm::vec2 source = cell.texels.max - cell.texels.min;
            const glm::vec2 dest{cell.pixels.z - cell.pixels.x, cell.pixels.w - cell.pixels.y};
            if (dest.x > 0 && dest.y > 0 && source.x > 0 && source.y > 0) cells.push_back(cell);
        }
    return cells;
}

// True when the node's drawn parts were made for another key (the text `prefix` + `text` and the
// box's whole-pixel size): the old ones are despawned and the key kept for the new ones. An
// unchanged key is compared in place, without a copy.
bool parts_outdated(NguiScreen& screen, std::size_t index, std::string_view prefix, std::string_view text, glm::vec2 size,
                    const ecs::Children* children, ecs::Commands& commands) {
    LabelCacheEntry& cached = screen.label_cache[index];
    const std::int32_t width = core::saturating_cast<std::int32_t>(size.x);
    const std::int32_t height = core::saturating_cast<std::int32_t>(size.y);
    const std::string_view cached_text = cached.text;
    const bool same_text = cached_text.size() == prefix.size() + text.size() && cached_text.starts_with(prefix) &&
                           cached_text.substr(prefix.size()) == text;
    if (same_text && cached.width == width && cached.height == height) return false;
    cached.text.assign(prefix).append(text);
    cached.width = width;
    cached.height = height;
    if (children)
        for (const ecs::Entity child : children->entities) commands.despawn_recursive(child);
    return true;
}

// Rebuilds the pieces of a hollow sprite when the sprite or the box's whole-pixel size changed
// since they were made.
void draw_border_pieces(NguiScreen& screen, const DrawRun& run, const WidgetInputs& in, ecs::Entity entity,
                        const ecs::Children* children, ecs::Commands& commands) {
    const std::size_t index = in.index;
    const NodeDef& node = screen.nodes[index];
    const auto& sprite = in.sprite;
    const glm::vec4& pixels = in.pixels;
    const glm::vec2 size{pixels.z - pixels.x, pixels.w - pixels.y};
    if (!parts_outdated(screen, index, HOLLOW_CACHE_PREFIX, node.sprite->name, size, children, commands)) return;
    const glm::vec4 tint_srgb = tint(node, run.drawings[index]);
    for (const Cell& cell : border_cells(*node.sprite, *sprite->frame, size, run.canvas.px_per_unit)) {
        const ecs::Entity piece = commands.spawn(
            absolute_node(cell.pixels),
            ui::ImageNode{.image = *sprite->image,
                          .tint_srgb = tint_srgb,
                          .rect = cell.texels,
                          .flip_x = flips_x(node.sprite->flip),
                          .flip_y = flips_y(node.sprite->flip)},
            ui::PassThrough{}, Glyphs{});
        commands.set_parent(piece, entity);
    }
}

// Rebuilds a label's glyph quads when its text or the box's whole-pixel size changed; colour,
// font or effect changes alone keep them.
void draw_label(NguiScreen& screen, const DrawRun& run, const WidgetInputs& in, ecs::Entity entity,
                const ecs::Children* children, ecs::Commands& commands) {
    const std::size_t index = in.index;
    const NodeDef& node = screen.nodes[index];
    const glm::vec4& pixels = in.pixels;
    const glm::vec2 size{pixels.z - pixels.x, pixels.w - pixels.y};
    const std::string_view text = shown_label_text(screen, index);
    if (!parts_outdated(screen, index, {}, text, size, children, commands)) return;
    const auto* font = screen_font_entry(screen, *node.label);
    if (!font) return;
    const LabelPlacement placement{size, run.canvas.px_per_unit * run.layouts[index].net_scale.y,
                                   run.drawings[index].panel_alpha};
    for (const GlyphQuad& quad : label_quads(*node.label, *node.widget, font->second, text, placement)) {
        const ecs::Entity glyph = commands.spawn(
            absolute_node({quad.pixels.x, quad.pixels.y, quad.pixels.x + quad.pixels.z, quad.pixels.y + quad.pixels.w}),
            glyph_ui_material({{quad.rect, quad.colour}, font->first}), ui::ZIndex{quad.local_z}, ui::PassThrough{},
            Glyphs{});
        commands.set_parent(glyph, entity);
    }
}

// The entities a shown widget holds: a hollow sprite's border pieces, a label's glyphs.
bool holds_parts(const WidgetInputs& in) { return (in.sprite && is_hollow(*in.sprite)) || in.row->has(ROW_LABEL); }

void draw_parts(NguiScreen& screen, const DrawRun& run, const WidgetInputs& in, ecs::Entity entity,
                const ecs::Children* children, ecs::Commands& commands) {
    if (in.sprite && is_hollow(*in.sprite)) draw_border_pieces(screen, run, in, entity, children, commands);
    if (in.row->has(ROW_LABEL)) draw_label(screen, run, in, entity, children, commands);
}

const ecs::Children* children_of(const WidgetChildren& children, ecs::Entity entity) {
    const auto found = children.get(entity);
    return found ? &std::get<0>(*found) : nullptr;
}

}  // namespace

bool is_hollow_sliced(SpriteType type, bool fill_center, const SpriteFrame& frame) {
    return is_sliced(type) && (!fill_center || frame.hollow) && border_sum(frame) > 0.0f;
}

void draw_widgets(NguiScreen& screen, const DrawRun& run, const WidgetAccess& widgets, ecs::Commands& commands) {
    bool widget_spawned = false;
    bool waiting = false;
    AtlasMemo atlas;
    screen.sprite_lookups.resize(screen.nodes.size());  // cloned nodes come without
    for (std::size_t i = 0; i < screen.nodes.size(); ++i) {
        if (!run.rows[i].has(ROW_WIDGET)) continue;
        const NodeDrawing& drawing = run.drawings[i];
        std::optional<ecs::Entity>& slot = screen.widget_entities[i];
        if (!screen.resprited.empty() && screen.resprited.erase(i) > 0) {
            screen.sprite_lookups[i].reset();
            if (slot) commands.despawn_recursive(*slot);
            slot.reset();
        }
        if (!slot && !drawing.shown) continue;
        const WidgetInputs in = widget_inputs(screen, run, i, atlas);
        if (!slot) {
            NewWidget made = new_widget(screen, run, in);
            waiting = waiting || made.waiting;
            if (!made.makes_entity) continue;
            screen.label_cache.erase(i);  // a new entity has no pieces yet
            slot = spawn_widget(screen, run, in, edited(std::move(made.image), image_edits(screen, run, in)), commands);
            widget_spawned = true;
            if (holds_parts(in)) draw_parts(screen, run, in, *slot, nullptr, commands);
            continue;
        }
        // An entity that other code despawned stays in its slot, untouched.
        const auto parts = widgets.parts.get(*slot);
        if (!parts) continue;
        update_widget(screen, run, in, *slot, *parts, widgets.images, commands);
        if (drawing.shown && holds_parts(in))
            draw_parts(screen, run, in, *slot, children_of(widgets.children, *slot), commands);
    }
    if (widget_spawned || waiting) screen.dirty = true;
}

}  // namespace ngui
