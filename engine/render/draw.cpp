// Drawing an extracted frame by its planned passes: the shadow map, each output's views into the
// output or a pooled HDR target, and the encode into the output.
#include <algorithm>
#include <array>
#include <numeric>
#include <span>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/frame_inputs.hpp"
#include "engine/render/frame_passes.hpp"
#include "engine/render/gpu_layout.hpp"
#include "engine/render/gpu_mesh.hpp"
#include "engine/render/post_passes.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shader_sources.hpp"
#include "engine/render/variants.hpp"

namespace quill::render {
namespace {

// The draw's lights as the shader reads them, in the order the draw lists them.
void set_local_lights(const ForwardProgram& p, const DrawItem& item, std::span<const LocalLightGpu> frame_lights) {
    // Lights past the shader's limit are dropped from the end of the draw's list.
    const int count = std::min<int>(static_cast<int>(item.local_lights.size()), shaders::MAX_LIGHTS_PER_DRAW);
    if (count == 0) return;
    std::array<LocalLightGpu, shaders::MAX_LIGHTS_PER_DRAW> lights;
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k)
        lights[k] = frame_lights[static_cast<std::size_t>(item.local_lights[k])];
    // A light goes up as four vec4s starting at position_range, so three lights send twelve. The
    // array must therefore stay tightly packed.
    glProgramUniform4fv(p.program.id(), p.local_lights, 4 * count, glm::value_ptr(lights[0].position_range));
}

// Sets the program, uniforms, textures, culling, blending and depth writes anew for each item, so
// the order of draws can change freely without one material leaking into the next. draw_view has
// to put back the depth mask and blending afterwards.
void draw_item(Renderer& renderer, const DrawItem& item, const ViewFeatures& view, std::span<const LocalLightGpu> frame_lights) {
    const bool skinned = skinned_draw(item);
    const ForwardProgram* program = forward_program(renderer, variant_of(item, view));
    // Without a program for this variant the item is left out and the rest of the view still
    // draws.
    if (!program) return;
    const ForwardProgram& p = *program;
    const GLuint id = p.program.id();
    glUseProgram(id);
    const DrawMaterial& m = item.material;
    glProgramUniformMatrix4fv(id, p.model, 1, GL_FALSE, glm::value_ptr(item.model));
    // The inverse transpose keeps normals perpendicular to a surface under uneven scale:
    // stretching x by 2 multiplies a normal's x by 0.5.
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    glProgramUniformMatrix3fv(id, p.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
    if (skinned) glProgramUniform1i(id, p.joint_offset, item.joint_offset);
    glProgramUniform4fv(id, p.base_color, 1, glm::value_ptr(m.base_color));
    glProgramUniform3fv(id, p.emissive, 1, glm::value_ptr(m.emissive));
    glProgramUniform3f(id, p.material, m.metallic, m.roughness, m.reflectance);
    glProgramUniform1f(id, p.alpha_cutoff, m.alpha_cutoff);
    glProgramUniformMatrix3fv(id, p.uv_transform, 1, GL_FALSE, glm::value_ptr(m.uv_transform));
    set_local_lights(p, item, frame_lights);
    glProgramUniform4fv(id, p.lightmap_rect, 1, glm::value_ptr(m.lightmap_rect));
    glProgramUniform1f(id, p.lightmap_exposure, m.lightmap_exposure);
    glBindTextureUnit(shaders::BASE_COLOR_UNIT, m.base_color_texture);
    glBindTextureUnit(shaders::EMISSIVE_UNIT, m.emissive_texture);
    glBindTextureUnit(shaders::METALLIC_ROUGHNESS_UNIT, m.metallic_roughness_texture);
    glBindTextureUnit(shaders::NORMAL_UNIT, m.normal_texture);
    glBindTextureUnit(shaders::OCCLUSION_UNIT, m.occlusion_texture);
    // Binding 0 clears the unit, which could still hold the lightmap of an earlier draw.
    glBindTextureUnit(shaders::LIGHTMAP_UNIT, item.lightmapped ? m.lightmap_texture : 0);
    if (m.double_sided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    set_blend(m.alpha_mode);
    // Transparent surfaces are tested against depth but leave it unchanged, so they can't hide one
    // another where their sorting is imperfect.
    glDepthMask(is_transparent(m.alpha_mode) ? GL_FALSE : GL_TRUE);
    issue_draw(renderer, *item.mesh);
}

// The shadow map and the views share this one buffer, so each must upload its own values before
// drawing; the upload replaces the whole block.
void upload_uniforms(Renderer& renderer, const FrameUniforms& uniforms) {
    glNamedBufferSubData(renderer.frame_uniforms.id(), 0, sizeof(FrameUniforms), &uniforms);
    glBindBufferBase(GL_UNIFORM_BUFFER, shaders::FRAME_UNIFORMS, renderer.frame_uniforms.id());
}

// Both shadow_content and update_shadow_map choose through this test, so the recorded casters are
// the ones drawn. An item with culling turned off skips the box test and casts even from outside
// the light's frustum.
bool casts_shadow(const DrawItem& item, const Frustum& light_frustum) {
    if (!item.mesh || is_transparent(item.material.alpha_mode) || item.material.unlit) return false;
    return !item.cull || intersects(light_frustum, item.world_bounds);
}

ShadowContent shadow_content(const FrameData& frame, const ShadowSetup& setup) {
    ShadowContent content;
    content.view_projection = setup.view_projection;
    const Frustum frustum = frustum_of(setup.view_projection);
    for (const DrawItem& item : frame.draws) {
        if (!casts_shadow(item, frustum)) continue;
        const bool skinned = skinned_draw(item);
        // The vertex buffer's id is recorded beside the mesh pointer, so a mesh that got a new
        // buffer at the same address differs from the recorded one. Unskinned casters carry -1 as
        // their joint offset.
        content.casters.push_back(ShadowCaster{item.mesh, item.mesh->vertices.id(), item.model, skinned ? item.joint_offset : -1});
        if (skinned) content.joints = frame.joints;  // posed casters: any joint moving redraws
    }
    return content;
}

// Redrawn only when the light box or a caster changed since the map was last drawn.
void update_shadow_map(Renderer& renderer, const FrameData& frame, const ShadowSetup& setup) {
    ShadowContent content = shadow_content(frame, setup);
    ShadowMap& map = renderer.shadow_map;
    // Returning here leaves the depth texture, the uniform buffer and the GL state as they were.
    if (map.drawn == content) return;
    FrameUniforms uniforms;
    uniforms.view_projection = setup.view_projection;
    upload_uniforms(renderer, uniforms);
    start_shadow_map(map);
    const Frustum frustum = frustum_of(setup.view_projection);
    for (const DrawItem& item : frame.draws) {
        if (!casts_shadow(item, frustum)) continue;
        const bool skinned = skinned_draw(item);
        // Slot 1 holds the program for skinned meshes and slot 0 the one for rigid meshes; only
        // the first needs a joint offset.
        const ShadowProgram& p = renderer.shadow[skinned ? 1 : 0];
        glUseProgram(p.program.id());
        glProgramUniformMatrix4fv(p.program.id(), p.model, 1, GL_FALSE, glm::value_ptr(item.model));
        if (skinned) glProgramUniform1i(p.program.id(), p.joint_offset, item.joint_offset);
        issue_draw(renderer, *item.mesh);
    }
    // Recorded after the draws, as the content that the next frame is compared with.
    map.drawn = std::move(content);
}

// One upload serves the whole frame: skinned items find their joints through their joint_offset,
// in the shadow map as well as in the views. It has to come before the first pass.
void upload_joints(Renderer& renderer, const FrameData& frame) {
    renderer.joints.upload(std::as_bytes(std::span(frame.joints)));
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, shaders::JOINTS, renderer.joints.buffer.id());
}

void clear_view(const ViewData& view, bool into_window) {
    // Clearing depth obeys the depth mask, so writes must be on before the clears below.
    glDepthMask(GL_TRUE);
    // The window's own clear counts only when drawing into the window; a view sent to an HDR
    // target still has to clear that target.
    if (view.cleared_by_window && into_window) return;
    if (view.clear == ClearMode::Color) {
        const GLfloat color[4] = {view.clear_color.r, view.clear_color.g, view.clear_color.b, 1.0f};
        glClearBufferfv(GL_COLOR, 0, color);
    }
    // A mode that is neither Color nor None clears depth alone and keeps the colours beneath.
    if (view.clear != ClearMode::None) {
        const GLfloat depth = 1.0f;
        glClearBufferfv(GL_DEPTH, 0, &depth);
    }
}

// After the opaque draws, so only the pixels they left uncovered pay for the sky.
void draw_skybox(Renderer& renderer, const ViewData& view, const SkyboxData& sky) {
    const glm::mat4 direction_from_clip = sky_direction_from_clip(view, sky);
    const GLuint id = renderer.skybox.id();
    glUseProgram(id);
    glProgramUniformMatrix4fv(id, renderer.skybox_direction_from_clip, 1, GL_FALSE, glm::value_ptr(direction_from_clip));
    glProgramUniform1f(id, renderer.skybox_brightness, sky.brightness);
    glBindTextureUnit(0, sky.texture);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // The core profile wants a vertex array bound even for a draw that reads no vertex attributes.
    glBindVertexArray(renderer.empty_vertex_array.id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++renderer.stats.draw_calls;
    // Depth writes come back on here, while blending and culling stay off; draw_item sets both
    // again for the transparent draws that follow.
    glDepthMask(GL_TRUE);
}

// Expects the framebuffer and viewport to be bound by draw_views. It clears, uploads the view's
// uniforms, sorts the visible items into two lists and draws opaque items, sky and transparent
// items in that order. The sky has to come before the transparent items, which write no depth and
// would be painted over by it.
void draw_view(Renderer& renderer, const PassContext& c, const ViewData& view, bool into_window) {
    const FrameData& frame = c.frame;
    const ShadowSetup& shadow = c.shadow;
    clear_view(view, into_window);
    upload_uniforms(renderer, view_uniforms(frame, view, shadow));
    glBindTextureUnit(shaders::SHADOW_UNIT, shadow.light >= 0 ? renderer.shadow_map.depth.id() : 0);
    glBindTextureUnit(shaders::VOLUME_UNIT, frame.lights.volume ? frame.lights.volume->texture : 0);
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes too, so a fragment at exactly the cleared value of 1 is still drawn.
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);

    const glm::mat4 view_projection = view.projection * view.view;
    const Frustum frustum = frustum_of(view_projection);
    std::vector<std::pair<float, std::size_t>> opaque, transparent;
    for (std::size_t i = 0; i < frame.draws.size(); ++i) {
        const DrawItem& item = frame.draws[i];
        if (!drawn_in(item, view, frustum)) continue;
        const glm::vec3 d = item.world_bounds.center() - view.position;
        // The squared distance sorts like the distance itself and saves the root. It is taken from
        // the centre of the world box, so a large surface is ordered by its middle and not by its
        // nearest point.
        const float distance = glm::dot(d, d);
        (is_transparent(item.material.alpha_mode) ? transparent : opaque).emplace_back(distance, i);
    }
    // Near to far for opaque (early depth rejection), far to near for blending.
    std::sort(opaque.begin(), opaque.end());
    // Pairs compare by index when distances are equal, so ties are settled the same way for the
    // same list: the later item is drawn first here, and the earlier one first among the opaque.
    std::sort(transparent.begin(), transparent.end(), [](const auto& a, const auto& b) { return a > b; });
    const ViewFeatures features = view_features(frame, view, shadow.light >= 0);
    for (const auto& [distance, i] : opaque) draw_item(renderer, frame.draws[i], features, c.local_lights);
    if (view.skybox) draw_skybox(renderer, view, *view.skybox);
    for (const auto& [distance, i] : transparent) draw_item(renderer, frame.draws[i], features, c.local_lights);
    // Undoes what the last transparent item left set, so that the next view or pass starts with
    // depth writes on and blending off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// The views may draw straight into the framebuffer when it stores sRGB (the store encodes and
// blending stays linear), has depth, and no view needs the HDR values for tonemapping.
bool draws_directly(GLuint framebuffer, const ViewData& first) {
    return first.tonemapping == Tonemapping::None && gl::stores_srgb(framebuffer) && gl::has_depth(framebuffer);
}

// Binds the framebuffer for the output's first share of views. A first view that clears colour
// needs nothing more, since clear_view, or the window's own clear, covers it; depth is left to
// clear_view.
void start_output(GLuint framebuffer, glm::ivec2 size, const ViewData& first) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    // An output whose first view keeps the old pixels would show the last frame: start it black.
    if (first.clear == ClearMode::Color) return;
    const GLfloat black[4] = {0, 0, 0, 1};
    glClearBufferfv(GL_COLOR, 0, black);
}

// The pass's share of the output's views; only the first share starts the output.
void draw_views(Renderer& renderer, const PassContext& c, const FrameOutput& output, const Pass& pass, GLuint framebuffer) {
    const bool into_window = framebuffer == c.window_framebuffer;
    // An output's views can be split over passes: with shares of 0 to 1 and then 2, the second
    // binds the same size again and draws view 2 over the existing picture. Starting the output
    // again would wipe views 0 and 1.
    if (pass.first == 0) {
        start_output(framebuffer, output.size, c.views[output.views.front()]);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, output.size.x, output.size.y);
    }
    for (std::size_t k = pass.first; k < pass.first + pass.count; ++k) draw_view(renderer, c, c.views[output.views[k]], into_window);
}

void run_pass(Renderer& renderer, const PassContext& c, const Pass& pass) {
    // Every planned pass counts once, even a shadow pass that keeps its old map; run_bloom adds
    // its further steps itself.
    ++renderer.stats.passes;
    if (pass.kind == PassKind::Shadow) {
        update_shadow_map(renderer, c.frame, c.shadow);
        return;
    }
    if (pass.kind != PassKind::Views) {
        run_post_pass(renderer, c, pass);
        return;
    }
    const FrameOutput& output = c.plan.outputs[pass.output];
    const PassTarget& written = pass.writes.front();
    if (written.kind == PassTarget::Kind::Transient) {
        const std::uint64_t t = written.key;
        // The key indexes the plan's lists of slots, sizes and sample counts. The slot then picks
        // the pooled target, so transients given the same slot can share one.
        HdrTarget& target = pooled_target(renderer, c.plan.transient_slots[t], c.plan.transient_sizes[t], c.plan.transient_samples[t]);
        // Only the first share goes back to 0; a later share carries on from the value left by the
        // passes in between.
        if (pass.first == 0) target.current = 0;
        draw_views(renderer, c, output, pass, views_framebuffer(target));
        return;
    }
    // With this on, linear colours are encoded as they are stored in an sRGB framebuffer. It is
    // turned off again so that later passes don't encode by accident.
    glEnable(GL_FRAMEBUFFER_SRGB);
    draw_views(renderer, c, output, pass, output_framebuffer(renderer, output, c.window_framebuffer));
    glDisable(GL_FRAMEBUFFER_SRGB);
}

}  // namespace

// This one answer decides that an item is drawn after the sky from far to near, writes no depth
// and casts no shadow. Modes not listed here count as opaque.
bool is_transparent(AlphaMode mode) {
    return mode == AlphaMode::Blend || mode == AlphaMode::Premultiplied || mode == AlphaMode::Add || mode == AlphaMode::Multiply;
}

// Fits an orthographic box around the casters as seen along the light. The direction must not be
// zero, since it is normalized.
glm::mat4 shadow_view_projection(glm::vec3 light_direction, const Aabb& casters) {
    const glm::vec3 dir = glm::normalize(light_direction);
    // lookAt needs an up vector that isn't parallel to the view direction; within about 8 degrees
    // of vertical, z takes over from y.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 center = casters.center();
    // The floor keeps the eye apart from the centre when the casters' box has no size, as lookAt
    // can't derive a direction from two equal points.
    const float radius = std::max(glm::length(casters.half_extent()), 0.01f);
    const glm::mat4 view = glm::lookAt(center - dir * radius, center, up);
    // The casters' corners in light space give a tight box.
    glm::vec3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    // Each bit of the counter picks min or max on one axis: corner 5 is max x, min y, max z.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p((corner & 1) ? casters.max.x : casters.min.x, (corner & 2) ? casters.max.y : casters.min.y,
                          (corner & 4) ? casters.max.z : casters.min.z);
        const glm::vec3 q = glm::vec3(view * glm::vec4(p, 1.0f));
        low = glm::min(low, q);
        high = glm::max(high, q);
    }
    // The view looks along negative z, so the signs flip and the highest z is the nearest: corners
    // from -9 to -1 give near 0.9 and far 9.1 with the margin of 0.1.
    const glm::mat4 projection = glm::ortho(low.x, high.x, low.y, high.y, -high.z - 0.1f, -low.z + 0.1f);
    return projection * view;
}

// Uploads the joints, prepares the programs and settles the shadow before planning, then runs the
// passes in the plan's order. The passes reach the shared results through the context, so these
// have to be complete before the loop starts.
void draw_frame(Renderer& renderer, const FrameData& frame, glm::ivec2 window_size, GLuint window_framebuffer) {
    renderer.stats = {};
    upload_joints(renderer, frame);
    const ShadowSetup shadow = plan_shadow(frame);
    prepare_programs(renderer, frame, shadow.light >= 0);
    const std::vector<LocalLightGpu> local_lights = local_lights_gpu(frame.lights);
    // The planner calls back with an output and its first view to learn whether the views can go
    // straight into that framebuffer or need an HDR target.
    const FramePlan plan = plan_frame(frame, window_size, shadow.light >= 0, [&](const FrameOutput& output, const ViewData& first) {
        return draws_directly(output_framebuffer(renderer, output, window_framebuffer), first);
    });
    // From here on the passes take their views from this list and not from the frame, so that they
    // all see the same jitter.
    const std::vector<ViewData> views = jittered_views(renderer, frame);
    const PassContext context{frame, plan, shadow, local_lights, views, window_framebuffer};
    for (const Pass& pass : plan.passes) run_pass(renderer, context, pass);
    remember_frame(renderer, frame, plan);
    // Leaves the window bound, with no program or vertex array, whichever target the last pass
    // wrote to.
    glBindFramebuffer(GL_FRAMEBUFFER, window_framebuffer);
    glUseProgram(0);
    glBindVertexArray(0);
}

}  // namespace quill::render
