// Reading accessors with every offset and length checked against the buffers: a broken file
// gives an error, never a read outside the data.
#include <cstring>
#include <limits>

#include <tiny_gltf.h>

#include "engine/gltf/convert.hpp"

namespace quill::gltf::detail {
namespace {

// A checked view of `count` elements of `element_size` bytes, `stride` apart.
struct ElementView {
    // Points at the first element, with the view's and the accessor's offsets already added. The
    // bytes belong to the model's buffer, so the view must not outlive it.
    const std::uint8_t* data = nullptr;
    std::size_t stride = 0;
};

// Resolves view index to buffer to bytes, checking each step before the next one relies on it. A
// fixed_stride of 0 means the stride comes from the buffer view.
core::Result<ElementView> view_of(const tinygltf::Model& model, int view_index, std::size_t offset, std::size_t count,
                                  std::size_t element_size, std::size_t fixed_stride) {
    if (view_index < 0 || static_cast<std::size_t>(view_index) >= model.bufferViews.size()) return core::fail("bad buffer view");
    const auto& view = model.bufferViews[static_cast<std::size_t>(view_index)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) return core::fail("bad buffer");
    const auto& buffer = model.buffers[static_cast<std::size_t>(view.buffer)].data;
    // Comparing the length with what remains after the offset avoids the sum byteOffset +
    // byteLength, which could wrap round and pass.
    if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
        return core::fail("buffer view outside its buffer");
    // A byteStride of 0 means tightly packed, so elements follow each other at element_size. A
    // caller's fixed stride wins over both.
    const std::size_t stride = fixed_stride ? fixed_stride : (view.byteStride ? view.byteStride : element_size);
    if (stride < element_size && count > 1) return core::fail("stride shorter than an element");
    if (count > 0) {
        // Dividing the limit by the stride tests the product below without computing it, since the
        // product itself could overflow.
        if (count - 1 > (std::numeric_limits<std::size_t>::max() - element_size - offset) / stride)
            return core::fail("accessor too large");
        // The last element needs only its own bytes, not a whole stride. With offset 4, three
        // 12-byte elements and stride 16, the view must hold 4 + 2 * 16 + 12 = 48 bytes.
        if (offset + (count - 1) * stride + element_size > view.byteLength) return core::fail("accessor outside its buffer view");
    }
    return ElementView{buffer.data() + view.byteOffset + offset, stride};
}

// Maps integers to 0..1 when unsigned and -1..1 when signed. The signed range has one extra
// negative value: -128 / 127 is about -1.008, so the result is clamped to -1.
float normalised(const std::uint8_t* p, int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE: return std::max(static_cast<float>(*reinterpret_cast<const std::int8_t*>(p)) / 127.0f, -1.0f);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return static_cast<float>(*p) / 255.0f;
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            // Copied rather than read through a cast pointer, because file offsets don't guarantee
            // the alignment of a wider type.
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return std::max(static_cast<float>(v) / 32767.0f, -1.0f);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return static_cast<float>(v) / 65535.0f;
        }
        default: return 0.0f;
    }
}

// Returns the stored number unscaled. A double holds every 32-bit unsigned value exactly, which a
// float can't above 2^24, so indices pass through unchanged.
double plain(const std::uint8_t* p, int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE: return *reinterpret_cast<const std::int8_t*>(p);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p;
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: return 0.0;
    }
}

struct Layout {
    std::size_t components;
    std::size_t component_size;
};

// Sizes one element, for example 3 components of 4 bytes for a float VEC3. Doubles and signed
// 32-bit integers are refused here, as plain() has no case for them.
core::Result<Layout> layout_of(const tinygltf::Accessor& accessor) {
    const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
    if (components <= 0 || size <= 0 || accessor.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE ||
        accessor.componentType == TINYGLTF_COMPONENT_TYPE_INT)
        return core::fail("unsupported accessor type");
    return Layout{static_cast<std::size_t>(components), static_cast<std::size_t>(size)};
}

// Reads into out (count * components values) with convert(element component pointer).
template <class T, class Convert>
core::Result<void> read_elements(const tinygltf::Model& model, const tinygltf::Accessor& accessor, const Layout& layout,
                                 std::vector<T>& out, Convert convert) {
    const std::size_t element = layout.components * layout.component_size;
    // Bounded before anything is allocated: a broken count must not ask for gigabytes.
    if (accessor.count > (std::size_t{1} << 28) / layout.components) return core::fail("accessor too large");
    // The zeros matter: an accessor without a buffer view keeps them as its values, and sparse
    // entries then overwrite some of them.
    out.assign(accessor.count * layout.components, T{});
    if (accessor.bufferView >= 0) {
        auto view = view_of(model, accessor.bufferView, accessor.byteOffset, accessor.count, element, 0);
        if (!view) return core::fail(view.error());
        bool copied = false;
        // The raw copy skips convert, which is right only because read_floats() never scales float
        // components. An interleaved view has a larger stride and falls through to the loop below,
        // which copied otherwise turns off.
        if constexpr (std::is_same_v<T, float>) {
            // Tightly packed floats, the common case, in one copy.
            copied = accessor.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && view->stride == element;
            if (copied && !out.empty()) std::memcpy(out.data(), view->data, out.size() * sizeof(float));
        }
        for (std::size_t i = 0; !copied && i < accessor.count; ++i)
            for (std::size_t k = 0; k < layout.components; ++k)
                out[i * layout.components + k] = convert(view->data + i * view->stride + k * layout.component_size);
    }
    // Sparse data comes last since it replaces single elements of the base values. A plain
    // accessor is finished here.
    if (!accessor.sparse.isSparse) return {};
    const auto n = static_cast<std::size_t>(std::max(accessor.sparse.count, 0));
    const int index_type = accessor.sparse.indices.componentType;
    const int index_size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(index_type));
    if (index_size <= 0 || index_type == TINYGLTF_COMPONENT_TYPE_FLOAT) return core::fail("bad sparse indices");
    // Sparse indices and values are read as tightly packed: passing the element size as the fixed
    // stride makes view_of() ignore any byteStride of their views.
    auto indices = view_of(model, accessor.sparse.indices.bufferView, static_cast<std::size_t>(std::max(accessor.sparse.indices.byteOffset, 0)),
                           n, static_cast<std::size_t>(index_size), static_cast<std::size_t>(index_size));
    if (!indices) return core::fail(indices.error());
    auto values = view_of(model, accessor.sparse.values.bufferView, static_cast<std::size_t>(std::max(accessor.sparse.values.byteOffset, 0)),
                          n, element, element);
    if (!values) return core::fail(values.error());
    for (std::size_t s = 0; s < n; ++s) {
        const auto target = static_cast<std::size_t>(plain(indices->data + s * indices->stride, index_type));
        // Checked before the write, because the index comes from the file and would otherwise
        // reach beyond out. Earlier entries are already applied at that point, but both callers
        // discard the output on failure.
        if (target >= accessor.count) return core::fail("sparse index out of range");
        for (std::size_t k = 0; k < layout.components; ++k)
            out[target * layout.components + k] = convert(values->data + s * values->stride + k * layout.component_size);
    }
    return {};
}

// Returns null for an index out of range, including negative ones, so callers can report it. The
// pointer refers into the model.
const tinygltf::Accessor* find_accessor(const tinygltf::Model& model, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) return nullptr;
    return &model.accessors[static_cast<std::size_t>(index)];
}

}  // namespace

core::Result<FloatData> read_floats(const tinygltf::Model& model, int index) {
    const auto* accessor = find_accessor(model, index);
    if (!accessor) return core::fail("bad accessor index");
    auto layout = layout_of(*accessor);
    if (!layout) return core::fail(layout.error());
    FloatData out;
    out.components = layout->components;
    const int type = accessor->componentType;
    // Normalising applies only to integer components; floats are taken as stored even when the
    // flag is set.
    const bool scale = accessor->normalized && type != TINYGLTF_COMPONENT_TYPE_FLOAT;
    auto read = read_elements(model, *accessor, *layout, out.values, [type, scale](const std::uint8_t* p) {
        return scale ? normalised(p, type) : static_cast<float>(plain(p, type));
    });
    if (!read) return core::fail(read.error());
    return out;
}

// Accepts unsigned components only, of 8, 16 or 32 bits. The normalized flag is not consulted, so
// values arrive as the stored integers.
core::Result<UintData> read_uints(const tinygltf::Model& model, int index) {
    const auto* accessor = find_accessor(model, index);
    if (!accessor) return core::fail("bad accessor index");
    auto layout = layout_of(*accessor);
    if (!layout) return core::fail(layout.error());
    if (accessor->componentType == TINYGLTF_COMPONENT_TYPE_FLOAT || accessor->componentType == TINYGLTF_COMPONENT_TYPE_BYTE ||
        accessor->componentType == TINYGLTF_COMPONENT_TYPE_SHORT)
        return core::fail("integer accessor expected");
    UintData out;
    out.components = layout->components;
    const int type = accessor->componentType;
    auto read = read_elements(model, *accessor, *layout, out.values,
                              [type](const std::uint8_t* p) { return static_cast<std::uint32_t>(plain(p, type)); });
    if (!read) return core::fail(read.error());
    return out;
}

}  // namespace quill::gltf::detail
