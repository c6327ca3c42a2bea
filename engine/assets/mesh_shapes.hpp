#pragma once
// Meshes built in code for effects: flat strips that a transform stretches into place.
#include "engine/assets/mesh.hpp"

namespace quill::assets {

// A flat quad in the local X-Z plane facing +Y, one unit long from z = 0 to z = 1, start_width
// wide at z = 0 and end_width wide at z = 1 (equal widths give a rectangle). U runs along the
// length, V across; 32-bit indices, positions, normals and UVs only.
Mesh strip_mesh(float start_width, float end_width);

}  // namespace quill::assets
