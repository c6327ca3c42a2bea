/*
 * Plain structs and enums, each followed further down by the Codec specialisation that ties it to
 * JSON. Enums go through a table of names or codes, structs through a tuple that pairs a key with
 * a member pointer. A Look holds an Inner and a Smoothing, so handling one Look also needs their
 * codecs. The specialisations have to be visible before first use, so they share the header with
 * the types.
 */
#pragma once
// Small records shaped like the game's files, for the reader and writer tests.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/json.hpp"

namespace sample {

enum class Smoothing { Off, Msaa, Fxaa, Smaa };

// Coded enums: a lamp kind stored as a number, a blend stored as a text.
enum class LampKind { Spot, Point, Other };
enum class Blend { Add, Multiply, Other };

struct Inner {
    std::int32_t id = 7;
    std::string label;
    // Look's defaulted comparison relies on this one for its inner member.
    bool operator==(const Inner&) const = default;
};

// Every field has a default, like settings.json.
struct Look {
    float music = 0.8f;
    float fov = 80.0f;
    float sensitivity = 0.5f;
    // Small enough for exponent form: the writer gives 1e-7 here, while a float of 1e-6 is still
    // written out as 0.000001.
    float tiny = 1e-7f;
    std::uint32_t fps_limit = 0;
    Smoothing smoothing = Smoothing::Smaa;
    Inner inner;
    std::vector<std::int32_t> list;
    // A std::map iterates in key order, so the order of insertion does not show.
    std::map<std::string, double> extra;
    bool operator==(const Look&) const = default;
};

// One field of each presence.
struct Entry {
    std::string name;
    std::int32_t count = 3;
    // Empty is a state of its own here, apart from a stored 0.
    std::optional<std::int32_t> slot;
    float scale = 1.0f;
};

// A flag written as an integer, like the weapon sheet's.
struct Gun {
    bool melee = false;
    std::int32_t clip = 0;
};

struct Coins {
    // An unsigned 64-bit count reaches past 2^53, above which a double can no longer hold each
    // whole number.
    std::uint64_t coins = 0;
    std::uint64_t gems = 0;
};

}  // namespace sample

template <>
struct quill::json::Codec<sample::Smoothing> : quill::json::EnumCodec<sample::Smoothing> {
    // The texts are spelled out by hand, so a new enumerator needs a row here to have one.
    static constexpr std::array names{std::pair{sample::Smoothing::Off, "Off"}, std::pair{sample::Smoothing::Msaa, "Msaa"},
                                      std::pair{sample::Smoothing::Fxaa, "Fxaa"}, std::pair{sample::Smoothing::Smaa, "Smaa"}};
};

template <>
struct quill::json::Codec<sample::LampKind> : quill::json::CodeCodec<sample::LampKind, std::uint32_t> {
    // The codes differ from the enumerators' own values: Point is 1 in the enum but 2 in JSON, so
    // a cast cannot replace this table.
    static constexpr std::array codes{std::pair{sample::LampKind::Spot, 0u}, std::pair{sample::LampKind::Point, 2u}};
    // The variant without a code; the writer puts null for it.
    static constexpr sample::LampKind other = sample::LampKind::Other;
};

template <>
struct quill::json::Codec<sample::Blend> : quill::json::CodeCodec<sample::Blend, std::string> {
    static constexpr std::array codes{std::pair{sample::Blend::Add, "add"}, std::pair{sample::Blend::Multiply, "mul"}};
    static constexpr sample::Blend other = sample::Blend::Other;
};

template <>
struct quill::json::Codec<sample::Inner> : quill::json::RecordCodec<sample::Inner> {
    static constexpr std::string_view name = "Inner";
    static constexpr auto fields = std::make_tuple(field("id", &sample::Inner::id), field("label", &sample::Inner::label));
};

template <>
struct quill::json::Codec<sample::Look> : quill::json::RecordCodec<sample::Look> {
    static constexpr std::string_view name = "Look";
    // The order of this tuple is the order of the keys in the written text, which the writer test
    // compares in full.
    static constexpr auto fields = std::make_tuple(
        field("music", &sample::Look::music), field("fov", &sample::Look::fov),
        field("sensitivity", &sample::Look::sensitivity), field("tiny", &sample::Look::tiny),
        field("fps_limit", &sample::Look::fps_limit), field("smoothing", &sample::Look::smoothing),
        field("inner", &sample::Look::inner), field("list", &sample::Look::list), field("extra", &sample::Look::extra));
};

template <>
struct quill::json::Codec<sample::Entry> : quill::json::RecordCodec<sample::Entry> {
    static constexpr std::string_view name = "Entry";
    static constexpr auto fields =
        std::make_tuple(required("name", &sample::Entry::name), field("count", &sample::Entry::count),
                        optional("slot", &sample::Entry::slot), nullable("scale", &sample::Entry::scale));
};

template <>
struct quill::json::Codec<sample::Gun> : quill::json::RecordCodec<sample::Gun> {
    static constexpr std::string_view name = "Gun";
    // melee is a bool in memory but 1 or 0 in the text, not true or false.
    static constexpr auto fields =
        std::make_tuple(integer_flag("melee", &sample::Gun::melee), field("clip", &sample::Gun::clip));
};

template <>
struct quill::json::Codec<sample::Coins> : quill::json::RecordCodec<sample::Coins> {
    static constexpr std::string_view name = "Coins";
    static constexpr bool object_only = true;
    static constexpr auto fields =
        std::make_tuple(field("coins", &sample::Coins::coins), field("gems", &sample::Coins::gems));
};
