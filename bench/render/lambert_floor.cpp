/*
 * Draws a flat list of world-space triangles with a minimal one-light program and times it, as a
 * lower bound for the frame time. The floor's buffers, vertex layout and matrix are set up once,
 * so a timed frame only clears, issues one draw, waits for the GPU and presents. The timing loop
 * takes the drawing as a callback, which lets other floors, or an empty callback, be measured
 * under the same clear and present. It needs a current SDL OpenGL context and leaves the sRGB
 * store switched off.
 */
#include "lambert_floor.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <span>

#include <SDL2/SDL.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gl_objects.hpp"

namespace bench {
namespace gl = quill::render::gl;

namespace {

constexpr const char* VERTEX = R"(#version 450 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_view_projection;
out vec3 v_normal;
void main() {
    v_normal = a_normal;
    gl_Position = u_view_projection * vec4(a_position, 1.0);
}
)";

// The light adds to a constant 0.1, so a surface facing it gets 0.1 + 0.9 = 1.0 and one turned
// away stays at 0.1.
constexpr const char* FRAGMENT = R"(#version 450 core
in vec3 v_normal;
out vec4 out_color;
void main() {
    float lambert = max(dot(normalize(v_normal), normalize(vec3(0.35, 1.0, 0.25))), 0.0);
    out_color = vec4(vec3(0.1 + 0.9 * lambert), 1.0);
}
)";

}  // namespace

LambertFloor make_lambert_floor(const WorldTriangles& triangles, const glm::mat4& view_projection) {
    auto program = gl::make_program(VERTEX, FRAGMENT);
    if (!program) {
        std::fprintf(stderr, "floor program: %s\n", program.error().c_str());
        std::exit(1);
    }
    // The vertex count comes from the positions alone, so there must be a normal for each of them
    // or the draw would read past the normal buffer.
    LambertFloor floor{std::move(*program), gl::make_buffer(std::as_bytes(std::span(triangles.positions))),
                       gl::make_buffer(std::as_bytes(std::span(triangles.normals))), gl::make_vertex_array(),
                       static_cast<int>(triangles.positions.size())};
    const GLuint vao = floor.vao.id();
    glEnableVertexArrayAttrib(vao, 0);
    glVertexArrayVertexBuffer(vao, 0, floor.positions.id(), 0, sizeof(glm::vec3));
    glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribBinding(vao, 0, 0);
    glEnableVertexArrayAttrib(vao, 1);
    glVertexArrayVertexBuffer(vao, 1, floor.normals.id(), 0, sizeof(glm::vec3));
    glVertexArrayAttribFormat(vao, 1, 3, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribBinding(vao, 1, 1);
    // Set once, straight on the program object without binding it; the matrix stays with the
    // program, so the floor can only show this one view.
    glProgramUniformMatrix4fv(floor.program.id(), glGetUniformLocation(floor.program.id(), "u_view_projection"), 1, GL_FALSE,
                              glm::value_ptr(view_projection));
    return floor;
}

bool window_stores_srgb() {
    // Starts as linear, so a query that fails and writes nothing reads as no sRGB store.
    GLint encoding = GL_LINEAR;
    glGetNamedFramebufferAttachmentParameteriv(0, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
    return encoding == GL_SRGB;
}

std::vector<double> time_window_frames(int width, int height, int frames, const std::function<void()>& draw) {
    // The window's own framebuffer and present, as the game's frames use them; stores go through
    // the sRGB encode when the window's do, as the game's direct frames do.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    const bool srgb = window_stores_srgb();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // glClear leaves the depth buffer alone while depth writes are masked, and a side that ran
    // before may have left them off.
    glDepthMask(GL_TRUE);
    if (srgb) glEnable(GL_FRAMEBUFFER_SRGB);
    std::vector<double> times;
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        glClearColor(0.5f, 0.6f, 0.7f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
        // Without this wait the clock would measure little more than the queueing of commands. The
        // present comes after it and is timed too.
        glFinish();
        SDL_GL_SwapWindow(window);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    glDisable(GL_FRAMEBUFFER_SRGB);
    return times;
}

std::vector<double> time_lambert_frames(const LambertFloor& floor, int width, int height, int frames) {
    // Set on every call, because the game's frames run in between and leave their own state.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(floor.program.id());
    glBindVertexArray(floor.vao.id());
    auto times = time_window_frames(width, height, frames, [&floor] { glDrawArrays(GL_TRIANGLES, 0, floor.vertex_count); });
    glBindVertexArray(0);
    glUseProgram(0);
    return times;
}

}  // namespace bench
