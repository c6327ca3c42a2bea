/*
 * Creates OpenGL objects through direct state access, so no binding point is disturbed, and hands
 * each back in an owning wrapper. Buffers and textures get their storage at creation, while a
 * StreamBuffer swaps in a larger buffer when its data outgrows it. Programs go through compile
 * once per stage and are then linked, with a failure returned as text. The remaining functions
 * query a framebuffer's attachments or count mip levels. All but the mip count need a current
 * context.
 */
#include "engine/render/gl_objects.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <vector>

#include "engine/core/log.hpp"

namespace quill::render::gl {

void delete_buffer(GLuint id) { glDeleteBuffers(1, &id); }
void delete_texture(GLuint id) { glDeleteTextures(1, &id); }
void delete_framebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
void delete_vertex_array(GLuint id) { glDeleteVertexArrays(1, &id); }
void delete_program(GLuint id) { glDeleteProgram(id); }
void delete_sampler(GLuint id) { glDeleteSamplers(1, &id); }

Buffer make_buffer(std::span<const std::byte> bytes, GLbitfield flags) {
    GLuint id = 0;
    glCreateBuffers(1, &id);
    // A zero-sized store is an error in GL; keep one byte so empty data still gets a valid name.
    const auto size = static_cast<GLsizeiptr>(std::max<std::size_t>(bytes.size(), 1));
    glNamedBufferStorage(id, size, bytes.empty() ? nullptr : bytes.data(), flags);
    return Buffer(id);
}

void StreamBuffer::upload(std::span<const std::byte> bytes) {
    if (!buffer || bytes.size() > capacity) {
        // Rounds up to a power of two, at least 256, so slowly growing data seldom reallocates:
        // 300 bytes get 512, and later uploads of up to 512 reuse that buffer. The old capacity is
        // a floor, so it never shrinks.
        capacity = std::max<std::size_t>(std::bit_ceil(std::max<std::size_t>(bytes.size(), 256)), capacity);
        GLuint id = 0;
        glCreateBuffers(1, &id);
        glNamedBufferData(id, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        // Assigning deletes the previous buffer and changes the id, so a binding made with the old
        // id has to be made again.
        buffer = Buffer(id);
    }
    if (!bytes.empty()) glNamedBufferSubData(buffer.id(), 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
}

Texture make_texture_2d(GLenum internal_format, int width, int height, int levels) {
    GLuint id = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &id);
    glTextureStorage2D(id, levels, internal_format, width, height);
    return Texture(id);
}

Texture make_texture_2d_multisample(GLenum internal_format, int width, int height, int samples) {
    GLuint id = 0;
    glCreateTextures(GL_TEXTURE_2D_MULTISAMPLE, 1, &id);
    // The last argument asks for the same sample positions in every texel.
    glTextureStorage2DMultisample(id, samples, internal_format, width, height, GL_TRUE);
    return Texture(id);
}

Texture make_texture_cube(GLenum internal_format, int width, int height) {
    GLuint id = 0;
    glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &id);
    // For a cube map the 2D storage call allocates all six faces at once.
    glTextureStorage2D(id, 1, internal_format, width, height);
    return Texture(id);
}

Texture make_texture_3d(GLenum internal_format, int width, int height, int depth) {
    GLuint id = 0;
    glCreateTextures(GL_TEXTURE_3D, 1, &id);
    glTextureStorage3D(id, 1, internal_format, width, height, depth);
    return Texture(id);
}

Framebuffer make_framebuffer() {
    GLuint id = 0;
    glCreateFramebuffers(1, &id);
    return Framebuffer(id);
}

VertexArray make_vertex_array() {
    GLuint id = 0;
    glCreateVertexArrays(1, &id);
    return VertexArray(id);
}

namespace {

GLint attachment_parameter(GLuint framebuffer, GLenum attachment, GLenum name) {
    GLint value = 0;
    glGetNamedFramebufferAttachmentParameteriv(framebuffer, attachment, name, &value);
    return value;
}

// The window's framebuffer has no numbered attachments, so for id 0 its buffers are queried by
// their own names.
GLenum color_attachment(GLuint framebuffer) { return framebuffer == 0 ? GL_BACK_LEFT : GL_COLOR_ATTACHMENT0; }
GLenum depth_attachment(GLuint framebuffer) { return framebuffer == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT; }

}  // namespace

bool stores_srgb(GLuint framebuffer) {
    if (glCheckNamedFramebufferStatus(framebuffer, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    const GLenum color = color_attachment(framebuffer);
    // The object type comes first because asking an absent attachment for its encoding is a GL
    // error; the && skips that second query.
    return attachment_parameter(framebuffer, color, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) != GL_NONE &&
           attachment_parameter(framebuffer, color, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING) == GL_SRGB;
}

bool has_depth(GLuint framebuffer) {
    const GLenum depth = depth_attachment(framebuffer);
    return attachment_parameter(framebuffer, depth, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) != GL_NONE &&
           attachment_parameter(framebuffer, depth, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) > 0;
}

namespace {

std::string shader_log(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed character, so the string built from it is terminated even when the
    // driver has no log.
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return std::string(text.data());
}

// On success the caller owns the returned shader and must delete it; on failure it is deleted
// here, after its log has been read.
core::Result<GLuint> compile(GLenum stage, std::string_view source) {
    const GLuint shader = glCreateShader(stage);
    const GLchar* text = source.data();
    const auto length = static_cast<GLint>(source.size());
    // The length is passed because a string_view need not end in a zero.
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    std::string info = shader_log(shader);
    glDeleteShader(shader);
    return core::fail(std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + info);
}

core::Result<Program> compile_and_link(std::string_view vertex_source, std::string_view fragment_source) {
    auto vertex = compile(GL_VERTEX_SHADER, vertex_source);
    if (!vertex) return core::fail(vertex.error());
    auto fragment = compile(GL_FRAGMENT_SHADER, fragment_source);
    if (!fragment) {
        // The vertex shader is a bare id without a wrapper, so this early return has to delete it
        // by hand.
        glDeleteShader(*vertex);
        return core::fail(fragment.error());
    }
    Program program(glCreateProgram());
    glAttachShader(program.id(), *vertex);
    glAttachShader(program.id(), *fragment);
    glLinkProgram(program.id());
    // A shader still attached is only marked for deletion and goes away with the program, so this
    // covers both outcomes of the link.
    glDeleteShader(*vertex);
    glDeleteShader(*fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program.id(), GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    GLint length = 0;
    glGetProgramiv(program.id(), GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)));
    glGetProgramInfoLog(program.id(), length, nullptr, text.data());
    return core::fail("link: " + std::string(text.data()));
}

}  // namespace

core::Result<Program> make_program(std::string_view vertex_source, std::string_view fragment_source) {
    const auto start = std::chrono::steady_clock::now();
    auto program = compile_and_link(vertex_source, fragment_source);
    // Runs for failed builds too, before their error is returned.
    log::debug("program compiled and linked in {:.1f} ms",
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return program;
}

int full_mip_levels(int width, int height) {
    int levels = 1;
    // Halves the larger side down to 1: 300 by 200 goes 300, 150, 75, 37, 18, 9, 4, 2, 1, which is
    // 9 levels.
    for (int size = std::max(width, height); size > 1; size /= 2) ++levels;
    return levels;
}

}  // namespace quill::render::gl
