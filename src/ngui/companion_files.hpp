#pragma once
// The files beside a screen's ui.json: atlases.json, fonts.json, filters.json, the shared
// strings file, and the lookup of a loose texture by its short name.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/result.hpp"

namespace ngui {

// One sprite of an atlas in atlas pixels, origin top-left, y down. Numbers the file leaves off
// count as 0.
struct SpriteFrame {
    glm::vec4 rect{0.0f};     // x, y, width, height
    glm::vec4 border{0.0f};   // left, right, top, bottom
    glm::vec4 padding{0.0f};  // left, right, top, bottom
    bool hollow = false;      // the atlas marks the centre empty
    bool operator==(const SpriteFrame&) const = default;
};

struct AtlasDef {
    std::string png;
    std::map<std::string, SpriteFrame> sprites;
    bool operator==(const AtlasDef&) const = default;
};

// Pixels of the font page at the font's size; offsets from the pen, y down.
struct GlyphMetrics {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    float advance = 0.0f;
    bool operator==(const GlyphMetrics&) const = default;
};

inline constexpr glm::vec2 DEFAULT_FONT_PAGE{1024.0f, 1024.0f};

struct FontDef {
    std::string png;
    float size = 0.0f;
    std::optional<glm::vec2> page;               // none: DEFAULT_FONT_PAGE
    std::map<std::string, GlyphMetrics> glyphs;  // by the character's code in decimal
    bool operator==(const FontDef&) const = default;
};

enum class TextureFilter : std::uint8_t { Point, Smooth };

using Atlases = std::map<std::string, AtlasDef>;
using Fonts = std::map<std::string, FontDef>;
using Filters = std::map<std::string, TextureFilter>;  // by png file name; absent: Smooth
using Strings = std::map<std::string, std::string>;

quill::core::Result<Atlases> parse_atlases(std::string_view text);
quill::core::Result<Fonts> parse_fonts(std::string_view text);
quill::core::Result<Filters> parse_filters(std::string_view text);
quill::core::Result<Strings> parse_strings(std::string_view text);

// The asset path of the loose texture `name` of the screen: "ui/<screen>/textures/" and the first
// file, in name order, that is `name` + "_" + hex digits + ".png"; else `name` + ".png".
std::string find_ngui_texture(const std::filesystem::path& data_dir, std::string_view screen, std::string_view name);

}  // namespace ngui
