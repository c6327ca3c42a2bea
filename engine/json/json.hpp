#pragma once
// Strict JSON: a parser into a DOM that keeps literal kinds, member order and duplicate keys;
// typed readers declared as field tables; a pretty writer with shortest float texts.
//
// Reading a type goes through Codec<T>. Built in: bool, every integer width (a JSON integer within
// the width only), float and double (any JSON number), std::string, std::vector<T>,
// std::array<T, N> (exact length), std::optional<T> (null is nullopt), std::map<std::string, T>
// and std::map<Int, T> (a repeated key keeps the later value; numeric keys are an optional "-"
// and decimal digits inside the quotes), glm vectors and quaternions (arrays of numbers, a
// quaternion as [x, y, z, w]) and Value itself.
//
// A record:
//   template <> struct quill::json::Codec<settings::Settings> : quill::json::RecordCodec<settings::Settings> {
//       static constexpr std::string_view name = "Settings";      // errors say "struct Settings"
//       static constexpr auto fields = std::make_tuple(
//           field("music", &settings::Settings::music),            // absent: keeps the default
//           required("name", &Foo::name),                          // absent: "missing field `name`"
//           optional("slot", &Foo::slot),                          // std::optional: absent is nullopt
//           nullable("tint", &Foo::tint),                          // null counts as absent
//           integer_flag("melee", &Foo::melee));                   // bool from an integer, on when not 0
//       // static constexpr bool object_only = true;               // refuse the array form
//   };
// It reads from an object by key (unknown keys skipped, a key twice: "duplicate field `x`") or
// from an array of its field values in declaration order: trailing defaulted and nullable fields
// may be left off, required and optional ones may not, extra values refuse. Written as an object,
// keys in declaration order.
//
// An enum written as text:
//   template <> struct quill::json::Codec<settings::AntiAliasing> : quill::json::EnumCodec<settings::AntiAliasing> {
//       static constexpr std::array names{std::pair{settings::AntiAliasing::Off, "Off"}, ...};
//   };
// It also takes a one-key object whose value is null ({"Fxaa": null}).
//
// An enum that a file stores as a code (an integer or a text), named once at read time:
//   template <> struct quill::json::Codec<map::LightType> : quill::json::CodeCodec<map::LightType, std::uint32_t> {
//       static constexpr std::array codes{std::pair{map::LightType::Spot, 0u}, ...};
//       static constexpr map::LightType other = map::LightType::Other;
//   };
// The code is read as Code (same acceptance and errors); a code the table does not list gives
// `other`, so values a newer exporter writes keep the file valid. A variant without a code is
// written as null.
//
// Odd formats: specialise Codec<T> with `static core::Result<T> read(const Value&)` and
// `static void write(Writer&, const T&)`, using the error helpers below.
//
// Every error text ends with " at line L column C" (1-based, columns in bytes) of the value it
// is about.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/fwd.hpp>

#include "engine/core/result.hpp"

namespace quill::json {

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

struct Member;

struct Value {
    Kind kind = Kind::Null;
    bool boolean = false;
    // Number: an integer literal (no fraction, no exponent) whose value `magnitude` holds exactly;
    // negative ones down to -2^63. Other numbers are in `number` only.
    bool is_integer = false;
    bool negative = false;
    std::uint32_t line = 1;    // where the value starts
    std::uint32_t column = 1;
    std::uint64_t magnitude = 0;
    double number = 0.0;       // every number, integers rounded to nearest
    std::string text;          // String
    std::vector<Value> items;  // Array
    std::vector<Member> members;  // Object, in file order, duplicates kept

    // The last member with that key, or nullptr.
    const Value* find(std::string_view key) const;
};

struct Member {
    std::string key;
    Value value;
};

// Strict: one JSON value with only space, tab, LF or CR around it; no byte-order mark; valid
// UTF-8; JSON escapes only (surrogate pairs combined, a lone surrogate refused); the exact
// number grammar; at most 127 arrays and objects nested in one another.
core::Result<Value> parse(std::string_view text);
// The file's error texts are the system's reason, without the path.
core::Result<Value> parse_file(const std::filesystem::path& path);

// ---- Writer ----------------------------------------------------------------------------------

// Pretty output: two-space indent, `"key": value`, one member or element per line, `[]` and `{}`
// when empty, no final newline. NaN and infinities are written as null.
class Writer {
public:
    void begin_object();
    void key(std::string_view name);
    void end_object();
    void begin_array();
    void end_array();

    void null();
    void value(bool flag);
    void value(float number);
    void value(double number);
    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    template <std::integral Int>
        requires(!std::same_as<Int, bool>)
    void value(Int number) {
        if constexpr (std::is_signed_v<Int>)
            signed_value(number);
        else
            unsigned_value(number);
    }

    std::string take() && { return std::move(out_); }

private:
    void signed_value(std::int64_t number);
    void unsigned_value(std::uint64_t number);
    void before_value();
    void open(char bracket);
    void close(char bracket);
    void newline_indent();

    std::string out_;
    std::vector<bool> has_items_;  // one per open container
    bool after_key_ = false;
};

// Shortest text that reads back to the same number ("80.0", "0.8", "1e-7", "1.5e20").
std::string format_number(float number);
std::string format_number(double number);

// The DOM as it stands, duplicates included.
void write_value(Writer& out, const Value& value);

// ---- Errors for codecs -----------------------------------------------------------------------

// "string \"abc\"", "integer `5`", "floating point `2.5`", "boolean `true`", "null", "sequence", "map".
std::string describe(const Value& value);
// message + " at line L column C" of the value.
core::Error error_at(const Value& where, std::string_view message);
// "invalid type: <describe>, expected <expected>"
core::Error invalid_type(const Value& value, std::string_view expected);
// "invalid value: <describe>, expected <expected>"
core::Error invalid_value(const Value& value, std::string_view expected);
// "invalid length <length>, expected <expected>"
core::Error invalid_length(const Value& where, std::size_t length, std::string_view expected);

// ---- Entry points ----------------------------------------------------------------------------

template <class T>
struct Codec;

template <class T>
core::Result<T> read(const Value& value) {
    return Codec<T>::read(value);
}

template <class T>
core::Result<T> read_text(std::string_view text) {
    auto dom = parse(text);
    if (!dom) return core::fail(dom.error());
    return Codec<T>::read(*dom);
}

template <class T>
core::Result<T> read_file(const std::filesystem::path& path) {
    auto dom = parse_file(path);
    if (!dom) return core::fail(dom.error());
    return Codec<T>::read(*dom);
}

template <class T>
void write_to(Writer& out, const T& value) {
    Codec<T>::write(out, value);
}

template <class T>
std::string write(const T& value) {
    Writer out;
    Codec<T>::write(out, value);
    return std::move(out).take();
}

// ---- Scalar codecs ---------------------------------------------------------------------------

namespace detail {
core::Result<std::uint64_t> read_unsigned(const Value& value, std::uint64_t max, std::string_view name);
core::Result<std::int64_t> read_signed(const Value& value, std::int64_t min, std::int64_t max, std::string_view name);
core::Result<double> read_number(const Value& value, std::string_view name);
// A numeric map key: an optional "-" and decimal digits within the range.
core::Result<std::uint64_t> unsigned_key(const Value& where, std::string_view key, std::uint64_t max, std::string_view name);
core::Result<std::int64_t> signed_key(const Value& where, std::string_view key, std::int64_t min, std::int64_t max, std::string_view name);
// The index of the variant named by a text or by a one-key object with a null value.
core::Result<std::size_t> read_variant(const Value& value, std::span<const std::string_view> names);

template <class Int>
constexpr std::string_view integer_name() {
    constexpr std::array<std::string_view, 4> signed_names{"i8", "i16", "i32", "i64"};
    constexpr std::array<std::string_view, 4> unsigned_names{"u8", "u16", "u32", "u64"};
    constexpr std::size_t index = sizeof(Int) == 1 ? 0 : sizeof(Int) == 2 ? 1 : sizeof(Int) == 4 ? 2 : 3;
    return std::is_signed_v<Int> ? signed_names[index] : unsigned_names[index];
}

template <class Int>
core::Result<Int> narrow(core::Result<std::int64_t> wide) {
    if (!wide) return core::fail(wide.error());
    return static_cast<Int>(*wide);
}
template <class Int>
core::Result<Int> narrow(core::Result<std::uint64_t> wide) {
    if (!wide) return core::fail(wide.error());
    return static_cast<Int>(*wide);
}

template <class Int>
core::Result<Int> read_integer(const Value& value) {
    using limits = std::numeric_limits<Int>;
    if constexpr (std::is_signed_v<Int>)
        return narrow<Int>(read_signed(value, limits::min(), limits::max(), integer_name<Int>()));
    else
        return narrow<Int>(read_unsigned(value, limits::max(), integer_name<Int>()));
}

template <class Int>
core::Result<Int> read_integer_key(const Value& where, std::string_view key) {
    using limits = std::numeric_limits<Int>;
    if constexpr (std::is_signed_v<Int>)
        return narrow<Int>(signed_key(where, key, limits::min(), limits::max(), integer_name<Int>()));
    else
        return narrow<Int>(unsigned_key(where, key, limits::max(), integer_name<Int>()));
}
}  // namespace detail

template <>
struct Codec<bool> {
    static core::Result<bool> read(const Value& value);
    static void write(Writer& out, bool flag) { out.value(flag); }
};

template <class Int>
    requires(std::integral<Int> && !std::same_as<Int, bool>)
struct Codec<Int> {
    static core::Result<Int> read(const Value& value) { return detail::read_integer<Int>(value); }
    static void write(Writer& out, Int number) { out.value(number); }
};

template <>
struct Codec<float> {
    static core::Result<float> read(const Value& value);
    static void write(Writer& out, float number) { out.value(number); }
};

template <>
struct Codec<double> {
    static core::Result<double> read(const Value& value);
    static void write(Writer& out, double number) { out.value(number); }
};

template <>
struct Codec<std::string> {
    static core::Result<std::string> read(const Value& value);
    static void write(Writer& out, const std::string& text) { out.value(std::string_view(text)); }
};

template <>
struct Codec<Value> {
    static core::Result<Value> read(const Value& value) { return value; }
    static void write(Writer& out, const Value& value) { write_value(out, value); }
};

// ---- Container codecs ------------------------------------------------------------------------

template <class T>
struct Codec<std::optional<T>> {
    static core::Result<std::optional<T>> read(const Value& value) {
        if (value.kind == Kind::Null) return std::optional<T>{};
        auto inner = Codec<T>::read(value);
        if (!inner) return core::fail(inner.error());
        return std::optional<T>{std::move(inner).value()};
    }
    static void write(Writer& out, const std::optional<T>& value) {
        if (value)
            Codec<T>::write(out, *value);
        else
            out.null();
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static core::Result<std::vector<T>> read(const Value& value) {
        if (value.kind != Kind::Array) return invalid_type(value, "a sequence");
        std::vector<T> out;
        out.reserve(value.items.size());
        for (const Value& item : value.items) {
            auto element = Codec<T>::read(item);
            if (!element) return core::fail(element.error());
            out.push_back(std::move(element).value());
        }
        return out;
    }
    static void write(Writer& out, const std::vector<T>& values) {
        out.begin_array();
        for (const T& element : values) Codec<T>::write(out, element);
        out.end_array();
    }
};

namespace detail {
std::string array_of_length(std::size_t length);

template <class T, std::size_t N>
core::Result<void> read_elements(const Value& value, std::string_view expected, T* out) {
    if (value.kind != Kind::Array) return invalid_type(value, expected);
    if (value.items.size() != N) return invalid_length(value, value.items.size(), expected);
    for (std::size_t i = 0; i < N; ++i) {
        auto element = Codec<T>::read(value.items[i]);
        if (!element) return core::fail(element.error());
        out[i] = std::move(element).value();
    }
    return {};
}
}  // namespace detail

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
    static core::Result<std::array<T, N>> read(const Value& value) {
        std::array<T, N> out{};
        auto done = detail::read_elements<T, N>(value, detail::array_of_length(N), out.data());
        if (!done) return core::fail(done.error());
        return out;
    }
    static void write(Writer& out, const std::array<T, N>& values) {
        out.begin_array();
        for (const T& element : values) Codec<T>::write(out, element);
        out.end_array();
    }
};

template <class T>
struct Codec<std::map<std::string, T>> {
    static core::Result<std::map<std::string, T>> read(const Value& value) {
        if (value.kind != Kind::Object) return invalid_type(value, "a map");
        std::map<std::string, T> out;
        for (const Member& member : value.members) {
            auto element = Codec<T>::read(member.value);
            if (!element) return core::fail(element.error());
            out.insert_or_assign(member.key, std::move(element).value());
        }
        return out;
    }
    static void write(Writer& out, const std::map<std::string, T>& values) {
        out.begin_object();
        for (const auto& [name, element] : values) {
            out.key(name);
            Codec<T>::write(out, element);
        }
        out.end_object();
    }
};

template <class Int, class T>
    requires(std::integral<Int> && !std::same_as<Int, bool>)
struct Codec<std::map<Int, T>> {
    static core::Result<std::map<Int, T>> read(const Value& value) {
        if (value.kind != Kind::Object) return invalid_type(value, "a map");
        std::map<Int, T> out;
        for (const Member& member : value.members) {
            auto number = detail::read_integer_key<Int>(member.value, member.key);
            if (!number) return core::fail(number.error());
            auto element = Codec<T>::read(member.value);
            if (!element) return core::fail(element.error());
            out.insert_or_assign(*number, std::move(element).value());
        }
        return out;
    }
    static void write(Writer& out, const std::map<Int, T>& values) {
        out.begin_object();
        for (const auto& [number, element] : values) {
            out.key(std::to_string(number));
            Codec<T>::write(out, element);
        }
        out.end_object();
    }
};

// glm vectors and quaternions as arrays of numbers; the full glm types come from the caller.
template <glm::length_t L, class T, glm::qualifier Q>
struct Codec<glm::vec<L, T, Q>> {
    static core::Result<glm::vec<L, T, Q>> read(const Value& value) {
        std::array<T, L> parts{};
        auto done = detail::read_elements<T, L>(value, detail::array_of_length(L), parts.data());
        if (!done) return core::fail(done.error());
        glm::vec<L, T, Q> out{};
        for (glm::length_t i = 0; i < L; ++i) out[i] = parts[static_cast<std::size_t>(i)];
        return out;
    }
    static void write(Writer& out, const glm::vec<L, T, Q>& vector) {
        out.begin_array();
        for (glm::length_t i = 0; i < L; ++i) Codec<T>::write(out, vector[i]);
        out.end_array();
    }
};

template <class T, glm::qualifier Q>
struct Codec<glm::qua<T, Q>> {
    static core::Result<glm::qua<T, Q>> read(const Value& value) {
        std::array<T, 4> xyzw{};
        auto done = detail::read_elements<T, 4>(value, detail::array_of_length(4), xyzw.data());
        if (!done) return core::fail(done.error());
        glm::qua<T, Q> out{};
        out.x = xyzw[0];
        out.y = xyzw[1];
        out.z = xyzw[2];
        out.w = xyzw[3];
        return out;
    }
    static void write(Writer& out, const glm::qua<T, Q>& rotation) {
        out.begin_array();
        for (T part : {rotation.x, rotation.y, rotation.z, rotation.w}) Codec<T>::write(out, part);
        out.end_array();
    }
};

// ---- Records ---------------------------------------------------------------------------------

enum class Presence : std::uint8_t {
    Defaulted,  // absent: keeps the struct's default (also at the end of the array form)
    Required,   // absent: "missing field `x`"
    Optional,   // std::optional member: absent in an object is nullopt; the array form must give it
    Nullable,   // null or absent: keeps the struct's default
};

// Format: how the member is read and written, the member type's own codec unless the field names
// another (integer_flag).
template <class Record, class Type, class Format = Codec<Type>>
struct Field {
    using format = Format;
    std::string_view key;
    Type Record::*member;
    Presence presence;
};

// A flag that a file writes as a signed 32-bit integer, on when not 0; written back as 1 or 0.
struct IntegerFlag {
    static core::Result<bool> read(const Value& value) {
        auto number = Codec<std::int32_t>::read(value);
        if (!number) return core::fail(number.error());
        return *number != 0;
    }
    static void write(Writer& out, bool on) { out.value(std::int32_t{on ? 1 : 0}); }
};

template <class Record, class Type>
constexpr Field<Record, Type> field(std::string_view key, Type Record::*member) {
    return {key, member, Presence::Defaulted};
}
template <class Record, class Type>
constexpr Field<Record, Type> required(std::string_view key, Type Record::*member) {
    return {key, member, Presence::Required};
}
template <class Record, class Type>
constexpr Field<Record, std::optional<Type>> optional(std::string_view key, std::optional<Type> Record::*member) {
    return {key, member, Presence::Optional};
}
template <class Record, class Type>
constexpr Field<Record, Type> nullable(std::string_view key, Type Record::*member) {
    return {key, member, Presence::Nullable};
}
// A defaulted bool member read as an IntegerFlag.
template <class Record>
constexpr Field<Record, bool, IntegerFlag> integer_flag(std::string_view key, bool Record::*member) {
    return {key, member, Presence::Defaulted};
}

namespace detail {
core::Error missing_field(const Value& record, std::string_view key);
core::Error duplicate_field(const Value& where, std::string_view key);
// "struct Name with N elements"
std::string record_with_elements(std::string_view name, std::size_t count);

// Calls visit(index, field) for each field until one returns true; true when one did.
template <class Fields, class Visit, std::size_t... I>
constexpr bool visit_fields(const Fields& fields, Visit&& visit, std::index_sequence<I...>) {
    return (visit(I, std::get<I>(fields)) || ...);
}
template <class Fields, class Visit>
constexpr bool visit_fields(const Fields& fields, Visit&& visit) {
    return visit_fields(fields, visit, std::make_index_sequence<std::tuple_size_v<Fields>>{});
}

template <class Record, class Type, class Format>
core::Result<void> read_field(const Field<Record, Type, Format>& field, const Value& value, Record& record) {
    if (field.presence == Presence::Nullable && value.kind == Kind::Null) return {};
    auto read = Format::read(value);
    if (!read) return core::fail(read.error());
    record.*field.member = std::move(read).value();
    return {};
}
}  // namespace detail

template <class T>
struct RecordCodec {
    static core::Result<T> read(const Value& value) {
        if (value.kind == Kind::Object) return read_object(value);
        if (value.kind == Kind::Array && takes_array()) return read_array(value);
        return invalid_type(value, expected());
    }

    static void write(Writer& out, const T& record) {
        out.begin_object();
        detail::visit_fields(Codec<T>::fields, [&](std::size_t, const auto& field) {
            out.key(field.key);
            std::remove_cvref_t<decltype(field)>::format::write(out, record.*field.member);
            return false;
        });
        out.end_object();
    }

private:
    static constexpr std::size_t field_count() {
        return std::tuple_size_v<std::remove_cvref_t<decltype(Codec<T>::fields)>>;
    }

    static constexpr bool takes_array() {
        if constexpr (requires { Codec<T>::object_only; })
            return !Codec<T>::object_only;
        else
            return true;
    }
    static std::string expected() { return "struct " + std::string(Codec<T>::name); }

    static core::Result<T> read_object(const Value& value) {
        T record{};
        std::array<bool, field_count()> seen{};
        for (const Member& member : value.members) {
            core::Result<void> outcome;
            detail::visit_fields(Codec<T>::fields, [&](std::size_t index, const auto& field) {
                if (field.key != member.key) return false;
                if (seen[index])
                    outcome = detail::duplicate_field(member.value, field.key);
                else
                    outcome = detail::read_field(field, member.value, record);
                seen[index] = true;
                return true;
            });
            if (!outcome) return core::fail(outcome.error());
        }
        core::Result<void> missing;
        detail::visit_fields(Codec<T>::fields, [&](std::size_t index, const auto& field) {
            if (seen[index] || field.presence != Presence::Required) return false;
            missing = detail::missing_field(value, field.key);
            return true;
        });
        if (!missing) return core::fail(missing.error());
        return record;
    }

    static core::Result<T> read_array(const Value& value) {
        constexpr std::size_t count = field_count();
        const std::size_t given = value.items.size();
        if (given > count) return invalid_length(value, given, "fewer elements in array");
        T record{};
        core::Result<void> outcome;
        detail::visit_fields(Codec<T>::fields, [&](std::size_t index, const auto& field) {
            if (index < given) {
                outcome = detail::read_field(field, value.items[index], record);
                return !outcome.ok();
            }
            if (field.presence != Presence::Required && field.presence != Presence::Optional) return false;
            outcome = invalid_length(value, given, detail::record_with_elements(Codec<T>::name, count));
            return true;
        });
        if (!outcome) return core::fail(outcome.error());
        return record;
    }
};

// ---- Enums -----------------------------------------------------------------------------------

template <class E>
struct EnumCodec {
    static core::Result<E> read(const Value& value) {
        static constexpr auto texts = [] {
            constexpr auto& names = Codec<E>::names;
            std::array<std::string_view, std::size(names)> out{};
            for (std::size_t i = 0; i < out.size(); ++i) out[i] = names[i].second;
            return out;
        }();
        auto index = detail::read_variant(value, texts);
        if (!index) return core::fail(index.error());
        return Codec<E>::names[*index].first;
    }

    static void write(Writer& out, E variant) {
        for (const auto& [candidate, text] : Codec<E>::names)
            if (candidate == variant) return out.value(std::string_view(text));
        out.null();  // a value outside the table has no text
    }
};

// ---- Coded enums -----------------------------------------------------------------------------

template <class E, class Code>
struct CodeCodec {
    static core::Result<E> read(const Value& value) {
        auto code = Codec<Code>::read(value);
        if (!code) return core::fail(code.error());
        for (const auto& [variant, candidate] : Codec<E>::codes)
            if (candidate == *code) return variant;
        return Codec<E>::other;
    }

    static void write(Writer& out, E variant) {
        for (const auto& [candidate, code] : Codec<E>::codes)
            if (candidate == variant) return write_to(out, Code(code));
        out.null();
    }
};

}  // namespace quill::json
