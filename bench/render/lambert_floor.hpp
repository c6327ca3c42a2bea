#pragma once
// The floor of the frame-time harness: the same triangles drawn by a bare OpenGL program with a
// one-light Lambert shader, in the same window, nothing else.
#include <vector>

#include <glm/glm.hpp>

namespace bench {

struct WorldTriangles {
    std::vector<glm::vec3> positions;  // three per triangle, world space
    std::vector<glm::vec3> normals;
};

// Frame times in seconds of `frames` frames of width x height after `warmup` untimed ones, drawn
// into the current window's framebuffer, each waited for with glFinish and presented.
std::vector<double> time_lambert_frames(const WorldTriangles& triangles, const glm::mat4& view_projection, int width, int height,
                                        int warmup, int frames);

}  // namespace bench
