/*
 * Builds one glTF 2.0 scene in memory and returns it in the container form the caller picks. Each
 * array first goes into a Buffer, which answers with an accessor index; the JSON is then assembled
 * around those indices, and the collected bytes leave as a separate string, as a base64 data URI
 * or as the second chunk of a .glb. The arrays must all be added before the buffer length, views
 * and accessors are turned into text, because that text is a snapshot of the Buffer at that
 * moment.
 */
#pragma once
// A small glTF scene written by the tests themselves, as .gltf with a .bin, as .gltf with an
// embedded buffer, or as .glb:
//   Root (extras with a duplicate key, at 1 2 3)
//     Pillar (mesh "Pillar": two primitives; material "Sky" has extras, "Stone" none)
//     Hips (joint; clip "Turn" rotates it) > Spine (joint at 0 1 0; clip "Wave" moves it 0 1 0 -> 0 2 0)
//     Body (skinned mesh, skin joints Hips and Spine)
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sample {

// Pasted into the JSON byte for byte, so the uneven spacing and both "prop" members reach whoever
// reads the scene.
inline constexpr const char* root_extras = R"({ "prop" : "crate",  "prop": "wooden crate" })";
inline constexpr const char* sky_extras = R"({"shader": "Skybox/6 Sided", "blend": "add"})";

enum class Form { Separate, Embedded, Binary };

// `bin` stays empty for Embedded and Binary, whose bytes already sit inside `main`.
struct Files {
    std::string main;  // the .gltf JSON or the .glb bytes
    std::string bin;  // the .bin of Separate
};

// Packs arrays into one byte string and records one view and one accessor for each, so an accessor
// and its view have the same index.
class Buffer {
public:
    // `count` is in elements of `type`, not in floats: nine floats as VEC3 are 3 elements. The
    // caller has to keep the two in step.
    int floats(const std::vector<float>& values, const char* type, std::size_t count) {
        return add(values.data(), values.size() * 4, 5126, type, count);
    }
    int u16s(const std::vector<std::uint16_t>& values, const char* type, std::size_t count) {
        return add(values.data(), values.size() * 2, 5123, type, count);
    }
    const std::string& bytes() const { return bytes_; }
    std::string views_json() const { return join(views_); }
    std::string accessors_json() const { return join(accessors_); }

private:
    // Pads before appending so that each array starts on a 4-byte boundary, which float data
    // needs. In this scene the indices end at byte 42, so the joints after them start at 44. The
    // padding belongs to no view: `size` covers only the array itself.
    int add(const void* data, std::size_t size, int component, const char* type, std::size_t count) {
        while (bytes_.size() % 4) bytes_.push_back('\0');
        const std::size_t offset = bytes_.size();
        bytes_.append(static_cast<const char*>(data), size);
        views_.push_back(R"({"buffer": 0, "byteOffset": )" + std::to_string(offset) + R"(, "byteLength": )" + std::to_string(size) + "}");
        accessors_.push_back(R"({"bufferView": )" + std::to_string(views_.size() - 1) + R"(, "componentType": )" +
                             std::to_string(component) + R"(, "count": )" + std::to_string(count) + R"(, "type": ")" + type + "\"}");
        return static_cast<int>(accessors_.size() - 1);
    }
    static std::string join(const std::vector<std::string>& items) {
        std::string out;
        for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
        return out;
    }
    std::string bytes_;
    std::vector<std::string> views_, accessors_;
};

// Turns each 3 bytes into 4 characters of 6 bits. A final group of 1 or 2 bytes is filled with
// zero bits and marked with two or one '=': the single byte "M" gives "TQ==".
inline std::string base64(const std::string& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to an unsigned byte stops a char of 0x80 or above from being sign-extended and
        // setting the bits of its neighbours.
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 2]);
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? table[n & 63] : '=';
    }
    return out;
}

// Writes the low byte first, as .glb requires on any host: 12 becomes 0C 00 00 00.
inline void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Takes both parts by value because it pads them to 4 bytes: spaces keep the JSON valid, zeros
// suit the binary chunk. Padding comes first so that the lengths written below include it.
inline std::string glb(std::string json, std::string bin) {
    while (json.size() % 4) json.push_back(' ');
    while (bin.size() % 4) bin.push_back('\0');
    std::string out = "glTF";
    put_u32(out, 2);
    // The total counts the 12-byte file header and an 8-byte header (length, then type) before
    // each of the two chunks.
    put_u32(out, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    put_u32(out, static_cast<std::uint32_t>(json.size()));
    put_u32(out, 0x4E4F534A);
    out += json;
    put_u32(out, static_cast<std::uint32_t>(bin.size()));
    put_u32(out, 0x004E4942);
    out += bin;
    return out;
}

// `bin_name` is the .bin's URI for the Separate form.
inline Files scene(Form form, const std::string& bin_name = "scene.bin") {
    // The order of these calls fixes the accessor numbers, 0 for positions up to 7 for turns, and
    // the layout, which comes to 308 bytes.
    Buffer b;
    const int positions = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    const int indices = b.u16s({0, 1, 2}, "SCALAR", 3);
    // Four joint slots per vertex, holding positions in the skin's joint list rather than node
    // numbers. With the weights below, vertex 0 follows Hips alone and vertices 1 and 2 follow
    // Spine alone.
    const int joints = b.u16s({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 3);
    const int weights = b.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 3);
    // Two column-major 4x4 matrices. Steps of 5 hit the diagonal (0, 5, 10, 15), giving two
    // identities, and elements 12 to 14 of each hold its translation, so 13 is y.
    std::vector<float> binds(32, 0.0f);
    for (int m = 0; m < 2; ++m)
        for (int d = 0; d < 4; ++d) binds[static_cast<std::size_t>(m * 16 + d * 5)] = 1.0f;
    binds[16 + 13] = -1.0f;  // the second joint's inverse bind moves down by 1
    const int inverse_binds = b.floats(binds, "MAT4", 2);
    const int times = b.floats({0, 1}, "SCALAR", 2);
    const int moves = b.floats({0, 1, 0, 0, 2, 0}, "VEC3", 2);
    // Quaternions in x, y, z, w order: no rotation at time 0, then 90 degrees about y at time 1.
    const int turns = b.floats({0, 0, 0, 1, 0, 0.70710678f, 0, 0.70710678f}, "VEC4", 2);
    const auto n = [](int i) { return std::to_string(i); };

    std::string buffer = R"({"byteLength": )" + std::to_string(b.bytes().size());
    // Binary adds no uri, which in a .glb means that the buffer is the binary chunk.
    if (form == Form::Separate) buffer += R"(, "uri": ")" + bin_name + "\"";
    if (form == Form::Embedded) buffer += R"(, "uri": "data:application/octet-stream;base64,)" + base64(b.bytes()) + "\"";
    buffer += "}";

    // Left without a closing brace so that Body can append its joints and weights. The three
    // primitives share this one position accessor.
    const std::string attributes = R"("POSITION": )" + n(positions);
    // Nodes are referred to by their place in the array: Root 0, Pillar 1, Hips 2, Spine 3, Body
    // 4. Children, skin joints and animation targets use these numbers, so inserting a node means
    // renumbering them all.
    std::string json = R"({
  "asset": {"version": "2.0"},
  "scene": 0,
  "scenes": [{"nodes": [0]}],
  "nodes": [
    {"name": "Root", "children": [1, 2, 4], "translation": [1, 2, 3], "extras": )" + std::string(root_extras) + R"(},
    {"name": "Pillar", "mesh": 0},
    {"name": "Hips", "children": [3]},
    {"name": "Spine", "translation": [0, 1, 0]},
    {"name": "Body", "mesh": 1, "skin": 0}
  ],
  "meshes": [
    {"name": "Pillar", "primitives": [{"attributes": {)" + attributes + R"(}, "indices": )" + n(indices) + R"(, "material": 0},
                                      {"attributes": {)" + attributes + R"(}, "material": 1}]},
    {"name": "Body", "primitives": [{"attributes": {)" + attributes + R"(, "JOINTS_0": )" + n(joints) + R"(, "WEIGHTS_0": )" + n(weights) + R"(}}]}
  ],
  "materials": [
    {"name": "Sky", "extensions": {"KHR_materials_unlit": {}}, "alphaMode": "BLEND", "extras": )" + std::string(sky_extras) + R"(},
    {"name": "Stone", "pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.25, 1, 1], "metallicFactor": 0}, "emissiveFactor": [2, 0, 0]}
  ],
  "skins": [{"joints": [2, 3], "inverseBindMatrices": )" + n(inverse_binds) + R"(}],
  "animations": [
    {"name": "Wave", "channels": [{"sampler": 0, "target": {"node": 3, "path": "translation"}}],
     "samplers": [{"input": )" + n(times) + R"(, "output": )" + n(moves) + R"(}]},
    {"name": "Turn", "channels": [{"sampler": 0, "target": {"node": 2, "path": "rotation"}}],
     "samplers": [{"input": )" + n(times) + R"(, "output": )" + n(turns) + R"(}]}
  ],
  "buffers": [)" + buffer + R"(],
  "bufferViews": [)" + b.views_json() + R"(],
  "accessors": [)" + b.accessors_json() + R"(]
})";
    if (form == Form::Binary) return Files{glb(json, b.bytes()), {}};
    return Files{json, form == Form::Separate ? b.bytes() : std::string()};
}

}  // namespace sample
