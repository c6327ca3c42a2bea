// The strict parser: one pass over the bytes, recursive descent with a nesting limit.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/files.hpp"
#include "engine/core/utf8.hpp"
#include "engine/json/json.hpp"

namespace quill::json {
namespace {

// Deepest nesting accepted, counted over arrays and objects together. 127 open brackets pass and
// the 128th fails. The limit bounds the recursion through value(), array() and object(), and so
// the call stack that a hostile run of "[" could use.
constexpr int max_depth = 127;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns 0 to 15, or -1 for a byte that is no hex digit; hex4() relies on the negative value to
// refuse it.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the well-formed UTF-8 sequence at `at`, or 0 (overlong forms, surrogates and code
// points past U+10FFFF are not well-formed).
std::size_t utf8_sequence(const unsigned char* at, const unsigned char* end) {
    const unsigned char lead = at[0];
    const auto left = static_cast<std::size_t>(end - at);
    // The bounds test comes first, so a sequence cut off by the end of the text counts as
    // malformed and is never read past.
    const auto continuation = [&](std::size_t i) { return i < left && (at[i] & 0xC0) == 0x80; };
    // C0 and C1 could only start overlong forms of ASCII, so the two-byte leads begin at C2. A
    // stray continuation byte, 80 to BF, matches no branch and falls through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 2) return 0;
        const unsigned char second = at[1];
        // E0 9F BF would spell U+07FF, which fits in two bytes; ED A0 80 would spell the surrogate
        // U+D800. A second byte below 0x80 passes these two tests but is refused by
        // continuation(1).
        if (lead == 0xE0 && second < 0xA0) return 0;
        if (lead == 0xED && second > 0x9F) return 0;
        return continuation(1) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 2) return 0;
        const unsigned char second = at[1];
        // The same idea for four bytes: F0 8F BF BF would be an overlong U+FFFF, and F4 90 80 80
        // would be U+110000.
        if (lead == 0xF0 && second < 0x90) return 0;
        if (lead == 0xF4 && second > 0x8F) return 0;
        return continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

// A cursor, p_, moves through the text while value() picks a reader by the first byte and the
// container readers call back into value(). Readers return false after fail() has stored the
// message in error_, and callers pass that false straight up until document() turns it into a
// Result. An instance parses one text, which must stay alive meanwhile; the strings in the tree
// are copies.
class Parser {
public:
    explicit Parser(std::string_view text)
        : p_(text.data()), end_(text.data() + text.size()), line_start_(text.data()) {}

    core::Result<Value> document() {
        Value root;
        skip_space();
        if (p_ == end_) return fail_here("EOF while parsing a value");
        // The message is already in error_ here, so calling fail_here() would replace the precise
        // inner error with a general one.
        if (!value(root)) return core::fail(std::move(error_));
        skip_space();
        if (p_ != end_) return fail_here("trailing characters");
        return root;
    }

private:
    core::Error fail_here(std::string_view message) {
        fail(message);
        return core::fail(std::move(error_));
    }

    // Errors point at the current byte, or at the last byte when the text ran out.
    bool fail(std::string_view message) {
        // Columns are 1-based and count bytes, not characters. For the text "[1" the list fails at
        // the end with offset 2, reported as column 2, the last byte. Since the position is taken
        // from p_, callers must place p_ before calling.
        const auto offset = static_cast<std::size_t>(p_ - line_start_);
        const std::size_t column = p_ == end_ ? offset : offset + 1;
        error_ = std::string(message) + " at line " + std::to_string(line_) + " column " + std::to_string(column);
        return false;
    }

    void skip_space() {
        while (p_ != end_) {
            const char c = *p_;
            if (c == ' ' || c == '\t' || c == '\r') {
                ++p_;
            } else if (c == '\n') {
                // Line state changes here and nowhere else. That suffices because a raw newline
                // inside a string is refused as a control character, and no other token can
                // contain one. A lone "\r" does not start a new line.
                ++p_;
                ++line_;
                line_start_ = p_;
            } else {
                return;
            }
        }
    }

    // Must run before the token is consumed, so that later type errors can point at the value's
    // first byte.
    void mark(Value& out) const {
        out.line = line_;
        out.column = static_cast<std::uint32_t>(p_ - line_start_ + 1);
    }

    // Needs p_ != end_, since the first byte is read unchecked; document(), array() and object()
    // each test for the end first.
    bool value(Value& out) {
        mark(out);
        switch (*p_) {
            case '{': return object(out);
            case '[': return array(out);
            case '"':
                out.kind = Kind::String;
                ++p_;
                return string(out.text);
            case 't': return literal(out, "true", Kind::Bool, true);
            case 'f': return literal(out, "false", Kind::Bool, false);
            case 'n': return literal(out, "null", Kind::Null, false);
            default:
                if (*p_ == '-' || is_digit(*p_)) return number(out);
                return fail("expected value");
        }
    }

    bool literal(Value& out, std::string_view word, Kind kind, bool flag) {
        const auto left = static_cast<std::size_t>(end_ - p_);
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (i == left) {
                // Every byte so far matched but the text ran out, as in "tru". Moving to the end
                // makes fail() report the last byte.
                p_ = end_;
                return fail("EOF while parsing a value");
            }
            if (p_[i] != word[i]) {
                // Steps to the first byte that differs, so "trie" is reported at its "i". What
                // follows a complete word is left to the caller: "truex" fails there as trailing
                // characters or a missing comma.
                p_ += i;
                return fail("expected ident");
            }
        }
        p_ += word.size();
        out.kind = kind;
        out.boolean = flag;
        return true;
    }

    // Counts the level before stepping over the bracket, so a depth error points at the bracket
    // itself. Each success is paired with one leave(); failures skip it, as they end the whole
    // parse.
    bool enter() {
        if (++depth_ > max_depth) return fail("recursion limit exceeded");
        ++p_;
        skip_space();
        return true;
    }

    bool array(Value& out) {
        out.kind = Kind::Array;
        if (!enter()) return false;
        if (p_ == end_) return fail("EOF while parsing a list");
        if (*p_ == ']') return leave();
        while (true) {
            // The item is built in place. The reference stays good during the recursion because
            // nested calls add to the item's own children, not to this list.
            Value& item = out.items.emplace_back();
            if (!value(item)) return false;
            skip_space();
            if (p_ == end_) return fail("EOF while parsing a list");
            if (*p_ == ']') return leave();
            if (*p_ != ',') return fail("expected `,` or `]`");
            ++p_;
            skip_space();
            if (p_ == end_) return fail("EOF while parsing a value");
            // value() would refuse "]" anyway; testing here gives "[1,]" a clearer message.
            if (*p_ == ']') return fail("trailing comma");
        }
    }

    bool object(Value& out) {
        out.kind = Kind::Object;
        if (!enter()) return false;
        if (p_ == end_) return fail("EOF while parsing an object");
        if (*p_ == '}') return leave();
        while (true) {
            if (*p_ != '"') return fail("key must be a string");
            ++p_;
            // Keys are not compared with earlier ones, so {"a":1,"a":2} yields two members, in
            // text order.
            Member& member = out.members.emplace_back();
            if (!string(member.key)) return false;
            skip_space();
            if (p_ == end_) return fail("EOF while parsing an object");
            if (*p_ != ':') return fail("expected `:`");
            ++p_;
            skip_space();
            if (p_ == end_) return fail("EOF while parsing a value");
            if (!value(member.value)) return false;
            skip_space();
            if (p_ == end_) return fail("EOF while parsing an object");
            if (*p_ == '}') return leave();
            if (*p_ != ',') return fail("expected `,` or `}`");
            ++p_;
            skip_space();
            if (p_ == end_) return fail("EOF while parsing a value");
            if (*p_ == '}') return fail("trailing comma");
        }
    }

    bool leave() {
        --depth_;
        ++p_;
        return true;
    }

    // After the opening quote. Plain ASCII runs are copied whole.
    bool string(std::string& out) {
        // Start of the bytes not yet copied. Checked multi-byte sequences stay in the run too, so
        // text without escapes is appended in one go at the closing quote.
        const char* run = p_;
        while (true) {
            while (p_ != end_ && plain(*p_)) ++p_;
            if (p_ == end_) return fail("EOF while parsing a string");
            const char c = *p_;
            if (c == '"') {
                out.append(run, p_);
                ++p_;
                return true;
            }
            if (c == '\\') {
                // The pending run must be flushed before escape() appends its character, or the
                // order of the output would be wrong; the run then restarts after the escape.
                out.append(run, p_);
                if (!escape(out)) return false;
                run = p_;
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("control character (\\u0000-\\u001F) found while parsing a string");
            const std::size_t size = utf8_sequence(reinterpret_cast<const unsigned char*>(p_),
                                                   reinterpret_cast<const unsigned char*>(end_));
            if (size == 0) return fail("invalid unicode code point");
            p_ += size;
        }
    }

    static bool plain(char c) {
        const auto byte = static_cast<unsigned char>(c);
        // The cast in the line above matters: where char is signed, bytes from 0x80 up would
        // compare as negative.
        return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
    }

    // At the backslash.
    bool escape(std::string& out) {
        ++p_;
        if (p_ == end_) return fail("EOF while parsing a string");
        const char c = *p_++;
        switch (c) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': return unicode_escape(out);
            default:
                // Steps back so the error names the character after the backslash.
                --p_;
                return fail("invalid escape");
        }
    }

    // After "\u".
    bool unicode_escape(std::string& out) {
        char32_t code = 0;
        if (!hex4(code)) return false;
        // A low surrogate is valid only as the second half of a pair, which is consumed below, so
        // meeting one first is an error.
        if (code >= 0xDC00 && code <= 0xDFFF) return fail("lone trailing surrogate in hex escape");
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (p_ == end_) return fail("EOF while parsing a string");
            if (*p_ != '\\') return fail("lone leading surrogate in hex escape");
            ++p_;
            if (p_ == end_) return fail("EOF while parsing a string");
            if (*p_ != 'u') return fail("lone leading surrogate in hex escape");
            ++p_;
            char32_t low = 0;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        quill::core::utf8::append(out, code);
        return true;
    }

    // Adds digits onto what code already holds, so callers pass zero. Exactly four digits are
    // taken; a fifth is ordinary text.
    bool hex4(char32_t& code) {
        for (int i = 0; i < 4; ++i) {
            if (p_ == end_) return fail("EOF while parsing a string");
            const int digit = hex_digit(*p_);
            if (digit < 0) return fail("invalid escape");
            code = code * 16 + static_cast<char32_t>(digit);
            ++p_;
        }
        return true;
    }

    bool digits_follow(std::string_view missing) {
        if (p_ == end_) return fail("EOF while parsing a value");
        if (!is_digit(*p_)) return fail(missing);
        return true;
    }

    bool number(Value& out) {
        out.kind = Kind::Number;
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (!digits_follow("invalid number")) return false;
        std::uint64_t magnitude = 0;
        bool overflow = false;
        if (*p_ == '0') {
            ++p_;
            // A leading zero must stand alone: "0", "0.5" and "0e1" pass, "01" fails at the 1.
            if (p_ != end_ && is_digit(*p_)) return fail("invalid number");
        } else {
            while (p_ != end_ && is_digit(*p_)) {
                const auto digit = static_cast<std::uint64_t>(*p_ - '0');
                // The flag is sticky. After a wrap the magnitude is meaningless, but the loop goes
                // on to find the end of the digits.
                overflow |= __builtin_mul_overflow(magnitude, 10u, &magnitude);
                overflow |= __builtin_add_overflow(magnitude, digit, &magnitude);
                ++p_;
            }
        }
        bool integer = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (!digits_follow("invalid number")) return false;
            while (p_ != end_ && is_digit(*p_)) ++p_;
            // Form decides, not value: "1.0" and "1e2" are not integers, though they are whole.
            integer = false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digits_follow("invalid number")) return false;
            while (p_ != end_ && is_digit(*p_)) ++p_;
            integer = false;
        }
        out.negative = negative;
        constexpr std::uint64_t most_negative = std::uint64_t{1} << 63;
        // Exact integers run from -2^63 to 2^64 - 1. -9223372036854775809 and 18446744073709551616
        // fall outside and are kept as doubles instead.
        if (integer && !overflow && (!negative || magnitude <= most_negative)) {
            out.is_integer = true;
            out.magnitude = magnitude;
            const auto approximate = static_cast<double>(magnitude);
            // Negating the double keeps the sign of "-0", which the magnitude alone would lose.
            out.number = negative ? -approximate : approximate;
            return true;
        }
        return floating(out, start);
    }

    bool floating(Value& out, const char* start) {
        // from_chars leaves the output untouched when the value is out of range, so the result is
        // used only on success.
        const auto [end, error] = std::from_chars(start, p_, out.number);
        if (error == std::errc{} && end == p_) return true;
        // Out of range: an underflow rounds toward zero, an overflow refuses.
        const std::string copy(start, p_);
        // strtod needs a terminated string, hence the copy. It tells the two cases apart: 1e-400
        // comes back as zero or close to it, 1e400 as infinity.
        out.number = std::strtod(copy.c_str(), nullptr);
        if (std::isinf(out.number)) {
            // Points the error at the first byte of the number instead of past it.
            p_ = start;
            return fail("number out of range");
        }
        return true;
    }

    const char* p_;
    const char* end_;
    // First byte of the current line; columns are measured from it.
    const char* line_start_;
    std::uint32_t line_ = 1;
    int depth_ = 0;
    std::string error_;
};

}  // namespace

core::Result<Value> parse(std::string_view text) { return Parser(text).document(); }

// A read error is passed on unchanged. The bytes can go when this returns, because the tree owns
// its strings.
core::Result<Value> parse_file(const std::filesystem::path& path) {
    auto bytes = core::read_file(path);
    if (!bytes) return core::fail(bytes.error());
    return parse(*bytes);
}

}  // namespace quill::json
