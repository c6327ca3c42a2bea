/*
 * Rasterises characters with FreeType into one atlas per font file and pixel size, and turns text
 * into boxes that sample it. FontLibrary::atlas opens a font on first use and remembers the
 * result; lay_out then decodes the text and has glyph_of render and pack the characters the atlas
 * does not hold yet. Atlases of one font share a single FT_Face, so its current pixel size is
 * shared state that must be set before each load. measure_text goes through the same layout, so
 * measuring fills the atlas too.
 */
#include "engine/ui/text.hpp"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/utf8.hpp"

namespace quill::ui {

struct Face {
    std::string bytes;  // FreeType reads the font from here for the face's whole life
    FT_Face face = nullptr;
    // The destructor body runs before the members are destroyed, so FreeType lets go of the face
    // while `bytes` still exists.
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

// FreeType gives these metrics in 26.6 fixed point, 64 units to the pixel: an advance of 640 is 10
// px.
constexpr float FROM_26_6 = 1.0f / 64.0f;

std::shared_ptr<Face> open_face(FT_Library library, const std::filesystem::path& path) {
    auto bytes = core::read_file(path, core::EXPORT_BINARY_LIMIT);
    if (!bytes) {
        log::warn("could not load font {}: {}", path.string(), bytes.error());
        return nullptr;
    }
    auto face = std::make_shared<Face>();
    // The bytes must be in their final place before FreeType is given their address; moving the
    // string afterwards could leave it pointing at old storage.
    face->bytes = std::move(bytes).value();
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(face->bytes.data()),
                           static_cast<FT_Long>(face->bytes.size()), 0, &face->face) != 0) {
        face->face = nullptr;
        log::warn("could not load font {}: not a font FreeType reads", path.string());
        return nullptr;
    }
    return face;
}

// Copies the rendered bitmap into the atlas; false when the atlas has no room left.
bool pack(GlyphAtlas& atlas, const FT_Bitmap& bitmap, Glyph& glyph) {
    const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
    // Each bitmap is followed by a one-texel gap. Example: at pen.x = 1000 a bitmap 30 wide needs
    // 1031 > 1024, so it starts a new row at x = 1, one texel below the tallest bitmap of the old
    // row.
    if (atlas.pen.x + w + 1 > ATLAS_SIDE) {
        atlas.pen = {1, atlas.pen.y + atlas.row_height + 1};
        atlas.row_height = 0;
    }
    // The width test catches bitmaps too wide even for an empty row: 1 + w + 1 must fit.
    if (atlas.pen.y + h + 1 > ATLAS_SIDE || w + 2 > ATLAS_SIDE) return false;
    // Copied row by row because the bitmap's pitch can differ from its width, and the atlas has
    // its own stride.
    for (int y = 0; y < h; ++y)
        std::copy_n(bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch, w,
                    atlas.texels.begin() + static_cast<std::ptrdiff_t>(atlas.pen.y + y) * ATLAS_SIDE + atlas.pen.x);
    glyph.texel = atlas.pen;
    atlas.pen.x += w + 1;
    atlas.row_height = std::max(atlas.row_height, h);
    atlas.dirty = true;
    return true;
}

// The returned pointer outlives later insertions, since unordered_map does not move its elements
// when it rehashes.
const Glyph* glyph_of(GlyphAtlas& atlas, char32_t code) {
    if (const auto it = atlas.glyphs.find(code); it != atlas.glyphs.end()) return &it->second;
    FT_Face face = atlas.face->face;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(atlas.pixels));
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return nullptr;
    const FT_GlyphSlot slot = face->glyph;
    Glyph glyph;
    // bitmap_top counts upwards from the baseline, so it is negated for y down: 12 becomes -12,
    // and with an ascender of 15 the box starts 3 px below the line's top.
    glyph.offset = {static_cast<float>(slot->bitmap_left), -static_cast<float>(slot->bitmap_top)};
    glyph.size = {static_cast<float>(slot->bitmap.width), static_cast<float>(slot->bitmap.rows)};
    glyph.advance = static_cast<float>(slot->advance.x) * FROM_26_6;
    if (!pack(atlas, slot->bitmap, glyph)) {
        if (!atlas.full) log::warn("glyph atlas full: characters left out");
        atlas.full = true;
        return nullptr;
    }
    return &atlas.glyphs.emplace(code, glyph).first->second;
}

}  // namespace

FontLibrary::FontLibrary() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) log::warn("FreeType did not start: no text is drawn");
    library_ = library;
}

// Atlases and faces_ share ownership of each Face, so both are emptied first: FT_Done_Face has to
// run before the library that owns the faces is shut down.
FontLibrary::~FontLibrary() {
    atlases_.clear();
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

GlyphAtlas* FontLibrary::atlas(const std::filesystem::path& font, float size) {
    if (!library_) return nullptr;
    // A size that is not a number draws at the smallest size rather than failing.
    const float wanted = std::isfinite(size) ? std::clamp(size, 1.0f, 4096.0f) : 1.0f;
    // Rounding makes near sizes share an atlas: 15.6 and 16.2 both use the one for 16.
    const int pixels = static_cast<int>(std::lround(wanted));
    const auto key = std::pair(font, pixels);
    if (const auto it = atlases_.find(key); it != atlases_.end()) return &it->second;
    auto found = faces_.find(font);
    // A failed open is stored as null, so the file is neither read nor reported again.
    if (found == faces_.end()) found = faces_.emplace(font, open_face(static_cast<FT_Library>(library_), font)).first;
    if (!found->second) return nullptr;
    // Sizes of one face share its FT_Face: the size is set again before each rasterisation.
    GlyphAtlas& atlas = atlases_[key];
    atlas.face = found->second;
    atlas.pixels = pixels;
    FT_Set_Pixel_Sizes(atlas.face->face, 0, static_cast<FT_UInt>(pixels));
    atlas.ascender = static_cast<float>(atlas.face->face->size->metrics.ascender) * FROM_26_6;
    atlas.line_height = static_cast<float>(atlas.face->face->size->metrics.height) * FROM_26_6;
    return &atlas;
}

std::vector<PlacedGlyph> FontLibrary::lay_out(GlyphAtlas& atlas, std::string_view text) {
    std::vector<PlacedGlyph> placed;
    // The pen sits on the baseline, one ascender below the text's top edge.
    glm::vec2 pen(0.0f, atlas.ascender);
    for (std::size_t at = 0; at < text.size();) {
        const core::utf8::Step step = core::utf8::decode(text, at);
        at += step.size;
        if (step.code == U'\n') {
            pen = {0.0f, pen.y + atlas.line_height};
            continue;
        }
        const Glyph* glyph = glyph_of(atlas, step.code);
        if (!glyph) continue;
        // A space has no bitmap to place but still advances the pen below.
        if (glyph->size.x > 0 && glyph->size.y > 0) {
            const glm::vec2 min = pen + glyph->offset;
            placed.push_back({min, min + glyph->size, glyph->texel, glyph->texel + glyph->size});
        }
        pen.x += glyph->advance;
    }
    return placed;
}

// Width is the right edge of the furthest box, so trailing spaces add nothing. Height counts every
// line, empty ones included: "ab\n" measures two lines.
glm::vec2 measure_text(FontLibrary& fonts, const Text& text) {
    auto* atlas = fonts.atlas(text.font, text.size);
    if (!atlas) return {0.0f, text.size};
    float width = 0.0f;
    std::size_t lines = 1;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.value.find('\n', start);
        // On the last line `end` is npos; the length is then larger than what remains, and substr
        // cuts it to the end of the text.
        for (const auto& glyph : fonts.lay_out(*atlas, std::string_view(text.value).substr(start, end - start)))
            width = std::max(width, glyph.max.x);
        if (end == std::string::npos) break;
        start = end + 1;
        ++lines;
    }
    return {width, static_cast<float>(lines) * atlas->line_height};
}

}  // namespace quill::ui
