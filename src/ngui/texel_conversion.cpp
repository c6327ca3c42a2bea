// One-time texel conversion of the screens' atlas and texture images.
#include <algorithm>
#include <cmath>

#include "ngui/image_systems.hpp"
#include "shell/engine.hpp"

namespace ngui {
namespace {

constexpr float GAMMA = 2.2f;
// The background the exported screens are assumed to be mixed over, in gamma space.
constexpr float BACKGROUND = 0.2f;
constexpr float BACKGROUND_LINEAR = 0.028991185f;  // BACKGROUND raised to GAMMA
// Luminances this close to the background would divide by almost nothing: they keep their alpha.
constexpr float FLAT_THRESHOLD = 0.02f;
// Keeps the divisor in sdf_coverage above zero: with a smooth of 0 the ramp shrinks to a near step
// that starts at the outline.
constexpr float MIN_SDF_EDGE = 0.0001f;
constexpr std::string_view SDF_SHADER_MARK = "SDF";
constexpr std::size_t RGBA = 4;

// Adding 0.5 before the truncating cast rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
// The clamp keeps out-of-range values from overflowing the cast.
std::uint8_t to_byte(float unit) {
    return static_cast<std::uint8_t>(std::clamp(unit * 255.0f + 0.5f, 0.0f, 255.0f));
}

float corrected_alpha(float a, float v) {
    const float d = std::pow(v, GAMMA) - BACKGROUND_LINEAR;
    if (std::abs(d) < FLAT_THRESHOLD) return a;
    return std::clamp((std::pow(v * a + (1.0f - a) * BACKGROUND, GAMMA) - BACKGROUND_LINEAR) / d, 0.0f, 1.0f);
}

// A smoothstep from outline - smooth to outline + smooth. With outline 0.5 and smooth 0.1, alpha
// 128 gives t = 0.51 and a coverage of 131.
std::uint8_t sdf_coverage(std::uint8_t alpha, const SdfParams& sdf) {
    const float t = std::clamp((static_cast<float>(alpha) / 255.0f - (sdf.outline - sdf.smooth)) /
                                   std::max(2.0f * sdf.smooth, MIN_SDF_EDGE),
                               0.0f, 1.0f);
    return to_byte((3.0f - 2.0f * t) * t * t);
}

bool is_rgba8(assets::TextureFormat format) {
    return format == assets::TextureFormat::Rgba8Unorm || format == assets::TextureFormat::Rgba8UnormSrgb;
}

using ImageStore = ecs::ResMut<assets::Assets<assets::Image>>;

// Images still loading are tried again on a later run; other formats are left as they are.
void convert_image(ImageStore& images, const ImageHandle& handle, const AlphaTable& table, const std::optional<SdfParams>& sdf) {
    const assets::Image* loaded = images.read().get(handle);
    if (!loaded || (loaded->corrections & TEXELS_CONVERTED) != 0 || !is_rgba8(loaded->format)) return;
    assets::Image& image = *images->get_mut(handle);  // counts as modified: the renderer uploads it again
    // A second pass would correct the already corrected alpha again, so the mark stops later runs
    // and other screens that hold the same image.
    image.corrections |= TEXELS_CONVERTED;
    convert_texels(std::span(image.data).first(image.data.size() / RGBA * RGBA), table, sdf);
}

}  // namespace

AlphaTable alpha_correction_table() {
    AlphaTable table(256 * 256);
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int luminance = 0; luminance < 256; ++luminance)
            table[static_cast<std::size_t>(alpha * 256 + luminance)] =
                to_byte(corrected_alpha(static_cast<float>(alpha) / 255.0f, static_cast<float>(luminance) / 255.0f));
    return table;
}

std::map<std::string, SdfParams> collect_sdf_params(std::span<const NodeDef> nodes) {
    std::map<std::string, SdfParams> params;
    for (const NodeDef& node : nodes) {
        if (!node.texture || !node.texture->png || !node.texture->material) continue;
        const MaterialDef& material = *node.texture->material;
        if (!material.shader || material.shader->find(SDF_SHADER_MARK) == std::string::npos) continue;
        // Floats the material lacks keep the defaults of SdfParams.
        SdfParams sdf;
        if (const auto outline = material.floats.find("_Outline"); outline != material.floats.end()) sdf.outline = outline->second;
        if (const auto smooth = material.floats.find("_Smooth"); smooth != material.floats.end()) sdf.smooth = smooth->second;
        // Keyed by png, as the screen's textures are; when several nodes share one, the last
        // node's values win.
        params[*node.texture->png] = sdf;
    }
    return params;
}

void convert_texels(std::span<std::uint8_t> rgba, const AlphaTable& table, const std::optional<SdfParams>& sdf) {
    for (std::size_t at = 0; at + RGBA <= rgba.size(); at += RGBA) {
        std::uint8_t* texel = rgba.data() + at;
        if (sdf) {
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = sdf_coverage(texel[3], *sdf);
        }
        // Read after the SDF step, so the correction applies to the coverage and not to the stored
        // distance.
        const std::uint8_t alpha = texel[3];
        // Both ends map to themselves in the table, so the lookup is skipped.
        if (alpha == 0 || alpha == 255) continue;
        // The weights add up to 256, so white gives exactly 255 and the index below stays within
        // the table's 65536 entries.
        const unsigned luminance = (54u * texel[0] + 183u * texel[1] + 19u * texel[2]) >> 8;
        texel[3] = table[alpha * 256u + luminance];
    }
}

void convert_atlas_texels(ecs::Query<const NguiScreen&> screens, ImageStore images, ecs::Local<AlphaTable> table) {
    // Built on the first run and kept in the system's local state for later ones.
    if (table->empty()) *table = alpha_correction_table();
    for (auto [screen] : screens) {
        const auto sdf = collect_sdf_params(screen.nodes);
        for (const auto& [name, atlas] : screen.atlases) convert_image(images, atlas.first, *table, std::nullopt);
        for (const auto& [png, texture] : screen.textures) {
            const auto params = sdf.find(png);
            convert_image(images, texture, *table, params == sdf.end() ? std::nullopt : std::optional(params->second));
        }
    }
}

}  // namespace ngui
