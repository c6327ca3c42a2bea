#pragma once
// The UI pass on OpenGL 4.5 core: draws a UiFrame over what the framebuffer holds. Needs a
// current context.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/result.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/ui/ui_frame.hpp"

namespace quill::ui {

struct UiRenderer {
    render::gl::Program program;
    // UiMaterial programs by their code; none when it did not build (reported once).
    std::map<std::string, std::optional<render::gl::Program>, std::less<>> materials;
    render::gl::VertexArray vertex_array;
    render::gl::StreamBuffer vertices;
    render::gl::StreamBuffer gradients;
    render::gl::StreamBuffer material_params;
    render::gl::Texture material_texels;  // a buffer texture over material_params
    // The frame copied in as sRGB texels, so blending happens in linear light.
    render::gl::Texture blend_target;
    render::gl::Framebuffer blend_framebuffer;
    glm::ivec2 blend_size{0};
    std::uint32_t draw_calls = 0;  // of the last pass
};

// Compiles the program; the error carries the driver's log.
core::Result<std::unique_ptr<UiRenderer>> create_ui_renderer();

// The atlas's texture, made on first use and given the atlas's new glyphs.
GLuint atlas_texture(GlyphAtlas& atlas);

// Draws the frame over `framebuffer` (its colour holds sRGB bytes, as the window's does) of
// `size` pixels. An empty frame leaves it untouched.
void draw_ui(UiRenderer& renderer, const UiFrame& frame, GLuint framebuffer, glm::ivec2 size);

}  // namespace quill::ui
