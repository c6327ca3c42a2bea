/*
 * Rebuilds a captured frame as a small set of merged draws and replays them with plain GL calls.
 * make_shading_floor picks the window view, renders the shadow map, sorts the visible draws into
 * groups, and gives each group a program, uniforms and a vertex buffer. time_shading_frames then
 * sets the shared state and draws opaque groups, sky and transparent groups in that order. One
 * uniform buffer serves both the shadow pass and the view, so the shadow map must be drawn before
 * the view's values are written into it.
 */
#include "shading_floor.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

#include <glm/gtc/type_ptr.hpp>

#include "engine/assets/assets.hpp"
#include "engine/render/frame_inputs.hpp"
#include "engine/render/variants.hpp"
#include "lambert_floor.hpp"

namespace bench {
namespace render = quill::render;
namespace gl = quill::render::gl;
namespace shaders = quill::render::shaders;

namespace {

// Parallel arrays with one entry per vertex, three consecutive entries to a triangle. append fills
// all four together, so an index means the same vertex in each.
struct MergedGeometry {
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uv0, uv1;
};

// Ends the process on a compile or link error, so callers use the result unchecked; `what` tells
// which program failed in the message.
gl::Program build(std::string_view vertex, std::string_view fragment, const char* what) {
    auto program = gl::make_program(vertex, fragment);
    if (!program) {
        std::fprintf(stderr, "same-shading floor, %s: %s\n", what, program.error().c_str());
        std::exit(1);
    }
    return std::move(*program);
}

// Looks the mesh up by the address of its GPU copy. Skinned draws (joint_offset of 0 or more) are
// refused because the merge bakes in the model matrix alone and would lose the pose. The reference
// points at the caller's mesh.
const quill::assets::Mesh& cpu_mesh(const CpuMeshes& meshes, const render::DrawItem& item) {
    const auto found = meshes.find(item.mesh);
    if (found == meshes.end() || item.joint_offset >= 0) {
        std::fprintf(stderr, "same-shading floor: a drawn mesh has no CPU copy or is skinned\n");
        std::exit(1);
    }
    return *found->second;
}

// The draw's triangles in world space; its lightmap rectangle goes into uv1, as the shader would
// map it, so one group's draws can share a rectangle of (0, 0, 1, 1).
void append(MergedGeometry& out, const quill::assets::Mesh& mesh, const render::DrawItem& item) {
    // The inverse transpose keeps normals perpendicular to their surface when the model matrix
    // scales unevenly.
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    const glm::vec4 rect = item.material.lightmap_rect;
    // Walking the indices writes shared vertices out again for each triangle, which is why the
    // merged meshes are drawn with glDrawArrays.
    for (const std::uint32_t i : quill::assets::triangle_indices(mesh)) {
        out.positions.push_back(glm::vec3(item.model * glm::vec4(mesh.positions[i], 1.0f)));
        out.normals.push_back(normal_matrix * (mesh.normals.empty() ? glm::vec3(0, 1, 0) : mesh.normals[i]));
        out.uv0.push_back(mesh.uv0.empty() ? glm::vec2(0.0f) : mesh.uv0[i]);
        const glm::vec2 uv1 = mesh.uv1.empty() ? glm::vec2(0.0f) : mesh.uv1[i];
        // The rectangle holds its low corner in xy and its high corner in zw. With (0.5, 0, 1,
        // 0.5), a uv1 of (0.5, 0.5) becomes (0.75, 0.25).
        out.uv1.push_back(glm::mix(glm::vec2(rect.x, rect.y), glm::vec2(rect.z, rect.w), uv1));
    }
}

// The material with what the merge moved into the vertices taken out.
render::DrawMaterial kind_of(render::DrawMaterial material) {
    // The unit rectangle maps uv1 to itself, so the program does not apply the rectangle a second
    // time. It also lets materials that differ in nothing but their rectangle compare equal.
    material.lightmap_rect = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    return material;
}

// Uniform values stay with their program, so one call after the build serves every later frame. A
// variant may lack some of these names; their location is then -1, which GL silently ignores.
void set_uniforms(const FloorGroup& group, std::span<const render::LocalLightGpu> frame_lights) {
    const GLuint id = group.program.id();
    auto at = [id](const char* name) { return glGetUniformLocation(id, name); };
    const render::DrawMaterial& m = group.material;
    const glm::mat4 identity(1.0f);
    const glm::mat3 identity3(1.0f);
    // The vertices are already in world space, so the model and normal matrices must be identity.
    glProgramUniformMatrix4fv(id, at("u_model"), 1, GL_FALSE, glm::value_ptr(identity));
    glProgramUniformMatrix3fv(id, at("u_normal_matrix"), 1, GL_FALSE, glm::value_ptr(identity3));
    glProgramUniform4fv(id, at("u_base_color"), 1, glm::value_ptr(m.base_color));
    glProgramUniform3fv(id, at("u_emissive"), 1, glm::value_ptr(m.emissive));
    glProgramUniform3f(id, at("u_material"), m.metallic, m.roughness, m.reflectance);
    glProgramUniform1f(id, at("u_alpha_cutoff"), m.alpha_cutoff);
    glProgramUniformMatrix3fv(id, at("u_uv_transform"), 1, GL_FALSE, glm::value_ptr(m.uv_transform));
    glProgramUniform4fv(id, at("u_lightmap_rect"), 1, glm::value_ptr(m.lightmap_rect));
    glProgramUniform1f(id, at("u_lightmap_exposure"), m.lightmap_exposure);
    std::vector<render::LocalLightGpu> lights;
    // The group holds indices into the frame's light list; the copy packs the chosen lights
    // together in the order the shader will index them.
    for (const int index : group.local_lights) lights.push_back(frame_lights[static_cast<std::size_t>(index)]);
    if (lights.empty()) return;
    // Each light is sent as four consecutive vec4s starting at position_range, so two lights make
    // a count of 8. This relies on the layout of LocalLightGpu: a change to its size or first
    // member must be matched here.
    glProgramUniform4fv(id, at("u_local_lights"), static_cast<GLsizei>(4 * lights.size()), glm::value_ptr(lights[0].position_range));
}

// A draw needs a mesh and a layer in common with the view. One with `cull` off skips the frustum
// test and counts as visible wherever it is.
bool visible(const render::DrawItem& item, const render::ViewData& view, const render::Frustum& frustum) {
    if (!item.mesh || !item.layers.intersects(view.layers)) return false;
    return !item.cull || render::intersects(frustum, item.world_bounds);
}

// Neither the view's layers nor its frustum is asked, since an object outside the picture can
// still throw a shadow into it.
bool casts_shadow(const render::DrawItem& item) {
    return item.mesh && !render::is_transparent(item.material.alpha_mode) && !item.material.unlit;
}

// Drawn once: the floor's casters stand still, as the game's do between its redraws.
render::ShadowMap draw_shadow_map(const render::FrameData& frame, const CpuMeshes& meshes, const render::ShadowSetup& setup,
                                  const gl::Buffer& frame_uniforms) {
    MergedGeometry casters;
    for (const render::DrawItem& item : frame.draws)
        if (casts_shadow(item)) append(casters, cpu_mesh(meshes, item), item);
    // Depth needs positions alone, so the other attribute streams stay empty.
    const render::GpuMesh mesh = render::upload_mesh({casters.positions, {}, {}, {}, {}, {}, {}, {}});
    const gl::Program program = build(shaders::forward_vertex(false), shaders::shadow_fragment(), "shadow program");
    const glm::mat4 identity(1.0f);
    glProgramUniformMatrix4fv(program.id(), glGetUniformLocation(program.id(), "u_model"), 1, GL_FALSE, glm::value_ptr(identity));
    render::FrameUniforms uniforms;
    // The light's matrix takes the place of the camera's, so the ordinary forward vertex shader
    // projects the casters into the shadow map.
    uniforms.view_projection = setup.view_projection;
    glNamedBufferSubData(frame_uniforms.id(), 0, sizeof(uniforms), &uniforms);
    glBindBufferBase(GL_UNIFORM_BUFFER, shaders::FRAME_UNIFORMS, frame_uniforms.id());
    render::ShadowMap map = render::make_shadow_map();
    render::start_shadow_map(map);
    glUseProgram(program.id());
    glBindVertexArray(mesh.vertex_array.id());
    glDrawArrays(GL_TRIANGLES, 0, mesh.element_count);
    glBindVertexArray(0);
    glUseProgram(0);
    // Back to the window's framebuffer, or later draws would land in the shadow map.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return map;
}

// Sets culling, blending and depth writes afresh on each call, so a group does not depend on what
// the previous group or the sky left behind.
void draw_group(const FloorGroup& group) {
    const render::DrawMaterial& m = group.material;
    glUseProgram(group.program.id());
    glBindTextureUnit(shaders::BASE_COLOR_UNIT, m.base_color_texture);
    glBindTextureUnit(shaders::EMISSIVE_UNIT, m.emissive_texture);
    glBindTextureUnit(shaders::METALLIC_ROUGHNESS_UNIT, m.metallic_roughness_texture);
    glBindTextureUnit(shaders::NORMAL_UNIT, m.normal_texture);
    glBindTextureUnit(shaders::OCCLUSION_UNIT, m.occlusion_texture);
    glBindTextureUnit(shaders::LIGHTMAP_UNIT, m.lightmap_texture);
    if (m.double_sided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    render::set_blend(m.alpha_mode);
    // Transparent surfaces are still depth tested but leave no depth, so one does not hide another
    // drawn after it.
    glDepthMask(render::is_transparent(m.alpha_mode) ? GL_FALSE : GL_TRUE);
    glBindVertexArray(group.mesh.vertex_array.id());
    glDrawArrays(GL_TRIANGLES, 0, group.mesh.element_count);
}

void draw_sky(const ShadingFloor& floor, const FloorSky& sky) {
    glUseProgram(sky.program.id());
    glBindTextureUnit(0, sky.sky.texture);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // The three vertices come from no buffer, yet a core profile context still requires a bound
    // vertex array to draw.
    glBindVertexArray(floor.empty_vertex_array.id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

struct PendingGroup {
    FloorGroup group;
    MergedGeometry geometry;
};

// The view's visible draws by material kind, their triangles merged in world space.
std::vector<PendingGroup> group_visible_draws(const render::FrameData& frame, const render::ViewData& view,
                                              const render::ViewFeatures& features, const CpuMeshes& meshes, const FloorOptions& options) {
    std::vector<PendingGroup> pending;
    const render::Frustum frustum = render::frustum_of(view.projection * view.view);
    for (const render::DrawItem& item : frame.draws) {
        if (!visible(item, view, frustum)) continue;
        render::shaders::ForwardVariant variant = render::variant_of(item, features);
        // Cleared before the comparison below, so draws that differ in nothing but a switched-off
        // feature fall into one group.
        variant.features &= ~options.features_off;
        // The lights the program reads (an unlit one reads none).
        std::vector<int> lights = item.local_lights;
        // Cuts the list to what the program reads: with five lights listed and a local_count of 4,
        // the fifth is dropped and cannot split a group. With local lights off, both the list and
        // the count become 0.
        lights.resize(options.local_lights ? static_cast<std::size_t>(variant.local_count) : 0);
        variant.local_count = static_cast<int>(lights.size());
        const render::DrawMaterial material = kind_of(item.material);
        // The light lists must match in order too: {1, 2} and {2, 1} give two groups.
        auto found = std::find_if(pending.begin(), pending.end(), [&](const PendingGroup& p) {
            return p.group.variant == variant && p.group.material == material && p.group.local_lights == lights;
        });
        const glm::vec3 d = item.world_bounds.center() - view.position;
        if (found == pending.end()) {
            found = pending.insert(pending.end(), PendingGroup{});
            found->group.variant = variant;
            found->group.material = material;
            found->group.local_lights = std::move(lights);
            // Starts from this draw's own distance, because the default of 0 would win every later
            // minimum. Draws 5 and 3 units away give 25 and 9, and the group keeps 9.
            found->group.distance = glm::dot(d, d);
        }
        found->group.distance = std::min(found->group.distance, glm::dot(d, d));
        append(found->geometry, cpu_mesh(meshes, item), item);
    }
    return pending;
}

}  // namespace

ShadingFloor make_shading_floor(const render::FrameData& frame, const CpuMeshes& meshes, const FloorOptions& options) {
    // A view without a target image draws to the window.
    const auto window_view = std::find_if(frame.views.begin(), frame.views.end(), [](const render::ViewData& v) { return !v.target.image; });
    if (window_view == frame.views.end()) {
        std::fprintf(stderr, "same-shading floor: the frame has no window view\n");
        std::exit(1);
    }
    const render::ViewData& view = *window_view;
    ShadingFloor floor;
    const render::ShadowSetup shadow = render::plan_shadow(frame);
    render::FrameUniforms initial;
    // Without the dynamic storage flag, GL would reject the glNamedBufferSubData calls that refill
    // this buffer.
    floor.frame_uniforms = gl::make_buffer(std::as_bytes(std::span(&initial, 1)), GL_DYNAMIC_STORAGE_BIT);
    if (shadow.light >= 0) floor.shadow_map = draw_shadow_map(frame, meshes, shadow, floor.frame_uniforms);
    const render::FrameUniforms uniforms = render::view_uniforms(frame, view, shadow);
    // Replaces the light's matrix left by the shadow pass; from here on the buffer holds the
    // view's values.
    glNamedBufferSubData(floor.frame_uniforms.id(), 0, sizeof(uniforms), &uniforms);
    floor.volume = frame.lights.volume ? frame.lights.volume->texture : 0;
    floor.empty_vertex_array = gl::make_vertex_array();

    const render::ViewFeatures features = render::view_features(frame, view, shadow.light >= 0);
    std::vector<PendingGroup> pending = group_visible_draws(frame, view, features, meshes, options);
    const std::vector<render::LocalLightGpu> frame_lights = render::local_lights_gpu(frame.lights);
    for (PendingGroup& p : pending) {
        FloorGroup& group = p.group;
        group.program = build(shaders::forward_vertex(false), shaders::forward_fragment(group.variant), "forward program");
        set_uniforms(group, frame_lights);
        group.mesh = render::upload_mesh({p.geometry.positions, p.geometry.normals, p.geometry.uv0, p.geometry.uv1, {}, {}, {}, {}});
        // Counted before the group is moved into its list.
        floor.triangles += group.mesh.triangles();
        (render::is_transparent(group.material.alpha_mode) ? floor.transparent : floor.opaque).push_back(std::move(group));
    }
    std::sort(floor.opaque.begin(), floor.opaque.end(), [](const FloorGroup& a, const FloorGroup& b) { return a.distance < b.distance; });
    // Blending depends on order, so farther groups go first. This orders whole groups; inside one,
    // triangles keep the order of frame.draws.
    std::sort(floor.transparent.begin(), floor.transparent.end(),
              [](const FloorGroup& a, const FloorGroup& b) { return a.distance > b.distance; });
    if (view.skybox && options.sky) {
        FloorSky sky{*view.skybox, build(shaders::skybox_vertex(), shaders::skybox_fragment(), "sky program")};
        // The view is fixed for the floor's lifetime, so this matrix is computed once and stays in
        // the program.
        const glm::mat4 direction_from_clip = render::sky_direction_from_clip(view, sky.sky);
        const GLuint id = sky.program.id();
        glProgramUniformMatrix4fv(id, glGetUniformLocation(id, "u_direction_from_clip"), 1, GL_FALSE, glm::value_ptr(direction_from_clip));
        glProgramUniform1f(id, glGetUniformLocation(id, "u_brightness"), sky.sky.brightness);
        floor.sky = std::move(sky);
    }
    return floor;
}

std::string floor_variants(const ShadingFloor& floor) {
    std::string text;
    for (const auto* groups : {&floor.opaque, &floor.transparent})
        for (const FloorGroup& g : *groups)
            text += "features " + std::to_string(g.variant.features) + " alpha " + std::to_string(g.variant.alpha_mode) + " lights " +
                    std::to_string(g.local_lights.size()) + " triangles " + std::to_string(g.mesh.triangles()) + "\n";
    return text;
}

// State that holds for the whole run is set before the timed callback, which leaves only the draws
// and their own state changes inside it.
std::vector<double> time_shading_frames(const ShadingFloor& floor, int width, int height, int frames) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glBindBufferBase(GL_UNIFORM_BUFFER, shaders::FRAME_UNIFORMS, floor.frame_uniforms.id());
    glBindTextureUnit(shaders::SHADOW_UNIT, floor.shadow_map ? floor.shadow_map->depth.id() : 0);
    glBindTextureUnit(shaders::VOLUME_UNIT, floor.volume);
    auto times = time_window_frames(width, height, frames, [&floor] {
        for (const FloorGroup& group : floor.opaque) draw_group(group);
        if (floor.sky) draw_sky(floor, *floor.sky);
        for (const FloorGroup& group : floor.transparent) draw_group(group);
        // The sky and transparent groups turn depth writes off, and glClear obeys that mask, so a
        // depth clear would do nothing until it is back on.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    });
    glBindVertexArray(0);
    glUseProgram(0);
    return times;
}

}  // namespace bench
