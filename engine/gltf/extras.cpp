// Extras exactly as the file writes them. The strict reader finds each extras value (its DOM keeps
// member order and duplicate keys); the text handed out is the file's own slice of that value,
// so nothing is re-serialised.
#include <cstring>

#include "engine/gltf/convert.hpp"
#include "engine/json/json.hpp"

namespace quill::gltf {
namespace {

std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

// Where each line starts; the reader counts lines at LF only.
std::vector<std::size_t> line_starts(std::string_view text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    return starts;
}

std::size_t skip_string(std::string_view text, std::size_t at) {
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at + 1;
    }
    return text.size();
}

// The end of the (already validated) value that starts at `at`.
std::size_t skip_value(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    if (text[at] == '"') return skip_string(text, at);
    if (text[at] != '{' && text[at] != '[') {
        while (at < text.size() && !std::strchr(",]} \t\r\n", text[at])) ++at;
        return at;
    }
    std::size_t depth = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            at = skip_string(text, at);
            continue;
        }
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') {
            if (--depth == 0) return at + 1;
        }
        ++at;
    }
    return text.size();
}

struct Slicer {
    std::string_view text;
    std::vector<std::size_t> starts;

    std::string slice(const json::Value& value) const {
        if (value.line == 0 || value.line > starts.size()) return {};
        const std::size_t begin = starts[value.line - 1] + value.column - 1;
        if (begin >= text.size()) return {};
        return std::string(text.substr(begin, skip_value(text, begin) - begin));
    }

    // The extras of each element of the root's array `key`.
    std::vector<std::optional<std::string>> extras_of(const json::Value& root, std::string_view key) const {
        std::vector<std::optional<std::string>> out;
        const json::Value* list = root.find(key);
        if (!list || list->kind != json::Kind::Array) return out;
        out.reserve(list->items.size());
        for (const auto& item : list->items) {
            const json::Value* extras = item.kind == json::Kind::Object ? item.find("extras") : nullptr;
            out.push_back(extras ? std::optional<std::string>(slice(*extras)) : std::nullopt);
        }
        return out;
    }
};

}  // namespace

std::string_view glb_json_chunk(std::span<const std::uint8_t> bytes) {
    constexpr std::uint32_t json_chunk = 0x4E4F534A;  // "JSON"
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) return {};
    const std::uint32_t length = read_u32(bytes, 12);
    if (read_u32(bytes, 16) != json_chunk || length > bytes.size() - 20) return {};
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + 20, length);
}

core::Result<ExtrasIndex> read_extras(std::string_view json_text) {
    auto dom = json::parse(json_text);
    if (!dom) return core::fail(dom.error());
    return detail::extras_from_dom(*dom, json_text);
}

namespace detail {

core::Result<ExtrasIndex> extras_from_dom(const json::Value& root, std::string_view json_text) {
    if (root.kind != json::Kind::Object) return core::fail("a glTF file is a JSON object");
    const Slicer slicer{json_text, line_starts(json_text)};
    ExtrasIndex index;
    index.nodes = slicer.extras_of(root, "nodes");
    index.materials = slicer.extras_of(root, "materials");
    index.meshes = slicer.extras_of(root, "meshes");
    index.scenes = slicer.extras_of(root, "scenes");
    return index;
}

}  // namespace detail

}  // namespace quill::gltf
