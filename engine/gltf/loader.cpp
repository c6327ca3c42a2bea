// The glTF loader: tinygltf parses the file and reads its buffers; our own pass over the JSON
// supplies the extras as written. tinygltf may only open the buffer files the JSON names (inside
// the data directory): textures are left to the asset server, which decodes them on its workers.
#include <cmath>
#include <unordered_set>

#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.hpp"
#include "engine/core/files.hpp"
#include "engine/gltf/convert.hpp"
#include "engine/json/json.hpp"

namespace quill::gltf {
namespace {

// Turns the bytes of a .gltf or .glb into a Gltf. load_gltf parses the JSON text with the strict
// reader first, which yields the extras and the list of buffer files, then hands the data to
// tinygltf, whose file access runs through callbacks that consult that list. The resulting model
// is converted in steps that depend on each other: images, materials and meshes in that order,
// then nodes, which skins, scenes and animations follow. Text that either parser rejects fails the
// load, while bad node, mesh or skin indices are dropped along the way.
bool is_data_uri(std::string_view uri) { return uri.starts_with("data:"); }

// The files tinygltf may read: the buffers named by the JSON, resolved inside the data directory.
struct BufferFiles {
    // Holds paths in lexically normal form. Insertion and lookup must normalise alike, or a buffer
    // named by the JSON would not be found.
    std::unordered_set<std::string> allowed;
};

// Works on the text alone, without the disk: "m/./a.bin" and "m/x/../a.bin" both become "m/a.bin".
std::string normal_form(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// `user` is the BufferFiles that load_gltf registers with the callbacks. The error_code overload
// turns a failed file query into false instead of an exception.
bool buffer_exists(const std::string& path, void* user) {
    const auto* files = static_cast<const BufferFiles*>(user);
    std::error_code ignored;
    return files->allowed.contains(normal_form(path)) && std::filesystem::is_regular_file(path, ignored);
}

// tinygltf asks for paths to be expanded; handing them back unchanged leaves the base directory
// and buffer name as they were joined.
std::string keep_path(const std::string& path, void*) { return path; }

bool read_buffer(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    // Checks the list itself, so a read does not rely on an earlier existence query.
    if (!buffer_exists(path, user)) {
        if (err) *err += "refused to read " + path + "\n";
        return false;
    }
    auto bytes = core::read_file(path, core::EXPORT_BINARY_LIMIT);
    if (!bytes) {
        if (err) *err += path + ": " + bytes.error() + "\n";
        return false;
    }
    out->assign(bytes->begin(), bytes->end());
    return true;
}

bool refuse_write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not supported\n";
    return false;
}

// Embedded images stay encoded here; the converter decodes them.
bool keep_encoded(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes, int size, void*) {
    // Copies the bytes, which belong to tinygltf's caller side, and returns true so that parsing
    // goes on without decoding a pixel.
    image->image.assign(bytes, bytes + size);
    image->as_is = true;
    return true;
}

// The buffer files of the JSON's "buffers", each checked like an asset path.
BufferFiles allowed_buffers(const json::Value& root, assets::LoadContext& ctx) {
    BufferFiles files;
    const json::Value* buffers = root.find("buffers");
    if (!buffers || buffers->kind != json::Kind::Array) return files;
    for (const auto& buffer : buffers->items) {
        const json::Value* uri = buffer.kind == json::Kind::Object ? buffer.find("uri") : nullptr;
        // Embedded data needs no file, and a buffer without a uri, such as a .glb's binary chunk,
        // names none.
        if (!uri || uri->kind != json::Kind::String || is_data_uri(uri->text)) continue;
        // Decoded before resolving, so "my%20mesh.bin" is looked up as "my mesh.bin". A path that
        // does not resolve is left off the list, and read_buffer then refuses it.
        auto path = ctx.resolve_relative(detail::percent_decode(uri->text));
        if (path) files.allowed.insert(path->lexically_normal().string());
    }
    return files;
}

ecs::Transform node_transform(const tinygltf::Node& node) {
    ecs::Transform t;
    // A full matrix takes precedence over separate translation, rotation and scale. Parts the file
    // leaves out keep the defaults of Transform.
    if (node.matrix.size() == 16) {
        glm::mat4 m;
        // Both glTF and glm store columns first, so element c * 4 + r goes to m[c][r]; element 12
        // becomes m[3][0], the x translation.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(node.matrix[static_cast<std::size_t>(c * 4 + r)]);
        t.translation = glm::vec3(m[3]);
        glm::vec3 scale(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
        // Column lengths are positive and lose any mirroring, which a negative determinant
        // reveals. Moving it into scale.x leaves a proper rotation, as quat_cast needs. Example: a
        // diagonal of (2, -3, 4) has determinant -24, giving scale (-2, 3, 4) and a half turn
        // about z.
        if (glm::determinant(glm::mat3(m)) < 0.0f) scale.x = -scale.x;
        t.scale = scale;
        glm::mat3 rotation(1.0f);
        // A column of zero length keeps its identity axis, which avoids a division by zero.
        for (int c = 0; c < 3; ++c)
            if (scale[c] != 0.0f) rotation[c] = glm::vec3(m[c]) / scale[c];
        t.rotation = glm::normalize(glm::quat_cast(rotation));
        return t;
    }
    if (node.translation.size() == 3)
        t.translation = glm::vec3(static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
                                  static_cast<float>(node.translation[2]));
    // glTF stores x, y, z, w while this glm constructor takes w first, hence index 3 before 0, 1
    // and 2.
    if (node.rotation.size() == 4)
        t.rotation = glm::normalize(glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                                              static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
    if (node.scale.size() == 3)
        t.scale = glm::vec3(static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]), static_cast<float>(node.scale[2]));
    return t;
}

// tinygltf marks an absent reference with -1. That and indices past the end both become nullopt,
// so code that holds a value can index the list without checking.
template <class T>
std::optional<std::uint32_t> index_in(int index, const std::vector<T>& list) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return std::nullopt;
    return static_cast<std::uint32_t>(index);
}

std::optional<std::string> extras_at(const std::vector<std::optional<std::string>>& list, std::size_t i) {
    // The extras list is empty when the strict reader found no such array, so a missing entry
    // counts as no extras.
    return i < list.size() ? list[i] : std::nullopt;
}

// Nodes with their children; a second parent or a link that would close a loop is dropped, so the
// node graph is a forest.
std::vector<GltfNode> convert_nodes(const tinygltf::Model& model, const ExtrasIndex& extras, const std::string& path) {
    std::vector<GltfNode> nodes(model.nodes.size());
    std::vector<std::optional<std::uint32_t>> parent(model.nodes.size());
    // Climbs from `node` itself, so a node listed as its own child is caught too. The climb ends
    // because links that would close a loop are refused before they are stored. Example: once 0
    // has taken 1 as child, 1 listing 0 climbs 1, 0 and finds the candidate.
    const auto is_ancestor = [&parent](std::uint32_t candidate, std::uint32_t node) {
        for (std::optional<std::uint32_t> at = node; at; at = parent[*at])
            if (*at == candidate) return true;
        return false;
    };
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const auto& node = model.nodes[i];
        auto& out = nodes[i];
        out.name = node.name.empty() ? "Node" + std::to_string(i) : node.name;
        out.transform = node_transform(node);
        out.mesh = index_in(node.mesh, model.meshes);
        out.skin = index_in(node.skin, model.skins);
        out.extras = extras_at(extras.nodes, i);
    }
    bool dropped = false;
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        for (const int child : model.nodes[i].children) {
            const auto c = index_in(child, model.nodes);
            const auto self = static_cast<std::uint32_t>(i);
            // The range test must come first, as the others dereference c. A shared child stays
            // with the first parent in file order, and a child repeated in one list is taken once.
            if (!c || parent[*c] || is_ancestor(*c, self)) {
                dropped = true;
                continue;
            }
            parent[*c] = self;
            nodes[i].children.push_back(*c);
        }
    }
    if (dropped) log::warn("{}: node children that are missing, shared or circular were left out", path);
    return nodes;
}

std::vector<GltfSkin> convert_skins(detail::Conversion& c) {
    std::vector<GltfSkin> skins;
    for (std::size_t i = 0; i < c.model.skins.size(); ++i) {
        const auto& skin = c.model.skins[i];
        GltfSkin out;
        for (const int joint : skin.joints)
            if (const auto j = index_in(joint, c.model.nodes)) out.joints.push_back(*j);
        assets::SkinnedMeshInverseBindposes binds;
        // One matrix per kept joint, whatever the accessor holds. Identity is what glTF prescribes
        // when a skin gives no matrices, and it also remains when they cannot be read.
        binds.matrices.assign(out.joints.size(), glm::mat4(1.0f));
        if (skin.inverseBindMatrices >= 0) {
            auto data = detail::read_floats(c.model, skin.inverseBindMatrices);
            if (data && data->components == 16) {
                // The smaller count bounds the copy: joints beyond the accessor's end keep
                // identity and surplus matrices are ignored. Values are stored column by column,
                // so m = 13 lands in column 3, row 1.
                for (std::size_t k = 0; k < std::min(binds.matrices.size(), data->count()); ++k)
                    for (int m = 0; m < 16; ++m) binds.matrices[k][m / 4][m % 4] = data->values[k * 16 + static_cast<std::size_t>(m)];
            } else {
                log::warn("{}: skin {} has unreadable inverse bind matrices", c.ctx.path(), i);
            }
        }
        out.inverse_bindposes = c.ctx.add_labeled("Skin" + std::to_string(i) + "/InverseBindMatrices", std::move(binds));
        skins.push_back(std::move(out));
    }
    return skins;
}

std::vector<GltfScene> convert_scenes(const tinygltf::Model& model, const ExtrasIndex& extras, const std::vector<GltfNode>& nodes) {
    std::vector<GltfScene> scenes;
    for (std::size_t i = 0; i < model.scenes.size(); ++i) {
        GltfScene scene;
        scene.name = model.scenes[i].name;
        for (const int root : model.scenes[i].nodes)
            if (const auto r = index_in(root, model.nodes)) scene.roots.push_back(*r);
        scene.extras = extras_at(extras.scenes, i);
        scenes.push_back(std::move(scene));
    }
    // The fallback below yields exactly one scene, at index 0, which is also the default index of
    // SceneRoot. It has no name or extras.
    if (!scenes.empty()) return scenes;
    // A file without scenes: every top node makes one.
    std::vector<bool> is_child(nodes.size(), false);
    for (const auto& node : nodes)
        for (const auto child : node.children) is_child[child] = true;
    GltfScene all;
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
        if (!is_child[i]) all.roots.push_back(i);
    scenes.push_back(std::move(all));
    return scenes;
}

}  // namespace

core::Result<Gltf> load_gltf(assets::LoadContext& ctx) {
    const auto bytes = ctx.bytes();
    const std::string_view glb_json = glb_json_chunk(bytes);
    // glb_json_chunk gives an empty view for anything but a well-formed .glb start, and all the
    // bytes are then taken as JSON text. A .glb with a damaged header therefore fails in the
    // strict parse, since "glTF" does not begin a JSON value.
    const bool binary = !glb_json.empty();
    const std::string_view json_text = binary ? glb_json : std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    auto dom = json::parse(json_text);
    if (!dom) return core::fail(dom.error());
    auto extras = detail::extras_from_dom(*dom, json_text);
    if (!extras) return core::fail(extras.error());
    // Must stay alive while tinygltf loads, because the callbacks receive its address.
    BufferFiles files = allowed_buffers(*dom, ctx);

    tinygltf::TinyGLTF parser;
    parser.SetFsCallbacks(tinygltf::FsCallbacks{buffer_exists, keep_path, read_buffer, refuse_write, &files});
    parser.SetImageLoader(keep_encoded, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    // tinygltf joins buffer names to this directory, and the joined path has to normalise to the
    // one allowed_buffers stored.
    const std::string base_dir = ctx.full_path().parent_path().string();
    const bool ok = binary ? parser.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), base_dir)
                           : parser.LoadASCIIFromString(&model, &err, &warn, json_text.data(), static_cast<unsigned>(json_text.size()), base_dir);
    if (!ok) {
        while (!err.empty() && err.back() == '\n') err.pop_back();
        return core::fail(err.empty() ? "unreadable glTF" : err);
    }

    // Holds references to ctx, the model and the extras, so it must not outlive this call.
    detail::Conversion c{ctx, model, *extras, ctx.settings<GltfLoaderSettings>()};
    Gltf gltf;
    gltf.images = detail::convert_images(c);
    gltf.materials = detail::convert_materials(c, gltf.images);
    gltf.material_extras = extras->materials;
    // The list is empty when the JSON has no materials array. Sizing it to the model's materials
    // lets spawn_primitives index it by material without a range check.
    gltf.material_extras.resize(model.materials.size());
    gltf.meshes = detail::convert_meshes(c, gltf.materials);
    gltf.nodes = convert_nodes(model, *extras, ctx.path());
    gltf.skins = convert_skins(c);
    // Needs the finished nodes, since the fallback scene finds top nodes through their children.
    gltf.scenes = convert_scenes(model, *extras, gltf.nodes);
    if (model.defaultScene >= 0 && static_cast<std::size_t>(model.defaultScene) < gltf.scenes.size())
        gltf.default_scene = static_cast<std::uint32_t>(model.defaultScene);
    // Comes after the nodes exist, because it writes animation targets into them.
    detail::convert_animations(c, gltf);
    return gltf;
}

namespace detail {

std::string percent_decode(std::string_view uri) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(uri.size());
    for (std::size_t i = 0; i < uri.size(); ++i) {
        // Both digits must lie inside the text, so a cut or malformed escape such as "50%" or
        // "%zz" is copied as it stands. "%20" gives 2 * 16 + 0 = 32, a space.
        if (uri[i] == '%' && i + 2 < uri.size() && hex(uri[i + 1]) >= 0 && hex(uri[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2])));
            // Skips the two digits and the loop steps past the rest. Decoded output is not scanned
            // again, so "%2520" becomes "%20".
            i += 2;
        } else {
            out.push_back(uri[i]);
        }
    }
    return out;
}

}  // namespace detail

std::string animation_label(std::uint32_t index) { return "Animation" + std::to_string(index); }

std::string animation_label_path(std::string_view file, std::uint32_t index) {
    // "a.gltf" with index 0 gives "a.gltf#Animation0". The label comes from animation_label, so
    // both functions stay in step.
    return std::string(file) + "#" + animation_label(index);
}

}  // namespace quill::gltf
