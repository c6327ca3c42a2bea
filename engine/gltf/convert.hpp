#pragma once
// Shared by the loader's files: turning tinygltf's model into our plain data.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gltf/gltf.hpp"
#include "engine/json/json.hpp"

namespace tinygltf {
class Model;
}

namespace quill::gltf::detail {

struct Conversion {
    assets::LoadContext& ctx;
    const tinygltf::Model& model;
    const ExtrasIndex& extras;
    GltfLoaderSettings settings;
};

// "%20" and the like in a glTF URI.
std::string percent_decode(std::string_view uri);

// The extras of a parsed glTF JSON text (the DOM of that very text).
core::Result<ExtrasIndex> extras_from_dom(const json::Value& root, std::string_view json_text);

// An accessor's elements as floats (normalised integers scaled to 0..1 or -1..1), `components`
// per element; sparse substitutions applied.
struct FloatData {
    std::vector<float> values;
    std::size_t components = 0;
    std::size_t count() const { return components ? values.size() / components : 0; }
};
core::Result<FloatData> read_floats(const tinygltf::Model& model, int accessor);
// Integer accessors (indices, joints) as they are stored.
struct UintData {
    std::vector<std::uint32_t> values;
    std::size_t components = 0;
    std::size_t count() const { return components ? values.size() / components : 0; }
};
core::Result<UintData> read_uints(const tinygltf::Model& model, int accessor);

std::vector<assets::Handle<assets::Image>> convert_images(Conversion& c);
std::vector<assets::Handle<assets::Material>> convert_materials(Conversion& c, const std::vector<assets::Handle<assets::Image>>& images);
std::vector<GltfMesh> convert_meshes(Conversion& c, const std::vector<assets::Handle<assets::Material>>& materials);
// Fills the nodes' animation targets and the animation roots, and labels the clips.
void convert_animations(Conversion& c, Gltf& gltf);

}  // namespace quill::gltf::detail
