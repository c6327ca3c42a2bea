// The effects over one view's own picture: the pre-pass, the resolve, ambient occlusion, motion
// blur and TAA.
#include <algorithm>
#include <array>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gpu_mesh.hpp"
#include "engine/render/post_pass_support.hpp"
#include "engine/render/variants.hpp"

namespace quill::render {
namespace {

using shaders::PostShader;

// Uniform locations the pre-pass source declares.
constexpr GLint PREPASS_VIEW_ROTATION = 20, PREPASS_CLIP_FROM_WORLD = 21, PREPASS_PREVIOUS_CLIP_FROM_WORLD = 25;

// Rewrites the whole block from a default FrameUniforms with one field set, so whatever the buffer
// held before is lost. A pass that needs other fields afterwards has to upload them again.
void upload_view_projection(Renderer& renderer, const glm::mat4& view_projection) {
    FrameUniforms uniforms;
    uniforms.view_projection = view_projection;
    glNamedBufferSubData(renderer.frame_uniforms.id(), 0, sizeof(FrameUniforms), &uniforms);
    glBindBufferBase(GL_UNIFORM_BUFFER, shaders::FRAME_UNIFORMS, renderer.frame_uniforms.id());
}

// Falls back to this frame's own matrix when the camera has no stored one, which makes the
// camera's motion zero instead of arbitrary. Callers pass the view from c.frame, so that jitter
// does not count as motion.
glm::mat4 previous_view_projection(const Renderer& renderer, const ViewData& unjittered) {
    const auto found = renderer.post.cameras.find(unjittered.camera);
    if (found == renderer.post.cameras.end() || !found->second.has_view_projection) return unjittered.projection * unjittered.view;
    return found->second.view_projection;
}

// The id is borrowed from the renderer's post program map; 0 means the program did not build.
struct PrepassProgram {
    GLuint id = 0;
    GLint model = -1, normal_matrix = -1, joint_offset = -1;
};

// The program is cached but the locations are looked up again on each call, so run_prepass calls
// this before its draw loop rather than per draw.
PrepassProgram prepass_program(Renderer& renderer, bool skinned) {
    PrepassProgram p;
    p.id = post_program(renderer, skinned ? PostShader::PrepassSkinned : PostShader::Prepass);
    if (p.id == 0) return p;
    p.model = glGetUniformLocation(p.id, "u_model");
    p.normal_matrix = glGetUniformLocation(p.id, "u_normal_matrix");
    p.joint_offset = glGetUniformLocation(p.id, "u_joint_offset");
    return p;
}

// The quality's numeric value is the index, so the table must follow the enum's order: value 2
// gives 12 samples. A new quality needs an entry here.
int ao_samples(AoQuality quality) {
    constexpr std::array<int, 4> SAMPLES{4, 8, 12, 16};
    return SAMPLES[static_cast<std::size_t>(quality)];
}

}  // namespace

// Depth, view-space normals and velocities of the view's opaque draws.
void run_prepass(Renderer& renderer, const PassContext& c, const Pass& pass) {
    const FrameOutput& output = c.plan.outputs[pass.output];
    // The same index picks both copies of the view. This one places the geometry, so the depth
    // matches the picture; the unjittered one below serves the velocities.
    const ViewData& view = c.views[pass.first];
    const ViewData& unjittered = c.frame.views[pass.first];
    PrepassTarget& target = sized_prepass_target(output_targets(renderer, output).prepass, output.size);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer.id());
    glViewport(0, 0, output.size.x, output.size.y);
    // The depth clear below obeys the depth mask, so writing has to be on first or old depth would
    // stay.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Normals and velocities are data; blending would mix those of different surfaces.
    glDisable(GL_BLEND);
    const GLfloat zero[4] = {0, 0, 0, 0};
    const GLfloat far = 1.0f;
    glClearBufferfv(GL_COLOR, 0, zero);
    glClearBufferfv(GL_COLOR, 1, zero);
    glClearBufferfv(GL_DEPTH, 0, &far);
    upload_view_projection(renderer, view.projection * view.view);
    const glm::mat4 clip_from_world = unjittered.projection * unjittered.view;
    const glm::mat4 previous = previous_view_projection(renderer, unjittered);
    const glm::mat3 view_rotation(view.view);
    // Indexed by whether the draw is skinned. Both are requested up front, so both get built even
    // if the view shows no skinned draw.
    const PrepassProgram programs[2] = {prepass_program(renderer, false), prepass_program(renderer, true)};
    const Frustum frustum = frustum_of(view.projection * view.view);
    for (const DrawItem& item : c.frame.draws) {
        // Transparent draws leave nothing in these targets, so the effects that read them see the
        // opaque surface behind.
        if (!drawn_in(item, view, frustum) || is_transparent(item.material.alpha_mode)) continue;
        const bool skinned = skinned_draw(item);
        const PrepassProgram& p = programs[skinned ? 1 : 0];
        if (p.id == 0) continue;
        glUseProgram(p.id);
        const auto found = renderer.post.previous_models.find(item.entity);
        // Entity 0 and entities without a stored model use the current one, so they show camera
        // motion alone.
        const glm::mat4 previous_model = item.entity != 0 && found != renderer.post.previous_models.end() ? found->second : item.model;
        // Takes a world position of this frame back to model space, on to where it was last frame,
        // then to that frame's clip space. For an object that moved from x = 2 to x = 3, the point
        // at 3.5 becomes 0.5 in the model and 2.5 in the earlier world. An unmoved object leaves
        // just `previous`. The model matrix must be invertible.
        const glm::mat4 previous_clip = previous * previous_model * glm::inverse(item.model);
        glProgramUniformMatrix4fv(p.id, p.model, 1, GL_FALSE, glm::value_ptr(item.model));
        // The inverse transpose keeps normals perpendicular to the surface under uneven scale: a
        // scale of 2 along x turns into 0.5 for the normal's x.
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glProgramUniformMatrix3fv(p.id, p.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
        if (skinned) glProgramUniform1i(p.id, p.joint_offset, item.joint_offset);
        glProgramUniformMatrix3fv(p.id, PREPASS_VIEW_ROTATION, 1, GL_FALSE, glm::value_ptr(view_rotation));
        glProgramUniformMatrix4fv(p.id, PREPASS_CLIP_FROM_WORLD, 1, GL_FALSE, glm::value_ptr(clip_from_world));
        glProgramUniformMatrix4fv(p.id, PREPASS_PREVIOUS_CLIP_FROM_WORLD, 1, GL_FALSE, glm::value_ptr(previous_clip));
        // Culling state carries over from the draw before, so both cases set it.
        if (item.material.double_sided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        issue_draw(renderer, *item.mesh);
    }
}

// Source and destination rectangles are equal, as a multisample resolve requires, and GL accepts
// no filter but nearest once depth is in the mask. The picture lands in `color`, hence `current`
// goes back to 0. Effects have to run after this, or their result would be replaced.
void run_resolve(HdrTarget& target) {
    const glm::ivec2 s = target.size;
    glBlitNamedFramebuffer(target.framebuffer.id(), target.resolved.id(), 0, 0, s.x, s.y, 0, 0, s.x, s.y,
                           GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    target.current = 0;
}

// Multiplies the picture by the occlusion, through the blend.
void run_ambient_occlusion(Renderer& renderer, const PassContext& c, const Pass& pass, HdrTarget& target) {
    // Dereferenced unchecked: the pass may be run just for views that have the effect set. The
    // same holds for motion blur and TAA below.
    const AmbientOcclusion& ao = *c.views[pass.first].post.ambient_occlusion;
    // The sample count is compiled in, so each quality used gets its own cached program; quality
    // value 1 asks for "AO_SAMPLES=8".
    const GLuint id = post_program(renderer, PostShader::AmbientOcclusion, "AO_SAMPLES=" + std::to_string(ao_samples(ao.quality)));
    if (id == 0) return;
    const PrepassTarget& prepass = output_targets(renderer, c.plan.outputs[pass.output]).prepass;
    // Draws onto the picture itself, which the shader does not read, so `current` stays as it is.
    start_fullscreen(effect_framebuffer(target, picture(target)), target.size);
    glEnable(GL_BLEND);
    // The result is destination times source: a picture value of 0.8 under an occlusion output of
    // 0.75 becomes 0.6.
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glUseProgram(id);
    const glm::mat4& projection = c.views[pass.first].projection;
    // From the projection the pre-pass drew with, so positions rebuilt from its depth line up.
    const glm::mat4 view_from_clip = glm::inverse(projection);
    glProgramUniformMatrix4fv(id, 0, 1, GL_FALSE, glm::value_ptr(view_from_clip));
    glProgramUniformMatrix4fv(id, 4, 1, GL_FALSE, glm::value_ptr(projection));
    constexpr float RADIUS = 0.5f;  // m
    glProgramUniform2f(id, 8, RADIUS, std::max(ao.object_thickness, 0.0f));
    glBindTextureUnit(0, prepass.depth.id());
    glBindTextureUnit(1, prepass.normal.id());
    draw_fullscreen(renderer);
    // The later full-screen effects here do not set blending themselves and need it off to
    // overwrite their target.
    glDisable(GL_BLEND);
}

void run_motion_blur(Renderer& renderer, const PassContext& c, const Pass& pass, HdrTarget& target) {
    const MotionBlur& blur = *c.views[pass.first].post.motion_blur;
    // The count becomes part of the program key, so the clamp also bounds how many variants can be
    // compiled: 1 becomes 2, and 64 becomes 32.
    const std::uint32_t samples = std::clamp<std::uint32_t>(blur.samples, 2, 32);
    const GLuint id = post_program(renderer, PostShader::MotionBlur, "BLUR_SAMPLES=" + std::to_string(samples));
    if (id == 0) return;
    const PrepassTarget& prepass = output_targets(renderer, c.plan.outputs[pass.output]).prepass;
    // A pass must not sample the texture it renders into, so it reads this colour and writes the
    // other. The flip at the end makes the written one the picture; the early return above leaves
    // the old picture current.
    const GLuint source = picture(target);
    start_fullscreen(effect_framebuffer(target, other_picture(target)), target.size);
    glUseProgram(id);
    glProgramUniform1f(id, 0, std::clamp(blur.shutter_angle, 0.0f, 1.0f));
    glBindTextureUnit(0, source);
    glBindTextureUnit(1, prepass.velocity.id());
    draw_fullscreen(renderer);
    target.current ^= 1;
}

// Draws once into two attachments: the target's other colour, which becomes the picture, and the
// camera's next history texture, which the following frame reads.
void run_taa(Renderer& renderer, const PassContext& c, const Pass& pass, HdrTarget& target) {
    const GLuint id = post_program(renderer, PostShader::Taa);
    if (id == 0) return;
    const ViewData& view = c.views[pass.first];
    const ViewData& unjittered = c.frame.views[pass.first];
    const glm::mat4 previous = previous_view_projection(renderer, unjittered);
    CameraHistory& history = renderer.post.cameras[view.camera];
    // Must be decided before the loop below resizes the history, or a size change would go
    // unnoticed. Checking the first texture is enough because both are sized together.
    const bool fresh = view.post.taa->reset || !history.taa_valid || history.taa[0].size != target.size;
    for (ColorTarget& kept : history.taa) sized_color_target(kept, GL_RGBA16F, target.size);
    if (!history.taa_framebuffer) {
        history.taa_framebuffer = gl::make_framebuffer();
        // A new framebuffer object draws to attachment 0 alone; without this the history output
        // would be dropped.
        const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glNamedFramebufferDrawBuffers(history.taa_framebuffer.id(), 2, buffers);
    }
    // Swaps between 0 and 1, so the history being read is not the one being written.
    const int next = 1 - history.taa_current;
    const GLuint source = picture(target);
    const GLuint framebuffer = history.taa_framebuffer.id();
    // Attached anew each time, because both destinations alternate between two textures.
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, other_picture(target), 0);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT1, history.taa[next].color.id(), 0);
    start_fullscreen(framebuffer, target.size);
    glUseProgram(id);
    // Goes from this frame's clip space to the world and into last frame's clip space. The inverse
    // uses the drawn view, which the depth belongs to, while `previous` is unjittered.
    const glm::mat4 previous_from_clip = previous * glm::inverse(view.projection * view.view);
    glProgramUniformMatrix4fv(id, 0, 1, GL_FALSE, glm::value_ptr(previous_from_clip));
    constexpr float CURRENT_WEIGHT = 0.1f;
    // Full weight for the current picture when the history holds nothing usable.
    glProgramUniform1f(id, 4, fresh ? 1.0f : CURRENT_WEIGHT);
    glBindTextureUnit(0, source);
    glBindTextureUnit(1, history.taa[history.taa_current].color.id());
    glBindTextureUnit(2, target.depth.id());
    draw_fullscreen(renderer);
    target.current ^= 1;
    // The history advances after the draw has read the old index, and becomes valid once something
    // has been written to it.
    history.taa_current = next;
    history.taa_valid = true;
}

}  // namespace quill::render
