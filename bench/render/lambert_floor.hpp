#pragma once
// The floor of the frame-time harness: the same triangles drawn by a bare OpenGL program with a
// one-light Lambert shader, in the same window, nothing else.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl_objects.hpp"

namespace bench {

struct WorldTriangles {
    std::vector<glm::vec3> positions;  // three per triangle, world space
    std::vector<glm::vec3> normals;
};

// The floor's GL objects, uploaded once.
struct LambertFloor {
    quill::render::gl::Program program;
    quill::render::gl::Buffer positions;
    quill::render::gl::Buffer normals;
    quill::render::gl::VertexArray vao;
    int vertex_count = 0;
};

// Exits with a message when the program does not build.
LambertFloor make_lambert_floor(const WorldTriangles& triangles, const glm::mat4& view_projection);

// Whether the window's back buffer stores through the sRGB encode.
bool window_stores_srgb();

// Frame times in seconds of `frames` frames of width x height in the current window's
// framebuffer: clear, `draw`, glFinish and present, with the window's sRGB store when it has one.
std::vector<double> time_window_frames(int width, int height, int frames, const std::function<void()>& draw);

// time_window_frames drawing the floor. Sets the GL state it needs on entry and unbinds its
// objects on return, so the game's frames can take turns with it.
std::vector<double> time_lambert_frames(const LambertFloor& floor, int width, int height, int frames);

}  // namespace bench
