// Full Unicode case mapping. utf8proc knows only the one-to-one mappings, so the few characters
// whose unconditional mapping spans several characters ("ß" -> "SS") come from the table below.
#include <algorithm>
#include <array>
#include <string_view>

#include <utf8proc.h>

#include "engine/core/text.hpp"
#include "engine/core/utf8.hpp"

namespace quill::core {
namespace {

// One character and the UTF-8 text that replaces it when its mapping is longer than one character.
struct Expansion {
    char32_t code;
    std::string_view mapped;
};

constexpr Expansion lower_expansions[] = {
    {0x0130, "i\u0307"},
};

// Unicode's unconditional multi-character uppercase mappings, sorted by code point.
constexpr Expansion upper_expansions[] = {
    {0x00DF, "SS"}, {0x0149, "\u02BCN"}, {0x01F0, "J\u030C"}, {0x0390, "\u0399\u0308\u0301"},
    {0x03B0, "\u03A5\u0308\u0301"}, {0x0587, "\u0535\u0552"}, {0x1E96, "H\u0331"}, {0x1E97, "T\u0308"},
    {0x1E98, "W\u030A"}, {0x1E99, "Y\u030A"}, {0x1E9A, "A\u02BE"}, {0x1F50, "\u03A5\u0313"},
    {0x1F52, "\u03A5\u0313\u0300"}, {0x1F54, "\u03A5\u0313\u0301"}, {0x1F56, "\u03A5\u0313\u0342"}, {0x1F80, "\u1F08\u0399"},
    {0x1F81, "\u1F09\u0399"}, {0x1F82, "\u1F0A\u0399"}, {0x1F83, "\u1F0B\u0399"}, {0x1F84, "\u1F0C\u0399"},
    {0x1F85, "\u1F0D\u0399"}, {0x1F86, "\u1F0E\u0399"}, {0x1F87, "\u1F0F\u0399"}, {0x1F88, "\u1F08\u0399"},
    {0x1F89, "\u1F09\u0399"}, {0x1F8A, "\u1F0A\u0399"}, {0x1F8B, "\u1F0B\u0399"}, {0x1F8C, "\u1F0C\u0399"},
    {0x1F8D, "\u1F0D\u0399"}, {0x1F8E, "\u1F0E\u0399"}, {0x1F8F, "\u1F0F\u0399"}, {0x1F90, "\u1F28\u0399"},
    {0x1F91, "\u1F29\u0399"}, {0x1F92, "\u1F2A\u0399"}, {0x1F93, "\u1F2B\u0399"}, {0x1F94, "\u1F2C\u0399"},
    {0x1F95, "\u1F2D\u0399"}, {0x1F96, "\u1F2E\u0399"}, {0x1F97, "\u1F2F\u0399"}, {0x1F98, "\u1F28\u0399"},
    {0x1F99, "\u1F29\u0399"}, {0x1F9A, "\u1F2A\u0399"}, {0x1F9B, "\u1F2B\u0399"}, {0x1F9C, "\u1F2C\u0399"},
    {0x1F9D, "\u1F2D\u0399"}, {0x1F9E, "\u1F2E\u0399"}, {0x1F9F, "\u1F2F\u0399"}, {0x1FA0, "\u1F68\u0399"},
    {0x1FA1, "\u1F69\u0399"}, {0x1FA2, "\u1F6A\u0399"}, {0x1FA3, "\u1F6B\u0399"}, {0x1FA4, "\u1F6C\u0399"},
    {0x1FA5, "\u1F6D\u0399"}, {0x1FA6, "\u1F6E\u0399"}, {0x1FA7, "\u1F6F\u0399"}, {0x1FA8, "\u1F68\u0399"},
    {0x1FA9, "\u1F69\u0399"}, {0x1FAA, "\u1F6A\u0399"}, {0x1FAB, "\u1F6B\u0399"}, {0x1FAC, "\u1F6C\u0399"},
    {0x1FAD, "\u1F6D\u0399"}, {0x1FAE, "\u1F6E\u0399"}, {0x1FAF, "\u1F6F\u0399"}, {0x1FB2, "\u1FBA\u0399"},
    {0x1FB3, "\u0391\u0399"}, {0x1FB4, "\u0386\u0399"}, {0x1FB6, "\u0391\u0342"}, {0x1FB7, "\u0391\u0342\u0399"},
    {0x1FBC, "\u0391\u0399"}, {0x1FC2, "\u1FCA\u0399"}, {0x1FC3, "\u0397\u0399"}, {0x1FC4, "\u0389\u0399"},
    {0x1FC6, "\u0397\u0342"}, {0x1FC7, "\u0397\u0342\u0399"}, {0x1FCC, "\u0397\u0399"}, {0x1FD2, "\u0399\u0308\u0300"},
    {0x1FD3, "\u0399\u0308\u0301"}, {0x1FD6, "\u0399\u0342"}, {0x1FD7, "\u0399\u0308\u0342"}, {0x1FE2, "\u03A5\u0308\u0300"},
    {0x1FE3, "\u03A5\u0308\u0301"}, {0x1FE4, "\u03A1\u0313"}, {0x1FE6, "\u03A5\u0342"}, {0x1FE7, "\u03A5\u0308\u0342"},
    {0x1FF2, "\u1FFA\u0399"}, {0x1FF3, "\u03A9\u0399"}, {0x1FF4, "\u038F\u0399"}, {0x1FF6, "\u03A9\u0342"},
    {0x1FF7, "\u03A9\u0342\u0399"}, {0x1FFC, "\u03A9\u0399"}, {0xFB00, "FF"}, {0xFB01, "FI"},
    {0xFB02, "FL"}, {0xFB03, "FFI"}, {0xFB04, "FFL"}, {0xFB05, "ST"},
    {0xFB06, "ST"}, {0xFB13, "\u0544\u0546"}, {0xFB14, "\u0544\u0535"}, {0xFB15, "\u0544\u053B"},
    {0xFB16, "\u054E\u0546"}, {0xFB17, "\u0544\u053D"},
};

// Binary search, so each table must stay in ascending code order; a misplaced row could be missed
// without any sign. N comes from the array argument, which lets both tables share the search.
// Returns nullptr when the character has no row.
template <std::size_t N>
const Expansion* find_expansion(const Expansion (&table)[N], char32_t code) {
    const auto* found = std::lower_bound(std::begin(table), std::end(table), code,
                                         [](const Expansion& e, char32_t c) { return e.code < c; });
    // lower_bound gives the first row not below code, so the code still has to match: in the
    // uppercase table 0x00E0 lands on the row for 0x0149 and yields nullptr.
    return found != std::end(table) && found->code == code ? found : nullptr;
}

// Maps one character at a time and looks at no neighbours, so a capital sigma becomes the same
// small sigma in the middle and at the end of a word. The expansion table is asked first, because
// simple can return just one code point.
template <std::size_t N>
std::string map_case(std::string_view text, const Expansion (&expansions)[N],
                     utf8proc_int32_t (*simple)(utf8proc_int32_t)) {
    std::string out;
    // The result can outgrow this: U+0390 takes two bytes, its uppercase form six.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // Invalid bytes come back as U+FFFD, which has no row in the tables; it goes on through
        // simple and is written like a normal character.
        const auto step = utf8::decode(text, at);
        // Advance before the lookup, since the continue below would otherwise repeat the same
        // character forever.
        at += step.size;
        if (const auto* expansion = find_expansion(expansions, step.code)) {
            out.append(expansion->mapped);
            continue;
        }
        // Decoded codes end at 0x10FFFF, so the cast to a signed 32-bit value loses nothing.
        utf8::append(out, static_cast<char32_t>(simple(static_cast<utf8proc_int32_t>(step.code))));
    }
    return out;
}

}  // namespace

std::string to_lower(std::string_view text) { return map_case(text, lower_expansions, utf8proc_tolower); }

// For "Straße" the table gives SS and the other letters go through utf8proc, which makes
// "STRASSE". Byte offsets into the input need not fit the result.
std::string to_upper(std::string_view text) { return map_case(text, upper_expansions, utf8proc_toupper); }

}  // namespace quill::core
