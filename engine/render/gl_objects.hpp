#pragma once
// Owning wrappers of OpenGL object names (direct state access, GL 4.5 core). Each deletes its
// name on destruction and moves like a unique_ptr; a default-constructed one holds no name.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <epoxy/gl.h>

#include "engine/core/result.hpp"

namespace quill::render::gl {

template <void (*Delete)(GLuint)>
class Name {
public:
    Name() = default;
    explicit Name(GLuint id) : id_(id) {}
    Name(Name&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    Name& operator=(Name&& other) noexcept {
        if (this != &other) {
            reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    ~Name() { reset(); }

    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void reset() {
        if (id_ != 0) Delete(id_);
        id_ = 0;
    }

private:
    GLuint id_ = 0;
};

void delete_buffer(GLuint id);
void delete_texture(GLuint id);
void delete_framebuffer(GLuint id);
void delete_vertex_array(GLuint id);
void delete_program(GLuint id);
void delete_sampler(GLuint id);

using Buffer = Name<delete_buffer>;
using Texture = Name<delete_texture>;
using Framebuffer = Name<delete_framebuffer>;
using VertexArray = Name<delete_vertex_array>;
using Program = Name<delete_program>;
using Sampler = Name<delete_sampler>;

// An immutable buffer with the given bytes; flags as for glNamedBufferStorage.
Buffer make_buffer(std::span<const std::byte> bytes, GLbitfield flags = 0);
// A buffer that is rewritten whole every frame; grows (reallocating) when the data outgrows it.
struct StreamBuffer {
    Buffer buffer;
    std::size_t capacity = 0;
    void upload(std::span<const std::byte> bytes);
};

Texture make_texture_2d(GLenum internal_format, int width, int height, int levels = 1);
Texture make_texture_2d_multisample(GLenum internal_format, int width, int height, int samples);
Texture make_texture_cube(GLenum internal_format, int width, int height);
Texture make_texture_3d(GLenum internal_format, int width, int height, int depth);
Framebuffer make_framebuffer();
VertexArray make_vertex_array();

// Whether the framebuffer (0: the window's) is complete and its colour buffer stores sRGB, so
// that with GL_FRAMEBUFFER_SRGB its stores encode and its blending stays linear.
bool stores_srgb(GLuint framebuffer);
// Whether the framebuffer has a depth buffer.
bool has_depth(GLuint framebuffer);

// Compiles and links; the error names the stage and carries the driver's log. Logs the time at
// debug level, "program compiled and linked in {:.1f} ms": the part of a start the driver's
// shader cache shortens (llvmpipe compiles the rest of a program at its first draws).
core::Result<Program> make_program(std::string_view vertex_source, std::string_view fragment_source);

// The number of mip levels of a full chain for the size.
int full_mip_levels(int width, int height);

template <class T>
std::span<const std::byte> bytes_of(std::span<const T> values) {
    return std::as_bytes(values);
}

}  // namespace quill::render::gl
