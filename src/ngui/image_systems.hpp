#pragma once
// The screens' images once they have loaded: their texels rewritten once for linear blending, and
// the parts of them that image overrides and texture rectangles show.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/store.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ui/ui.hpp"
#include "ngui/screen.hpp"
#include "shell/engine.hpp"

namespace ngui {

// The bit of `Image::corrections` that says its texels were converted.
inline constexpr std::uint32_t TEXELS_CONVERTED = 1u << 0;

// The alpha that makes linear blending over sRGB 0.2 look as mixing the sRGB values did, at
// alpha * 256 + luminance for every pair of 8-bit values.
using AlphaTable = std::vector<std::uint8_t>;
AlphaTable alpha_correction_table();

struct SdfParams {
    float outline = 0.5f;
    float smooth = 0.02f;
    bool operator==(const SdfParams&) const = default;
};

// By png name: the textures whose material is a signed-distance-field shader, a later node's
// values winning.
std::map<std::string, SdfParams> collect_sdf_params(std::span<const NodeDef> nodes);

// Rewrites RGBA8 texels in place: an SDF texture first becomes white coverage, then every partly
// transparent texel takes the table's alpha.
void convert_texels(std::span<std::uint8_t> rgba, const AlphaTable& table, const std::optional<SdfParams>& sdf);

// Converts every atlas and texture image of every screen once it is in the store; an image is
// converted once, whatever number of screens use it and however many scenes it outlives.
void convert_atlas_texels(ecs::Query<const NguiScreen&> screens,
                          ecs::ResMut<assets::Assets<assets::Image>> images,
                          ecs::Local<AlphaTable> table);

// The part of a W x H image that covers a box of the aspect w / h, centred, unstretched; none
// for a box or image without area.
std::optional<ui::TexelRect> cover_rect(glm::vec2 image, glm::vec2 box);

// The texels a uv rectangle (u, v up from the bottom, width, height) names in a W x H image.
ui::TexelRect uv_texels(glm::vec4 uv, glm::vec2 image);

using ImageWidgets = ecs::Query<ui::ImageNode&, const ui::ComputedNode*>;

// Crops each image override to its node's box, once both the image and the box are there.
void ngui_apply_images(ecs::Query<const NguiScreen&> screens,
                       ecs::Res<assets::Assets<assets::Image>> images, ImageWidgets widgets);

// Shows the uv part of each texture node's image once it has loaded.
void ngui_apply_texture_rects(ecs::Query<const NguiScreen&> screens,
                              ecs::Res<assets::Assets<assets::Image>> images, ImageWidgets widgets);

}  // namespace ngui
