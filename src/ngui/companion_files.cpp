// atlases.json, fonts.json, filters.json, the strings, and the textures folder.
#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/text.hpp"
#include "engine/json/json.hpp"
#include "ngui/ngui.hpp"
#include "shell/engine.hpp"

namespace quill::json {

// Any number of numbers, by position.
template <>
struct Codec<ngui::SpriteFrame> {
    // Positions 0-3 are the rect, 4-7 the border, 8-11 the padding and 12 the hollow flag. A short
    // list is legal: four numbers give a rect with zero border and padding, and anything past the
    // thirteenth is ignored.
    static core::Result<ngui::SpriteFrame> read(const Value& value) {
        auto numbers = Codec<std::vector<float>>::read(value);
        if (!numbers) return core::fail(numbers.error());
        const auto at = [&](std::size_t position) { return position < numbers->size() ? (*numbers)[position] : 0.0f; };
        const auto four = [&](std::size_t first) { return glm::vec4(at(first), at(first + 1), at(first + 2), at(first + 3)); };
        return ngui::SpriteFrame{four(0), four(4), four(8), numbers->size() > 12 && at(12) > 0.5f};
    }
    // Writes all thirteen numbers in the order read expects, so a frame read from a short list
    // comes back out at full length.
    static void write(Writer& out, const ngui::SpriteFrame& frame) {
        out.begin_array();
        for (const glm::vec4& four : {frame.rect, frame.border, frame.padding})
            for (glm::length_t i = 0; i < 4; ++i) out.value(four[i]);
        out.value(frame.hollow ? 1.0f : 0.0f);
        out.end_array();
    }
};

template <>
struct Codec<ngui::GlyphMetrics> {
    // The seven numbers fill the fields by position, so this order, the one in write and the field
    // order of GlyphMetrics must change together.
    static core::Result<ngui::GlyphMetrics> read(const Value& value) {
        auto numbers = Codec<std::array<float, 7>>::read(value);
        if (!numbers) return core::fail(numbers.error());
        const auto& n = *numbers;
        return ngui::GlyphMetrics{n[0], n[1], n[2], n[3], n[4], n[5], n[6]};
    }
    static void write(Writer& out, const ngui::GlyphMetrics& glyph) {
        Codec<std::array<float, 7>>::write(
            out, {glyph.x, glyph.y, glyph.width, glyph.height, glyph.offset_x, glyph.offset_y, glyph.advance});
    }
};

template <>
struct Codec<ngui::AtlasDef> : RecordCodec<ngui::AtlasDef> {
    using R = ngui::AtlasDef;
    static constexpr std::string_view name = "AtlasDef";
    static constexpr auto fields = std::make_tuple(required("png", &R::png), required("sprites", &R::sprites));
};

template <>
struct Codec<ngui::FontDef> : RecordCodec<ngui::FontDef> {
    using R = ngui::FontDef;
    static constexpr std::string_view name = "FontDef";
    // Only page may be left out; the reader of the font then falls back to DEFAULT_FONT_PAGE.
    static constexpr auto fields = std::make_tuple(required("png", &R::png), required("size", &R::size),
                                                   optional("page", &R::page), required("glyphs", &R::glyphs));
};

template <>
struct Codec<ngui::TextureFilter> : CodeCodec<ngui::TextureFilter, std::int32_t> {
    // Point is the only filter with a code of its own, 0; Smooth stands for the rest.
    static constexpr std::array codes{std::pair{ngui::TextureFilter::Point, 0}};
    static constexpr ngui::TextureFilter other = ngui::TextureFilter::Smooth;
};

}  // namespace quill::json

namespace ngui {
namespace {

// The empty check is needed because all_of accepts an empty range, which would let "icon_.png"
// pass as numbered. The cast is needed because isxdigit is undefined for negative char values.
bool is_hex_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// For the prefix "icon_", "icon_1f.png" leaves 11 - 5 - 4 = 2 characters, "1f", and matches;
// "icon_big_1f.png" leaves "big_1f" and does not, so a longer name sharing the prefix is not
// picked. The size check comes first so that the subtraction cannot wrap below zero.
bool is_numbered_file(std::string_view file, std::string_view prefix) {
    constexpr std::string_view suffix = ".png";
    if (file.size() < prefix.size() + suffix.size()) return false;
    if (!file.starts_with(prefix) || !file.ends_with(suffix)) return false;
    return is_hex_digits(file.substr(prefix.size(), file.size() - prefix.size() - suffix.size()));
}

// The folder's file names that are valid text, sorted so that every machine picks the same one.
std::vector<std::string> sorted_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // A folder that is missing or cannot be opened counts as empty, which sends find_ngui_texture
    // to its plain file name.
    if (error) return names;
    // Stepping with increment(error) reports a failure instead of throwing; the names gathered up
    // to then are kept.
    for (auto entry = entries; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        if (error) break;
        std::string file = entry->path().filename().string();
        if (core::is_valid_utf8(file)) names.push_back(std::move(file));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

core::Result<Atlases> parse_atlases(std::string_view text) { return json::read_text<Atlases>(text); }
core::Result<Fonts> parse_fonts(std::string_view text) { return json::read_text<Fonts>(text); }
core::Result<Filters> parse_filters(std::string_view text) { return json::read_text<Filters>(text); }
core::Result<Strings> parse_strings(std::string_view text) { return json::read_text<Strings>(text); }

// Lists and sorts the folder on every call. With "icon_0a.png" and "icon_1f.png" present, "icon"
// gives the first. The result is relative to data_dir, and the fallback name is returned without
// checking that the file exists.
std::string find_ngui_texture(const std::filesystem::path& data_dir, std::string_view screen, std::string_view name) {
    const std::string folder = "ui/" + std::string(screen) + "/textures";
    const std::string prefix = std::string(name) + "_";
    for (const std::string& file : sorted_names(data_dir / folder))
        if (is_numbered_file(file, prefix)) return folder + "/" + file;
    return folder + "/" + std::string(name) + ".png";
}

}  // namespace ngui
