// Error texts of the typed readers and the DOM lookup.
#include <string>

#include "engine/json/json.hpp"

namespace quill::json {
namespace {

// A text as it appears inside an error message: quoted, with quotes and controls escaped.
std::string quoted_text(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\u{" + std::to_string(static_cast<int>(c)) + "}";
        } else {
            // Bytes from 0x80 up arrive here unchanged, because the control test above compares
            // them as unsigned. UTF-8 sequences therefore stay whole.
            out += c;
        }
    }
    return out + "\"";
}

// Sign and magnitude are stored apart, so the full unsigned range and -2^63 print exactly. A
// negative zero prints as "0".
std::string integer_text(const Value& value) {
    const std::string digits = std::to_string(value.magnitude);
    return value.negative && value.magnitude != 0 ? "-" + digits : digits;
}

}  // namespace

const Value* Value::find(std::string_view key) const {
    // Walking backwards makes the last duplicate win: {"a": 1, "a": 2} finds 2. The pointer refers
    // into this value's members.
    for (auto member = members.rbegin(); member != members.rend(); ++member)
        if (member->key == key) return &member->value;
    return nullptr;
}

std::string describe(const Value& value) {
    switch (value.kind) {
        case Kind::Null: return "null";
        case Kind::Bool: return value.boolean ? "boolean `true`" : "boolean `false`";
        case Kind::Number:
            // Uses the exact magnitude, since `number` is a double and rounds large integers such
            // as 2^53 + 1.
            if (value.is_integer) return "integer `" + integer_text(value) + "`";
            return "floating point `" + format_number(value.number) + "`";
        case Kind::String: return "string " + quoted_text(value.text);
        case Kind::Array: return "sequence";
        case Kind::Object: return "map";
    }
    return "value";
}

// The other error builders here go through this function, which keeps the position suffix uniform.
core::Error error_at(const Value& where, std::string_view message) {
    return core::fail(std::string(message) + " at line " + std::to_string(where.line) + " column " +
                      std::to_string(where.column));
}

core::Error invalid_type(const Value& value, std::string_view expected) {
    return error_at(value, "invalid type: " + describe(value) + ", expected " + std::string(expected));
}

core::Error invalid_value(const Value& value, std::string_view expected) {
    return error_at(value, "invalid value: " + describe(value) + ", expected " + std::string(expected));
}

// The caller passes the length, as `where` supplies only the position.
core::Error invalid_length(const Value& where, std::size_t length, std::string_view expected) {
    return error_at(where, "invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

namespace detail {

// An absent field has no position of its own, so the record's start is reported.
core::Error missing_field(const Value& record, std::string_view key) {
    return error_at(record, "missing field `" + std::string(key) + "`");
}

core::Error duplicate_field(const Value& where, std::string_view key) {
    return error_at(where, "duplicate field `" + std::string(key) + "`");
}

// Names the full field count when an array form is too short, as in "struct Settings with 3
// elements".
std::string record_with_elements(std::string_view name, std::size_t count) {
    return "struct " + std::string(name) + " with " + std::to_string(count) + (count == 1 ? " element" : " elements");
}

// Serves as the expected text for both a wrong type and a wrong length.
std::string array_of_length(std::size_t length) { return "an array of length " + std::to_string(length); }

}  // namespace detail
}  // namespace quill::json
