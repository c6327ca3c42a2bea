// The pretty writer and the DOM's own serialisation.
#include <charconv>
#include <string>

#include "engine/core/text.hpp"
#include "engine/json/json.hpp"

namespace quill::json {
namespace {

// Builds indented JSON text in out_, either from direct Writer calls or from a Value tree that
// write_value walks recursively. Keys and values first go through before_value, which places the
// comma, line break and indentation, so each typed writer adds just its own token. has_items_
// keeps one flag per open container, and its size is the nesting depth. after_key_ tells the next
// value to stay on its key's line. Begin and end calls must pair up, because closing reads and
// pops the innermost flag.
bool is_ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool needs_escape(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\'; }

void append_escaped(std::string& out, std::string_view text) {
    constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!needs_escape(c)) continue;
        // Copies the unescaped stretch before this character in one go. For a"b the quote is at 1,
        // so "a" is appended, run becomes 2 and "b" waits for the final append.
        out.append(text, run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default: {
                const auto byte = static_cast<unsigned char>(c);
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0x0F];
            }
        }
    }
    // When the text ends in an escaped character, run equals its size and this appends nothing.
    out.append(text, run);
    out += '"';
}

// Text that is not valid UTF-8 would make output that no strict reader takes back: such bytes
// become U+FFFD.
void append_string(std::string& out, std::string_view text) {
    // ASCII is valid UTF-8 by definition, so the full validation runs only for text with a high
    // byte.
    if (is_ascii(text) || core::is_valid_utf8(text)) return append_escaped(out, text);
    append_escaped(out, core::decode_utf8_lossy(text));
}

template <class Int>
void append_integer(std::string& out, Int number) {
    // The longest 64-bit integers take 20 characters, sign included, so to_chars has room and its
    // error code needs no check.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

}  // namespace

void Writer::newline_indent() {
    out_ += '\n';
    out_.append(2 * has_items_.size(), ' ');
}

void Writer::before_value() {
    // key() has already written the comma and indentation for this pair, so its value adds
    // neither.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    // A value outside any container gets no separator or line break.
    if (has_items_.empty()) return;
    if (has_items_.back()) out_ += ',';
    has_items_.back() = true;
    newline_indent();
}

void Writer::open(char bracket) {
    before_value();
    out_ += bracket;
    has_items_.push_back(false);
}

void Writer::close(char bracket) {
    const bool had_items = has_items_.back();
    // Popped before the line break so that the bracket lines up with the line that opened the
    // container. An empty container skips the break and prints as [] or {}.
    has_items_.pop_back();
    if (had_items) newline_indent();
    out_ += bracket;
}

void Writer::begin_object() { open('{'); }
void Writer::end_object() { close('}'); }
void Writer::begin_array() { open('['); }
void Writer::end_array() { close(']'); }

void Writer::key(std::string_view name) {
    before_value();
    append_string(out_, name);
    out_ += ": ";
    after_key_ = true;
}

void Writer::null() {
    before_value();
    out_ += "null";
}

void Writer::value(bool flag) {
    before_value();
    out_ += flag ? "true" : "false";
}

void Writer::value(float number) {
    before_value();
    out_ += format_number(number);
}

void Writer::value(double number) {
    before_value();
    out_ += format_number(number);
}

void Writer::value(std::string_view text) {
    before_value();
    append_string(out_, text);
}

void Writer::signed_value(std::int64_t number) {
    before_value();
    append_integer(out_, number);
}

void Writer::unsigned_value(std::uint64_t number) {
    before_value();
    append_integer(out_, number);
}

void write_value(Writer& out, const Value& value) {
    switch (value.kind) {
        case Kind::Null: return out.null();
        case Kind::Bool: return out.value(value.boolean);
        case Kind::String: return out.value(std::string_view(value.text));
        case Kind::Number:
            if (!value.is_integer) return out.value(value.number);
            if (!value.negative) return out.value(value.magnitude);
            // Negating as unsigned avoids signed overflow: a magnitude of 5 wraps to 2^64 - 5,
            // which the cast turns into -5, and 2^63 becomes the smallest int64.
            return out.value(static_cast<std::int64_t>(0 - value.magnitude));
        case Kind::Array:
            out.begin_array();
            for (const Value& item : value.items) write_value(out, item);
            return out.end_array();
        case Kind::Object:
            out.begin_object();
            for (const Member& member : value.members) {
                out.key(member.key);
                write_value(out, member.value);
            }
            return out.end_object();
    }
}

}  // namespace quill::json
