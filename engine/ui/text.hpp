#pragma once
// Text with FreeType: one glyph atlas (an R8 texture) per font file and pixel size, filled as
// characters are first needed, and the placement of a text's glyphs.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl_objects.hpp"
#include "engine/ui/ui.hpp"

namespace quill::ui {

inline constexpr int ATLAS_SIDE = 1024;

struct Glyph {
    glm::vec2 offset{0.0f};  // of the bitmap's top-left corner from the pen, pixels, y down
    glm::vec2 size{0.0f};
    glm::vec2 texel{0.0f};   // the bitmap's top-left corner in the atlas
    float advance = 0;
};

struct Face;  // a FreeType face and the bytes it reads

struct GlyphAtlas {
    std::shared_ptr<Face> face;
    int pixels = 0;
    float ascender = 0;
    float line_height = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
    std::vector<std::uint8_t> texels = std::vector<std::uint8_t>(std::size_t{ATLAS_SIDE} * ATLAS_SIDE);
    glm::ivec2 pen{1, 1};  // where the next bitmap goes, row by row
    int row_height = 0;
    bool full = false;     // reported once
    bool dirty = true;     // texels not on the GPU yet
    render::gl::Texture texture;  // made by the pass
};

// A glyph of a laid-out text: its box from the node's top-left corner and its atlas texels.
struct PlacedGlyph {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 texel_min{0.0f};
    glm::vec2 texel_max{0.0f};
};

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The atlas of the font at the size (whole pixels, at least 1); null when the font cannot be
    // read (logged once per file).
    GlyphAtlas* atlas(const std::filesystem::path& font, float size);
    // The text's glyphs, rasterised into the atlas as needed. Characters the font lacks show its
    // missing-glyph box; a full atlas leaves them out (logged once).
    std::vector<PlacedGlyph> lay_out(GlyphAtlas& atlas, std::string_view text);
    std::map<std::pair<std::filesystem::path, int>, GlyphAtlas>& atlases() { return atlases_; }

private:
    void* library_ = nullptr;  // FT_Library
    std::map<std::filesystem::path, std::shared_ptr<Face>> faces_;  // null: could not be read
    std::map<std::pair<std::filesystem::path, int>, GlyphAtlas> atlases_;
};

// The size of a text in pixels: its widest line and the lines' height; 0 wide when the font
// cannot be read. The layout places nodes absolutely, so centring a text needs it.
glm::vec2 measure_text(FontLibrary& fonts, const Text& text);

}  // namespace quill::ui
