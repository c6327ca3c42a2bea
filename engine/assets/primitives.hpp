#pragma once
// Meshes built in code: shapes that effects share instead of loading them from files.
#include <cstdint>

#include "engine/assets/mesh.hpp"

namespace quill::assets {

// A sphere from an icosahedron whose triangles are split in four `subdivisions` times (the
// vertices pushed out to the radius): positions, outward normals, equirectangular UVs and 32-bit
// indices, counter-clockwise seen from outside.
Mesh icosphere(float radius, std::uint32_t subdivisions);

}  // namespace quill::assets
