// glTF images, samplers and PBR metallic-roughness materials (with KHR_materials_unlit,
// KHR_materials_emissive_strength and KHR_texture_transform).
#include <cmath>

#include <tiny_gltf.h>

#include "engine/core/log.hpp"
#include "engine/gltf/convert.hpp"

namespace quill::gltf::detail {
namespace {

// Turns the images and materials of a parsed tinygltf model into engine assets, in two steps.
// convert_images comes first: image_uses walks the materials to learn whether an image holds
// colour or data and which sampler it gets, and that decides the load settings. The result keeps
// one handle per glTF image in file order, because slot later indexes it by a texture's source.
// convert_materials then builds one Material per glTF material from factors, texture slots and
// extensions. Absent or out-of-range references fall back to defaults instead of failing.
assets::AddressMode address_mode(int wrap) {
    switch (wrap) {
        case TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE: return assets::AddressMode::ClampToEdge;
        case TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT: return assets::AddressMode::MirrorRepeat;
        default: return assets::AddressMode::Repeat;
    }
}

// An index of -1 or past the end yields the linear repeat sampler unchanged. Otherwise that
// sampler is the starting point and only settings the file names explicitly replace parts of it.
assets::SamplerDescriptor sampler_of(const tinygltf::Model& model, int index) {
    assets::SamplerDescriptor s = assets::linear_repeat_sampler();
    if (index < 0 || static_cast<std::size_t>(index) >= model.samplers.size()) return s;
    const auto& sampler = model.samplers[static_cast<std::size_t>(index)];
    s.address_mode_u = address_mode(sampler.wrapS);
    s.address_mode_v = address_mode(sampler.wrapT);
    if (sampler.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) s.mag_filter = assets::FilterMode::Nearest;
    // One glTF value covers both the minification and the mipmap filter. Values not listed,
    // including an unset one, keep what linear_repeat_sampler chose for both.
    switch (sampler.minFilter) {
        case TINYGLTF_TEXTURE_FILTER_NEAREST:
        case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST:
            s.min_filter = assets::FilterMode::Nearest;
            s.mipmap_filter = assets::FilterMode::Nearest;
            break;
        case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR: s.min_filter = assets::FilterMode::Nearest; break;
        case TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST: s.mipmap_filter = assets::FilterMode::Nearest; break;
        default: break;
    }
    return s;
}

// The pointer refers into model.textures, so it holds only while that vector is left alone.
// Callers must test for null, which stands for "no texture".
const tinygltf::Texture* texture_at(const tinygltf::Model& model, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.textures.size()) return nullptr;
    return &model.textures[static_cast<std::size_t>(index)];
}

// How the materials use each image: colour data is sRGB, everything else linear.
struct ImageUse {
    // Both flags can be set when one image serves as, say, base colour and occlusion;
    // convert_images then lets colour win.
    bool colour = false;
    bool data = false;
    // Stays empty when no material texture reaches the image.
    std::optional<assets::SamplerDescriptor> sampler;
};

// The result runs parallel to model.images. Only the five texture references listed in the loop
// count as a use.
std::vector<ImageUse> image_uses(const tinygltf::Model& model) {
    std::vector<ImageUse> uses(model.images.size());
    const auto note = [&](int texture, bool colour) {
        const auto* t = texture_at(model, texture);
        if (!t || t->source < 0 || static_cast<std::size_t>(t->source) >= uses.size()) return;
        auto& use = uses[static_cast<std::size_t>(t->source)];
        (colour ? use.colour : use.data) = true;
        // An image asset carries a single sampler, so the first texture to reach it decides. If
        // two textures share image 0 with different samplers, material order and then the order of
        // the calls below settle it.
        if (!use.sampler) use.sampler = sampler_of(model, t->sampler);
    };
    for (const auto& m : model.materials) {
        note(m.pbrMetallicRoughness.baseColorTexture.index, true);
        note(m.emissiveTexture.index, true);
        note(m.pbrMetallicRoughness.metallicRoughnessTexture.index, false);
        note(m.normalTexture.index, false);
        note(m.occlusionTexture.index, false);
    }
    return uses;
}

double number_or(const tinygltf::Value& object, const std::string& key, double fallback) {
    if (!object.IsObject() || !object.Has(key)) return fallback;
    const auto& v = object.Get(key);
    return v.IsNumber() ? v.GetNumberAsDouble() : fallback;
}

// All or nothing: [2] or [1, 2, 3] or a non-number element gives the whole fallback, never a
// half-filled pair.
glm::vec2 pair_or(const tinygltf::Value& object, const std::string& key, glm::vec2 fallback) {
    if (!object.IsObject() || !object.Has(key)) return fallback;
    const auto& v = object.Get(key);
    if (!v.IsArray() || v.ArrayLen() != 2 || !v.Get(0).IsNumber() || !v.Get(1).IsNumber()) return fallback;
    return glm::vec2(static_cast<float>(v.Get(0).GetNumberAsDouble()), static_cast<float>(v.Get(1).GetNumberAsDouble()));
}

// KHR_texture_transform: translation * rotation * scale on homogeneous UVs.
glm::mat3 uv_transform(const tinygltf::ExtensionMap& extensions) {
    const auto it = extensions.find("KHR_texture_transform");
    if (it == extensions.end()) return glm::mat3(1.0f);
    const auto& ext = it->second;
    const glm::vec2 offset = pair_or(ext, "offset", glm::vec2(0.0f));
    const glm::vec2 scale = pair_or(ext, "scale", glm::vec2(1.0f));
    const auto rotation = static_cast<float>(number_or(ext, "rotation", 0.0));
    const float c = std::cos(rotation), s = std::sin(rotation);
    // Columns of the matrix.
    const glm::mat3 translate(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(offset, 1));
    // glm takes columns, so this maps (u, v) to (c*u + s*v, -s*u + c*v). A quarter turn sends (1,
    // 0) to (0, -1).
    const glm::mat3 rotate(glm::vec3(c, -s, 0), glm::vec3(s, c, 0), glm::vec3(0, 0, 1));
    const glm::mat3 scaling(glm::vec3(scale.x, 0, 0), glm::vec3(0, scale.y, 0), glm::vec3(0, 0, 1));
    // The rightmost matrix acts first. With scale (2, 2), a quarter turn and offset (0.5, 0), the
    // point (1, 0) becomes (2, 0), then (0, -2), then (0.5, -2). Another order would scale or turn
    // the offset too.
    return translate * rotate * scaling;
}

// Follows texture index to image source to handle. `images` must be the vector convert_images made
// for the same model, or the source would pick the wrong handle.
assets::TextureSlot slot(const tinygltf::Model& model, const std::vector<assets::Handle<assets::Image>>& images, int texture,
                         int tex_coord) {
    const auto* t = texture_at(model, texture);
    if (!t || t->source < 0 || static_cast<std::size_t>(t->source) >= images.size()) return {};
    // Only UV sets 0 and 1 can be chosen, matching the two sets the mesh conversion reads; a
    // higher set number selects set 0.
    return assets::TextureSlot{images[static_cast<std::size_t>(t->source)], static_cast<std::uint8_t>(tex_coord == 1 ? 1 : 0)};
}

assets::AlphaMode alpha_mode(const std::string& mode) {
    if (mode == "MASK") return assets::AlphaMode::Mask;
    if (mode == "BLEND") return assets::AlphaMode::Blend;
    return assets::AlphaMode::Opaque;
}

// Covers short arrays: a base colour of three values gets alpha 1 from its fallback.
float factor(const std::vector<double>& values, std::size_t i, float fallback) {
    return i < values.size() ? static_cast<float>(values[i]) : fallback;
}

}  // namespace

// Each pass of the loop pushes exactly one handle, whichever branch it takes, so positions match
// glTF image indices.
std::vector<assets::Handle<assets::Image>> convert_images(Conversion& c) {
    const auto uses = image_uses(c.model);
    std::vector<assets::Handle<assets::Image>> images;
    images.reserve(c.model.images.size());
    for (std::size_t i = 0; i < c.model.images.size(); ++i) {
        const auto& image = c.model.images[i];
        assets::ImageLoaderSettings settings;
        // Linear only when the image is used as data and never as colour. Colour use, mixed use
        // and no use at all load as sRGB.
        settings.is_srgb = uses[i].colour || !uses[i].data;
        settings.sampler = uses[i].sampler.value_or(assets::linear_repeat_sampler());
        // A real URI names a separate file and goes through the load context. Empty and "data:"
        // URIs mean the bytes are already in the model, so those images are decoded here.
        if (!image.uri.empty() && !image.uri.starts_with("data:")) {
            const std::string folder = c.ctx.folder();
            // Without the empty check, a file at the root would get a path with a leading slash.
            // Folder "models" and URI "my%20tex.png" give "models/my tex.png".
            const std::string path = folder.empty() ? percent_decode(image.uri) : folder + "/" + percent_decode(image.uri);
            images.push_back(c.ctx.load_with_settings<assets::Image>(path, settings));
            continue;
        }
        auto decoded = assets::decode_png(image.image, settings, c.ctx.max_image_side(), c.ctx.image_budget());
        if (!decoded) {
            log::warn("{}: image {} not loaded: {}", c.ctx.path(), i, decoded.error());
            // An empty handle holds the place of the failed image; skipping it would shift later
            // images down by one.
            images.emplace_back();
            continue;
        }
        // The label uses the glTF index, so earlier failures or external files do not renumber it.
        images.push_back(c.ctx.add_labeled("Image" + std::to_string(i), std::move(decoded).value()));
    }
    return images;
}

// Output order equals glTF material order, which convert_meshes relies on when it looks up
// primitive.material.
std::vector<assets::Handle<assets::Material>> convert_materials(Conversion& c, const std::vector<assets::Handle<assets::Image>>& images) {
    std::vector<assets::Handle<assets::Material>> materials;
    materials.reserve(c.model.materials.size());
    for (std::size_t i = 0; i < c.model.materials.size(); ++i) {
        const auto& m = c.model.materials[i];
        const auto& pbr = m.pbrMetallicRoughness;
        assets::Material out;
        out.name = m.name;
        out.base_color = glm::vec4(factor(pbr.baseColorFactor, 0, 1), factor(pbr.baseColorFactor, 1, 1),
                                   factor(pbr.baseColorFactor, 2, 1), factor(pbr.baseColorFactor, 3, 1));
        out.base_color_texture = slot(c.model, images, pbr.baseColorTexture.index, pbr.baseColorTexture.texCoord);
        out.metallic = static_cast<float>(pbr.metallicFactor);
        out.perceptual_roughness = static_cast<float>(pbr.roughnessFactor);
        out.metallic_roughness_texture = slot(c.model, images, pbr.metallicRoughnessTexture.index, pbr.metallicRoughnessTexture.texCoord);
        out.normal_map_texture = slot(c.model, images, m.normalTexture.index, m.normalTexture.texCoord);
        out.normal_scale = static_cast<float>(m.normalTexture.scale);
        out.occlusion_texture = slot(c.model, images, m.occlusionTexture.index, m.occlusionTexture.texCoord);
        out.occlusion_strength = static_cast<float>(m.occlusionTexture.strength);
        out.emissive_texture = slot(c.model, images, m.emissiveTexture.index, m.emissiveTexture.texCoord);
        const auto strength = m.extensions.find("KHR_materials_emissive_strength");
        const float emissive_strength =
            strength == m.extensions.end() ? 1.0f : static_cast<float>(number_or(strength->second, "emissiveStrength", 1.0));
        // The strength multiplies the factor without a clamp, so components may exceed 1: factor
        // (1, 0.5, 0) with strength 4 gives (4, 2, 0).
        out.emissive = glm::vec3(factor(m.emissiveFactor, 0, 0), factor(m.emissiveFactor, 1, 0), factor(m.emissiveFactor, 2, 0)) *
                       emissive_strength;
        out.alpha_mode = alpha_mode(m.alphaMode);
        out.alpha_cutoff = static_cast<float>(m.alphaCutoff);
        out.double_sided = m.doubleSided;
        // Presence of the extension is enough; its contents are not read.
        out.unlit = m.extensions.contains("KHR_materials_unlit");
        // The material holds one UV transform, and it comes from the base colour texture.
        out.uv_transform = uv_transform(pbr.baseColorTexture.extensions);
        materials.push_back(c.ctx.add_labeled("Material" + std::to_string(i), std::move(out)));
    }
    return materials;
}

}  // namespace quill::gltf::detail
