#pragma once
// Meshes built in code for effects: flat strips that a transform stretches into place, quads and cubes.
#include "engine/assets/mesh.hpp"

namespace quill::assets {

// A flat quad in the local X-Z plane facing +Y, one unit long from z = 0 to z = 1, start_width
// wide at z = 0 and end_width wide at z = 1 (equal widths give a rectangle). U runs along the
// length, V across; 32-bit indices, positions, normals and UVs only.
Mesh strip_mesh(float start_width, float end_width);

// A width x height rectangle in the local X-Y plane facing +Z, centred on the origin; U runs
// along X, V down from the top edge (v = 0 at +Y), so a texture shows upright seen from +Z.
Mesh rectangle_mesh(float width, float height);

// A cube of half_size on every axis about the origin: 24 vertices (flat normals per face), UVs
// covering each face, counter-clockwise seen from outside.
Mesh cube_mesh(float half_size);

}  // namespace quill::assets
