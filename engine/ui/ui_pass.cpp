// Drawing the UI in linear light: straight into the frame when its buffer stores sRGB (the store
// encodes); otherwise the frame is copied as sRGB texels into a target of its own, the UI is
// blended there, and the bytes go back to the frame.
#include "engine/ui/ui_pass.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ui/ui_shaders.hpp"

namespace quill::ui {
namespace {

// Sets only the format. All attributes read from binding 0, to which draw_ui attaches the vertex
// buffer on each pass.
void describe_attribute(GLuint vao, unsigned location, int components, std::size_t offset) {
    glEnableVertexArrayAttrib(vao, location);
    glVertexArrayAttribFormat(vao, location, components, GL_FLOAT, GL_FALSE, static_cast<GLuint>(offset));
    glVertexArrayAttribBinding(vao, location, 0);
}

void ensure_blend_target(UiRenderer& renderer, glm::ivec2 size) {
    if (renderer.blend_size == size && renderer.blend_target) return;
    // An sRGB format, so that with GL_FRAMEBUFFER_SRGB on, blending decodes the stored colour,
    // mixes in linear light and encodes the result.
    renderer.blend_target = render::gl::make_texture_2d(GL_SRGB8_ALPHA8, size.x, size.y);
    renderer.blend_framebuffer = render::gl::make_framebuffer();
    glNamedFramebufferTexture(renderer.blend_framebuffer.id(), GL_COLOR_ATTACHMENT0, renderer.blend_target.id(), 0);
    renderer.blend_size = size;
}

// With GL_FRAMEBUFFER_SRGB off a blit copies the bytes as they are, in both directions.
void copy_bytes(GLuint from, GLuint to, glm::ivec2 size) {
    // Stays off on return, which is why draw_ui turns it on only after its first copy.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBlitNamedFramebuffer(from, to, 0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// The program of a material's code, null when it did not build.
const render::gl::Program* material_program(UiRenderer& renderer, std::string_view code) {
    auto found = renderer.materials.find(code);
    if (found == renderer.materials.end()) {
        auto built = render::gl::make_program(shaders::material_vertex(), shaders::material_fragment(code));
        if (!built) log::warn("ui material not built: {}", built.error());
        // A failed build is stored too, as an empty entry, so broken code is compiled and warned
        // about once and not on every pass.
        found = renderer.materials.emplace(code, built ? std::optional(std::move(built).value()) : std::nullopt).first;
    }
    // Points into the map. draw_ui holds such pointers while later lookups may add entries, so the
    // map must keep its elements in place as it grows.
    return found->second ? &*found->second : nullptr;
}

}  // namespace

GLuint atlas_texture(GlyphAtlas& atlas) {
    if (!atlas.texture) {
        atlas.texture = render::gl::make_texture_2d(GL_R8, ATLAS_SIDE, ATLAS_SIDE);
        glTextureParameteri(atlas.texture.id(), GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTextureParameteri(atlas.texture.id(), GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTextureParameteri(atlas.texture.id(), GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(atlas.texture.id(), GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A new texture holds nothing yet, so the upload below has to run whatever the flag said
        // before.
        atlas.dirty = true;
    }
    if (atlas.dirty) {
        // Rows are single bytes packed without padding. The default alignment of 4 would misread
        // them for a width that is not a multiple of 4, and it is put back afterwards for other
        // uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTextureSubImage2D(atlas.texture.id(), 0, 0, 0, ATLAS_SIDE, ATLAS_SIDE, GL_RED, GL_UNSIGNED_BYTE, atlas.texels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        atlas.dirty = false;
    }
    return atlas.texture.id();
}

// Only the UI's own program is built here, and its failure is the one error returned. Material
// programs are built when a batch first needs them.
core::Result<std::unique_ptr<UiRenderer>> create_ui_renderer() {
    auto program = render::gl::make_program(shaders::ui_vertex(), shaders::ui_fragment());
    if (!program) return core::fail("ui program: " + program.error());
    auto renderer = std::make_unique<UiRenderer>();
    renderer->program = std::move(program).value();
    renderer->vertex_array = render::gl::make_vertex_array();
    GLuint texels = 0;
    // The buffer texture gets its storage in draw_ui, once there are parameters to read.
    glCreateTextures(GL_TEXTURE_BUFFER, 1, &texels);
    renderer->material_texels = render::gl::Texture(texels);
    const GLuint vao = renderer->vertex_array.id();
    // The offsets follow UiVertex by themselves, but the component counts are written by hand and
    // must change with its fields.
    describe_attribute(vao, shaders::POSITION, 2, offsetof(UiVertex, position));
    describe_attribute(vao, shaders::LOCAL, 2, offsetof(UiVertex, local));
    describe_attribute(vao, shaders::UV, 2, offsetof(UiVertex, uv));
    describe_attribute(vao, shaders::FILL, 1, offsetof(UiVertex, fill));
    describe_attribute(vao, shaders::GRADIENT, 1, offsetof(UiVertex, gradient));
    describe_attribute(vao, shaders::COLOR, 4, offsetof(UiVertex, color));
    describe_attribute(vao, shaders::TILE_RECT, 4, offsetof(UiVertex, tile_rect));
    return renderer;
}

void draw_ui(UiRenderer& renderer, const UiFrame& frame, GLuint framebuffer, glm::ivec2 size) {
    // Reset before the early return, so an empty frame reports no draw calls.
    renderer.draw_calls = 0;
    if (frame.batches.empty() || size.x <= 0 || size.y <= 0) return;
    const bool direct = render::gl::stores_srgb(framebuffer);
    GLuint target = framebuffer;
    if (!direct) {
        ensure_blend_target(renderer, size);
        // Brings over what is already in the frame, as the UI has to blend with it.
        copy_bytes(framebuffer, renderer.blend_framebuffer.id(), size);
        target = renderer.blend_framebuffer.id();
    }

    renderer.vertices.upload(render::gl::bytes_of(std::span(frame.vertices)));
    renderer.gradients.upload(render::gl::bytes_of(std::span(frame.gradients)));
    renderer.material_params.upload(render::gl::bytes_of(std::span(frame.material_params)));
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, size.x, size.y);
    glEnable(GL_FRAMEBUFFER_SRGB);
    // The order of the triangles alone decides what is on top. Culling is off as well, because a
    // flipped image winds its triangles the other way.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Expects colours already multiplied by alpha from the fragment stage, though the vertices
    // carry straight alpha. White at alpha 0.5 has to arrive as 0.5 in all channels, and half of
    // what lies below is added.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glVertexArrayVertexBuffer(renderer.vertex_array.id(), 0, renderer.vertices.buffer.id(), 0, sizeof(UiVertex));
    glBindVertexArray(renderer.vertex_array.id());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, shaders::GRADIENTS, renderer.gradients.buffer.id());
    if (!frame.material_params.empty()) {
        glTextureBuffer(renderer.material_texels.id(), GL_RGBA32F, renderer.material_params.buffer.id());
        glBindTextureUnit(shaders::MATERIAL_UNIT, renderer.material_texels.id());
    }
    // Each material's program is looked up by its code once a pass, not once a batch.
    std::vector<std::optional<const render::gl::Program*>> programs(frame.material_sources.size() + 1);
    // Slot 0 is filled up front, so the lookup below, which subtracts 1 from the material, does
    // not run for the UI's own batches.
    programs[0] = &renderer.program;
    const render::gl::Program* in_use = nullptr;
    for (const UiBatch& batch : frame.batches) {
        auto& slot = programs[batch.material];
        // An empty slot has not been looked up yet; a slot holding null was, and its program did
        // not build.
        if (!slot) slot = material_program(renderer, frame.material_sources[batch.material - 1].text());
        const render::gl::Program* program = *slot;
        // Leaves out only the batches of a material that failed; the rest of the UI is still
        // drawn.
        if (!program) continue;
        // Uniforms belong to a program, so the viewport is set again at each switch. Consecutive
        // batches with one program skip this.
        if (program != in_use) {
            glUseProgram(program->id());
            glUniform2f(glGetUniformLocation(program->id(), "viewport"), static_cast<float>(size.x), static_cast<float>(size.y));
            in_use = program;
        }
        glBindTextureUnit(shaders::IMAGE_UNIT, batch.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.count));
        ++renderer.draw_calls;
    }
    // Depth test and culling stay off and the viewport stays set, so a pass that follows has to
    // set the state it needs.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_FRAMEBUFFER_SRGB);
    if (!direct) copy_bytes(renderer.blend_framebuffer.id(), framebuffer, size);
}

}  // namespace quill::ui
