/*
 * Keeps the GPU copies of meshes and images in step with their stores. Each sync first erases
 * entries whose asset has left, then walks the store and compares revisions, so an unchanged asset
 * is skipped. A changed one is checked, uploaded and stamped with its revision; one that cannot be
 * drawn is stamped as well, which prevents a retry and a repeated warning. find_mesh and
 * find_image read the same maps and return null when there is nothing to draw.
 */
#include "engine/render/gpu_assets.hpp"

#include <vector>

#include "engine/core/log.hpp"

namespace quill::render {
namespace {

GpuMesh upload(const assets::Mesh& mesh) {
    MeshSource source;
    source.positions = mesh.positions;
    source.normals = mesh.normals;
    source.uv0 = mesh.uv0;
    source.uv1 = mesh.uv1;
    source.joints = mesh.joints;
    source.weights = mesh.weights;
    // Declared outside the branch because source only views the data: the vector has to live until
    // upload_mesh has read it.
    std::vector<std::uint32_t> unrolled;
    if (mesh.topology == assets::PrimitiveTopology::TriangleStrip) {
        unrolled = assets::triangle_indices(mesh);
        source.indices32 = unrolled;
    } else if (const auto* small = std::get_if<std::vector<std::uint16_t>>(&mesh.indices)) {
        source.indices16 = *small;
    } else if (const auto* large = std::get_if<std::vector<std::uint32_t>>(&mesh.indices)) {
        source.indices32 = *large;
    }
    // A mesh with no indices leaves both index spans empty, and upload_mesh then counts vertices
    // instead.
    return upload_mesh(source);
}

// Other topologies get an empty GpuMesh in sync_meshes, which find_mesh reports as null.
bool drawable(const assets::Mesh& mesh) {
    return mesh.topology == assets::PrimitiveTopology::TriangleList || mesh.topology == assets::PrimitiveTopology::TriangleStrip;
}

GLenum gl_address(assets::AddressMode mode) {
    switch (mode) {
        case assets::AddressMode::ClampToEdge: return GL_CLAMP_TO_EDGE;
        case assets::AddressMode::Repeat: return GL_REPEAT;
        case assets::AddressMode::MirrorRepeat: return GL_MIRRORED_REPEAT;
        case assets::AddressMode::ClampToBorder: return GL_CLAMP_TO_BORDER;
    }
    // Reached only by a value outside the enumeration.
    return GL_REPEAT;
}

// mipmapped says whether the texture really has a mip chain; without one the sampler's mipmap
// filter is ignored and a plain minifying filter is set.
void apply_sampler(GLuint texture, const assets::SamplerDescriptor& s, bool mipmapped) {
    const bool linear = s.min_filter == assets::FilterMode::Linear;
    GLenum min = linear ? GL_LINEAR : GL_NEAREST;
    if (mipmapped) {
        const bool linear_mips = s.mipmap_filter == assets::FilterMode::Linear;
        min = linear ? (linear_mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                     : (linear_mips ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    }
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, s.mag_filter == assets::FilterMode::Linear ? GL_LINEAR : GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, static_cast<GLint>(gl_address(s.address_mode_u)));
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, static_cast<GLint>(gl_address(s.address_mode_v)));
    glTextureParameteri(texture, GL_TEXTURE_WRAP_R, static_cast<GLint>(gl_address(s.address_mode_w)));
    glTextureParameterf(texture, GL_TEXTURE_MIN_LOD, s.lod_min_clamp);
    glTextureParameterf(texture, GL_TEXTURE_MAX_LOD, s.lod_max_clamp);
    // 1 is GL's default and means no anisotropy, so it is left alone.
    if (s.anisotropy_clamp > 1) glTextureParameterf(texture, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(s.anisotropy_clamp));
}

struct PixelFormat {
    GLenum format;
    GLenum type;
};

// Describes the texels in CPU memory, and has to agree with the format gl_internal_format picks
// for the GPU side. The sRGB format shares its entry with the linear one because only the internal
// format carries the encoding.
PixelFormat pixel_format(assets::TextureFormat format) {
    switch (format) {
        case assets::TextureFormat::R8Unorm: return {GL_RED, GL_UNSIGNED_BYTE};
        case assets::TextureFormat::Rg8Unorm: return {GL_RG, GL_UNSIGNED_BYTE};
        case assets::TextureFormat::Rgba8Unorm:
        case assets::TextureFormat::Rgba8UnormSrgb: return {GL_RGBA, GL_UNSIGNED_BYTE};
        case assets::TextureFormat::Rgba16Float: return {GL_RGBA, GL_HALF_FLOAT};
        case assets::TextureFormat::Rgba32Float: return {GL_RGBA, GL_FLOAT};
    }
    return {GL_RGBA, GL_UNSIGNED_BYTE};
}

// Why an image cannot go to the GPU, or empty when it can.
std::string upload_problem(const GpuAssets& gpu, const assets::Image& image) {
    if (image.width == 0 || image.height == 0 || image.depth == 0) return "it has no texels";
    const int limit = image.dimension == assets::TextureDimension::D3 ? gpu.max_3d_size : gpu.max_2d_size;
    // Compared as unsigned, so a huge size is refused here instead of turning negative when upload
    // casts it to int. Depth counts only for 3D images.
    if (image.width > static_cast<std::uint32_t>(limit) || image.height > static_cast<std::uint32_t>(limit) ||
        (image.dimension == assets::TextureDimension::D3 && image.depth > static_cast<std::uint32_t>(limit)))
        return "it is larger than the GPU allows (" + std::to_string(limit) + ")";
    // The sizes are below the GPU limit (at most 2^16 each here), so the product cannot overflow.
    if (image.view == assets::TextureViewDimension::Cube &&
        (image.dimension != assets::TextureDimension::D2 || image.layers != assets::CUBE_FACES || image.width != image.height))
        return "its cube view needs six square layers";
    if (image.view != assets::TextureViewDimension::Cube && image.layers != 1) return "it has layers but no view that uses them";
    // The exact match keeps GL from reading past the vector during the upload. Empty data passes:
    // upload then allocates the texture without filling it.
    if (!image.data.empty() && image.data.size() != image.texel_count() * image.texel_size())
        return "its texels do not match its size";
    return {};
}

// Expects an image that upload_problem has accepted, since the sizes are cast and the texels read
// without further checks. The revision stays 0 for the caller to set.
GpuImage upload(const assets::Image& image) {
    GpuImage out;
    const GLenum internal = gl_internal_format(image.format);
    const PixelFormat pixels = pixel_format(image.format);
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height), d = static_cast<int>(image.depth);
    const assets::SamplerDescriptor sampler = image.sampler.value_or(assets::linear_repeat_sampler());
    // Rows are packed without padding. Under GL's default alignment of 4, a one-byte format 5
    // texels wide would be read as 8 bytes per row, skewing the picture and running past the data.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (image.dimension == assets::TextureDimension::D3) {
        out.texture = gl::make_texture_3d(internal, w, h, d);
        out.volume = true;
        if (!image.data.empty()) glTextureSubImage3D(out.texture.id(), 0, 0, 0, 0, w, h, d, pixels.format, pixels.type, image.data.data());
        apply_sampler(out.texture.id(), sampler, false);
    } else if (image.view == assets::TextureViewDimension::Cube) {
        // A cube's layers keep their rows top first, which is how GL orders a face's rows.
        out.texture = gl::make_texture_cube(internal, w, h);
        out.cube = true;
        if (!image.data.empty())
            glTextureSubImage3D(out.texture.id(), 0, 0, 0, 0, w, h, assets::CUBE_FACES, pixels.format, pixels.type, image.data.data());
        assets::SamplerDescriptor cube_sampler = sampler;
        cube_sampler.mipmap_filter = assets::FilterMode::Nearest;
        apply_sampler(out.texture.id(), cube_sampler, false);
        // Has to follow apply_sampler, which has just written the image's own wrap modes.
        glTextureParameteri(out.texture.id(), GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(out.texture.id(), GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        // Mip chains only when sampled with mips; images are stored top row first, which the
        // texture coordinates of glTF expect as is.
        const bool mipmapped = sampler.mipmap_filter == assets::FilterMode::Linear;
        // A 256 by 64 image gets 9 levels. A 1 by 1 image gets a single level even when mips are
        // wanted, hence the tests on levels below.
        out.levels = mipmapped ? gl::full_mip_levels(w, h) : 1;
        out.texture = gl::make_texture_2d(internal, w, h, out.levels);
        if (!image.data.empty()) glTextureSubImage2D(out.texture.id(), 0, 0, 0, w, h, pixels.format, pixels.type, image.data.data());
        // Builds the smaller levels from level 0, so the texels must already be there.
        if (out.levels > 1) glGenerateTextureMipmap(out.texture.id());
        apply_sampler(out.texture.id(), sampler, out.levels > 1);
    }
    out.size = {w, h, d};
    // The alignment is state of the whole context, so GL's default is put back for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return out;
}

gl::Texture one_texel(GLenum internal_format, glm::vec4 value) {
    gl::Texture texture = gl::make_texture_2d(internal_format, 1, 1);
    glTextureSubImage2D(texture.id(), 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, &value);
    glTextureParameteri(texture.id(), GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture.id(), GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

// The order follows the fields of StandInTextures: white, black, flat normal. The normal is kept
// in half floats because 8 bits cannot hold 0.5, which would fall at 127.5 of 255.
StandInTextures make_stand_ins() {
    return {one_texel(GL_RGBA8, glm::vec4(1.0f)), one_texel(GL_RGBA8, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)),
            one_texel(GL_RGBA16F, glm::vec4(0.5f, 0.5f, 1.0f, 1.0f))};
}

template <class Map, class Store>
void drop_missing(Map& map, const Store& store) {
    // A revision of 0 is taken to mean that the store no longer has the asset. Erasing the entry
    // destroys its wrappers, which deletes the GL objects.
    std::erase_if(map, [&store](const auto& entry) { return store.revision({entry.first}) == 0; });
}

}  // namespace

GLenum gl_internal_format(assets::TextureFormat format) {
    switch (format) {
        case assets::TextureFormat::R8Unorm: return GL_R8;
        case assets::TextureFormat::Rg8Unorm: return GL_RG8;
        case assets::TextureFormat::Rgba8Unorm: return GL_RGBA8;
        case assets::TextureFormat::Rgba8UnormSrgb: return GL_SRGB8_ALPHA8;
        case assets::TextureFormat::Rgba16Float: return GL_RGBA16F;
        case assets::TextureFormat::Rgba32Float: return GL_RGBA32F;
    }
    return 0;
}

void sync_meshes(GpuAssets& gpu, const assets::Assets<assets::Mesh>& meshes) {
    drop_missing(gpu.meshes, meshes);
    meshes.for_each([&](assets::AssetId<assets::Mesh> id, const assets::Mesh& mesh) {
        const std::uint64_t revision = meshes.revision(id);
        // A new id gets an entry with revision 0, which differs from that of a stored asset, so
        // the first sync uploads it.
        auto& entry = gpu.meshes[id.value];
        if (entry.revision == revision) return;
        entry.revision = revision;
        // The assignment also frees the GPU objects of the previous revision.
        entry.mesh = drawable(mesh) ? upload(mesh) : GpuMesh{};
    });
}

void sync_images(GpuAssets& gpu, assets::Assets<assets::Image>& images) {
    // A limit of 0 means not read yet; both are read together, once a context is current.
    if (gpu.max_3d_size == 0) {
        glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &gpu.max_3d_size);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gpu.max_2d_size);
    }
    if (!gpu.stand_ins) gpu.stand_ins = make_stand_ins();
    drop_missing(gpu.images, images);
    for (const auto id : images.ids()) {
        const std::uint64_t revision = images.revision(id);
        auto& entry = gpu.images[id.value];
        if (entry.revision == revision) continue;
        const assets::Image* found = images.get(id);
        // The revision is not stamped here, so the next sync tries this image again.
        if (!found) continue;
        const assets::Image& image = *found;
        // Texels already dropped after an earlier upload: the GPU copy is still the picture.
        if (image.data.empty() && entry.texture && !image.keep_cpu_data) {
            // Catches up with the revision and keeps the texture. An image without a texture does
            // not come here, even when its data is empty.
            entry.revision = revision;
            continue;
        }
        if (const std::string problem = upload_problem(gpu, image); !problem.empty()) {
            log::warn("image {} not drawn: {}", id.value, problem);
            // Dropping the old texture makes find_image return null instead of an outdated
            // picture. The revision is set afterwards because the fresh entry starts at 0.
            entry = GpuImage{};
            entry.revision = revision;
            continue;
        }
        entry = upload(image);
        entry.revision = revision;
        if (!image.keep_cpu_data && !image.data.empty())
            if (assets::Image* owned = images.get_mut(id)) {
                // Assigning a new vector releases the memory, where clear() would keep the
                // capacity.
                owned->data = std::vector<std::uint8_t>();
                // Read again because the access through get_mut may have raised the revision;
                // without this the next sync could take our own edit for a change.
                entry.revision = images.revision(id);
            }
    }
}

// The pointer survives the adding of other meshes, since unordered_map does not move its elements,
// but not the erasing of this entry by sync_meshes.
const GpuMesh* find_mesh(const GpuAssets& gpu, std::uint64_t id) {
    const auto it = gpu.meshes.find(id);
    return it == gpu.meshes.end() || it->second.mesh.element_count == 0 ? nullptr : &it->second.mesh;
}

// Null also covers an image that was refused, whose entry exists without a texture.
const GpuImage* find_image(const GpuAssets& gpu, std::uint64_t id) {
    const auto it = gpu.images.find(id);
    return it == gpu.images.end() || !it->second.texture ? nullptr : &it->second;
}

}  // namespace quill::render
