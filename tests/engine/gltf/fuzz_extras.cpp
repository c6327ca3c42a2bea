// The extras reader on any bytes: as a .glb or as glTF JSON text. Every extras text it hands out
// must itself be one strict JSON value.
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/gltf/gltf.hpp"
#include "engine/json/json.hpp"

namespace {

void check(const std::vector<std::optional<std::string>>& texts) {
    for (const auto& text : texts)
        if (text && !quill::json::parse(*text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string_view chunk = quill::gltf::glb_json_chunk(bytes);
    const std::string_view text = chunk.empty() ? std::string_view(reinterpret_cast<const char*>(data), size) : chunk;
    const auto index = quill::gltf::read_extras(text);
    if (!index) return 0;
    check(index->nodes);
    check(index->materials);
    check(index->meshes);
    check(index->scenes);
    return 0;
}
