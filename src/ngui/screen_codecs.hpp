/*
 * Ties the keys of ui.json to the members of the node records, with small code tables for the
 * enums and hand-written readers for Pivot and AspectDef. NodeDef's table refers to the other
 * records, so reading a list of nodes reaches their codecs in turn. Records with wide floats pass
 * through FiniteRecord: an oversized number first arrives as an infinity, then keep_finite_fields
 * puts the member's default in its place. Node indices are not range-checked here;
 * parse_screen_nodes does that after the read, refusing a bad parent but merely clearing a
 * dangling anchor target, thumb or tween.
 */
#pragma once
// Field tables of the ui.json records. The screen reader and the tests read records through them.
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include <glm/glm.hpp>

#include "engine/json/json.hpp"
#include "ngui/ngui.hpp"
#include "shell/engine.hpp"

namespace ngui::codecs {

// Any JSON number as a 32-bit float, one beyond the float range as an infinity, so that the
// record can ignore it instead of refusing the whole screen.
struct WideFloat {
    // Anything but a JSON number is still an error. 1e39 comes back as infinity and -1e39 as minus
    // infinity, so a record using this must replace non-finite values itself, as FiniteRecord
    // does.
    static core::Result<float> read(const json::Value& value);
    static void write(json::Writer& out, float number) { out.value(number); }
};

// The key stays required: only the size of the number is forgiven, not its absence.
template <class Record>
constexpr json::Field<Record, float, WideFloat> wide_float(std::string_view key, float Record::*member) {
    return {key, member, json::Presence::Required};
}

// Keeps `fallback` where the file gave no finite number.
inline void keep_finite(float& number, float fallback) {
    // Catches NaN as well as both infinities; a finite number is left alone, whatever its sign or
    // size.
    if (!std::isfinite(number)) number = fallback;
}

// Reads with the record's field table, then drops the numbers the record cannot use.
template <class T>
struct FiniteRecord : json::RecordCodec<T> {
    // Hides the base's read, so a record gets the clean-up only if its codec derives from
    // FiniteRecord and supplies a static keep_finite_fields.
    static core::Result<T> read(const json::Value& value) {
        auto record = json::RecordCodec<T>::read(value);
        // Runs only on a record that was read; an error from the field table is returned
        // unchanged. The call goes through json::Codec<T>, the class deriving from this one, which
        // is how the base finds the record's own function.
        if (record) json::Codec<T>::keep_finite_fields(*record);
        return record;
    }
};

}  // namespace ngui::codecs

namespace quill::json {

template <>
struct Codec<ngui::Pivot> {
    // Splits the code into a column (code % 3) and a row (code / 3, at most 2), so 0 to 8 keep
    // their value and larger codes land in the bottom row: 11 gives column 2, row 2 and so pivot
    // 8. Writing that pivot gives 8, not 11.
    static core::Result<ngui::Pivot> read(const Value& value);
    static void write(Writer& out, ngui::Pivot pivot) { out.value(static_cast<std::uint64_t>(pivot)); }
};

// Written as [mode, ratio].
template <>
struct Codec<ngui::AspectDef> {
    // Needs an array of exactly two items. Mode 1 is HeightFromWidth, 2 is WidthFromHeight and any
    // other integer is Free, so an unknown mode is not kept when the record is written again. The
    // ratio uses the plain float codec, without the infinity handling of WideFloat.
    static core::Result<ngui::AspectDef> read(const Value& value);
    static void write(Writer& out, const ngui::AspectDef& aspect);
};

template <>
struct Codec<ngui::SpriteType> : CodeCodec<ngui::SpriteType, std::int32_t> {
    using enum ngui::SpriteType;
    static constexpr std::array codes{std::pair{Simple, 0}, std::pair{Sliced, 1}, std::pair{Tiled, 2},
                                      std::pair{Filled, 3}, std::pair{Advanced, 4}};
    // Stretched has no code in this table, unlike in TextureType, where it is code 0; the two
    // enums' codes are not interchangeable.
    static constexpr ngui::SpriteType other = Stretched;
};

template <>
struct Codec<ngui::Flip> : CodeCodec<ngui::Flip, std::int32_t> {
    using enum ngui::Flip;
    static constexpr std::array codes{std::pair{None, 0}, std::pair{Horizontal, 1}, std::pair{Vertical, 2},
                                      std::pair{Both, 3}};
    static constexpr ngui::Flip other = None;
};

template <>
struct Codec<ngui::FillDirection> : CodeCodec<ngui::FillDirection, std::int32_t> {
    using enum ngui::FillDirection;
    static constexpr std::array codes{std::pair{Horizontal, 0}, std::pair{Vertical, 1}};
    // Whole is no entry of the table either, so neither code 0 nor code 1 gives it.
    static constexpr ngui::FillDirection other = Whole;
};

template <>
struct Codec<ngui::TextureType> : CodeCodec<ngui::TextureType, std::int32_t> {
    using enum ngui::TextureType;
    static constexpr std::array codes{std::pair{Stretched, 0}, std::pair{Sliced, 1}, std::pair{Tiled, 2}};
    static constexpr ngui::TextureType other = Stretched;
};

template <>
struct Codec<ngui::Align> : CodeCodec<ngui::Align, std::int32_t> {
    using enum ngui::Align;
    static constexpr std::array codes{std::pair{ByPivot, 0}, std::pair{Left, 1}, std::pair{Centre, 2},
                                      std::pair{Right, 3}};
    static constexpr ngui::Align other = ByPivot;
};

template <>
struct Codec<ngui::Overflow> : CodeCodec<ngui::Overflow, std::int32_t> {
    using enum ngui::Overflow;
    static constexpr std::array codes{std::pair{Shrink, 0}, std::pair{None, 1}, std::pair{ResizeFreely, 2}};
    // None is code 1 here, while code 0 is Shrink; in Flip and Effect, None is code 0.
    static constexpr ngui::Overflow other = None;
};

template <>
struct Codec<ngui::Effect> : CodeCodec<ngui::Effect, std::int32_t> {
    using enum ngui::Effect;
    static constexpr std::array codes{std::pair{None, 0}, std::pair{Shadow, 1}, std::pair{Outline, 2},
                                      std::pair{Outline8, 3}};
    static constexpr ngui::Effect other = None;
};

template <>
struct Codec<ngui::AnchorDef> : RecordCodec<ngui::AnchorDef> {
    using R = ngui::AnchorDef;
    static constexpr std::string_view name = "AnchorDef";
    // The target is read as a bare node index. One at or past the node count is cleared after the
    // whole list is read, since only then is the count known.
    static constexpr auto fields =
        std::make_tuple(optional("target", &R::target), required("rel", &R::rel), required("abs", &R::abs));
};

template <>
struct Codec<ngui::WidgetDef> : ngui::codecs::FiniteRecord<ngui::WidgetDef> {
    using R = ngui::WidgetDef;
    static constexpr std::string_view name = "WidgetDef";
    static constexpr auto fields = std::make_tuple(
        ngui::codecs::wide_float("w", &R::w), ngui::codecs::wide_float("h", &R::h), required("depth", &R::depth),
        required("pivot", &R::pivot), required("color", &R::color), required("enabled", &R::enabled),
        field("anchors", &R::anchors), nullable("aspect", &R::aspect));
    // The fallbacks come from a default-made WidgetDef, so changing the struct's defaults changes
    // what an oversized width or height becomes. Each side is replaced on its own: with w at 1e39
    // and h at 40, only w falls back.
    static void keep_finite_fields(R& widget) {
        ngui::codecs::keep_finite(widget.w, R{}.w);
        ngui::codecs::keep_finite(widget.h, R{}.h);
    }
};

template <>
struct Codec<ngui::SpriteDef> : ngui::codecs::FiniteRecord<ngui::SpriteDef> {
    using R = ngui::SpriteDef;
    static constexpr std::string_view name = "SpriteDef";
    static constexpr auto fields = std::make_tuple(
        optional("atlas", &R::atlas), required("name", &R::name), required("type", &R::type),
        required("flip", &R::flip), required("fill_center", &R::fill_center),
        ngui::codecs::wide_float("fill_amount", &R::fill_amount), required("fill_dir", &R::fill_dir));
    // fill_amount is only made finite, not clamped: 1.5 stays 1.5.
    static void keep_finite_fields(R& sprite) { ngui::codecs::keep_finite(sprite.fill_amount, R{}.fill_amount); }
};

template <>
struct Codec<ngui::MaterialDef> : RecordCodec<ngui::MaterialDef> {
    using R = ngui::MaterialDef;
    static constexpr std::string_view name = "MaterialDef";
    static constexpr auto fields = std::make_tuple(optional("shader", &R::shader), field("floats", &R::floats));
};

template <>
struct Codec<ngui::TextureDef> : RecordCodec<ngui::TextureDef> {
    using R = ngui::TextureDef;
    static constexpr std::string_view name = "TextureDef";
    // png is optional, and a texture without one gets no image from load_screen_textures. The png
    // text is also the key under which the screen keeps the image.
    static constexpr auto fields =
        std::make_tuple(optional("png", &R::png), nullable("uv", &R::uv), nullable("material", &R::material),
                        field("flip", &R::flip), field("type", &R::type), nullable("border", &R::border));
};

template <>
struct Codec<ngui::LabelDef> : ngui::codecs::FiniteRecord<ngui::LabelDef> {
    using R = ngui::LabelDef;
    static constexpr std::string_view name = "LabelDef";
    static constexpr auto fields = std::make_tuple(
        required("text", &R::text), optional("font", &R::font), ngui::codecs::wide_float("size", &R::size),
        required("align", &R::align), required("overflow", &R::overflow), required("effect", &R::effect),
        required("effect_color", &R::effect_color), required("effect_dist", &R::effect_dist),
        required("spacing", &R::spacing), field("max_lines", &R::max_lines), field("key", &R::key),
        field("gradient", &R::gradient), field("gradient_top", &R::gradient_top),
        field("gradient_bottom", &R::gradient_bottom));
    // Only size is read as a wide float and needs this; the other fields go through their own
    // types' codecs.
    static void keep_finite_fields(R& label) { ngui::codecs::keep_finite(label.size, R{}.size); }
};

template <>
struct Codec<ngui::PanelDef> : RecordCodec<ngui::PanelDef> {
    using R = ngui::PanelDef;
    static constexpr std::string_view name = "PanelDef";
    static constexpr auto fields = std::make_tuple(required("alpha", &R::alpha), required("depth", &R::depth),
                                                   integer_flag("clipping", &R::clipping), field("clip", &R::clip));
};

template <>
struct Codec<ngui::ButtonDef> : RecordCodec<ngui::ButtonDef> {
    using R = ngui::ButtonDef;
    static constexpr std::string_view name = "ButtonDef";
    static constexpr auto fields =
        std::make_tuple(field("on_click", &R::on_click), field("backdrop", &R::backdrop), nullable("tween", &R::tween),
                        nullable("hover_color", &R::hover_color), nullable("pressed_color", &R::pressed_color));
};

template <>
struct Codec<ngui::MoverDef> : RecordCodec<ngui::MoverDef> {
    using R = ngui::MoverDef;
    static constexpr std::string_view name = "MoverDef";
    static constexpr auto fields =
        std::make_tuple(required("target", &R::target), required("up", &R::up), required("down", &R::down));
};

template <>
struct Codec<ngui::PressDef> : RecordCodec<ngui::PressDef> {
    using R = ngui::PressDef;
    static constexpr std::string_view name = "PressDef";
    static constexpr auto fields = std::make_tuple(field("move", &R::move), field("on_press", &R::on_press),
                                                   field("on_release", &R::on_release));
};

template <>
struct Codec<ngui::SliderDef> : ngui::codecs::FiniteRecord<ngui::SliderDef> {
    using R = ngui::SliderDef;
    static constexpr std::string_view name = "SliderDef";
    // The thumb is a node index that may point before or after the slider's own node; node_rows
    // relies on neither order.
    static constexpr auto fields =
        std::make_tuple(ngui::codecs::wide_float("value", &R::value), optional("thumb", &R::thumb));
    static void keep_finite_fields(R& slider) { ngui::codecs::keep_finite(slider.value, R{}.value); }
};

template <>
struct Codec<ngui::RootDef> : RecordCodec<ngui::RootDef> {
    using R = ngui::RootDef;
    static constexpr std::string_view name = "RootDef";
    // canvas_height takes this from the first node that has a root record and ignores later ones.
    static constexpr auto fields = std::make_tuple(required("manual_height", &R::manual_height));
};

template <>
struct Codec<ngui::NodeDef> : RecordCodec<ngui::NodeDef> {
    using R = ngui::NodeDef;
    static constexpr std::string_view name = "NodeDef";
    // Keep parent second. For a node written as an array, parent_value takes item 1 as the parent
    // when it reports where a tree error lies, so moving the field would make the error point at
    // another value.
    static constexpr auto fields = std::make_tuple(
        required("name", &R::name), optional("parent", &R::parent), required("active", &R::active),
        required("pos", &R::pos), required("scale", &R::scale), field("rot_z", &R::rot_z), optional("kind", &R::kind),
        optional("widget", &R::widget), optional("sprite", &R::sprite), optional("label", &R::label),
        optional("texture", &R::texture), optional("panel", &R::panel), nullable("collider", &R::collider),
        nullable("press", &R::press), optional("button", &R::button), optional("root", &R::root),
        optional("slider", &R::slider));
};

}  // namespace quill::json
