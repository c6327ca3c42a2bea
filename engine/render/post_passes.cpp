// The post passes: the pre-pass, the resolve, ambient occlusion, motion blur, TAA, the bloom
// chain, the fused encode and the anti-aliasing after it.
#include "engine/render/post_passes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gpu_mesh.hpp"
#include "engine/render/variants.hpp"

namespace quill::render {
namespace {

using shaders::PostShader;
using Kind = PassTarget::Kind;

// Uniform locations the post sources declare.
constexpr GLint PREPASS_VIEW_ROTATION = 20, PREPASS_CLIP_FROM_WORLD = 21, PREPASS_PREVIOUS_CLIP_FROM_WORLD = 25;
constexpr GLint TARGET_TEXEL = 15;

// Counted as passes, not as draw calls (which count the scene's draws).
void draw_fullscreen(Renderer& renderer) {
    glBindVertexArray(renderer.empty_vertex_array.id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void start_fullscreen(GLuint framebuffer, glm::ivec2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
}

const PassTarget& transient_of(const Pass& pass) {
    const auto is_transient = [](const PassTarget& t) { return t.kind == Kind::Transient; };
    const auto read = std::find_if(pass.reads.begin(), pass.reads.end(), is_transient);
    return read != pass.reads.end() ? *read : *std::find_if(pass.writes.begin(), pass.writes.end(), is_transient);
}

HdrTarget& transient(Renderer& renderer, const PassContext& c, const Pass& pass) {
    const std::uint64_t index = transient_of(pass).key;
    return pooled_target(renderer, c.plan.transient_slots[index], c.plan.transient_sizes[index], c.plan.transient_samples[index]);
}

OutputPostTargets& output_targets(Renderer& renderer, const FrameOutput& output) {
    return renderer.post.outputs[{static_cast<int>(output.target.kind), output.target.key}];
}

// The colour an effect writes the new picture into: the one not holding the picture now.
GLuint other_picture(HdrTarget& target) {
    if (!target.other_color) {
        target.other_color = gl::make_texture_2d(GL_RGBA16F, target.size.x, target.size.y);
        set_post_sampling(target.other_color.id());
    }
    return target.current == 0 ? target.other_color.id() : target.color.id();
}

GLuint effect_framebuffer(HdrTarget& target, GLuint color) {
    glNamedFramebufferTexture(target.effect.id(), GL_COLOR_ATTACHMENT0, color, 0);
    return target.effect.id();
}

void upload_view_projection(Renderer& renderer, const glm::mat4& view_projection) {
    FrameUniforms uniforms;
    uniforms.view_projection = view_projection;
    glNamedBufferSubData(renderer.frame_uniforms.id(), 0, sizeof(FrameUniforms), &uniforms);
    glBindBufferBase(GL_UNIFORM_BUFFER, shaders::FRAME_UNIFORMS, renderer.frame_uniforms.id());
}

glm::mat4 previous_view_projection(const Renderer& renderer, const ViewData& unjittered) {
    const auto found = renderer.post.cameras.find(unjittered.camera);
    if (found == renderer.post.cameras.end() || !found->second.has_view_projection) return unjittered.projection * unjittered.view;
    return found->second.view_projection;
}

struct PrepassProgram {
    GLuint id = 0;
    GLint model = -1, normal_matrix = -1, joint_offset = -1;
};

PrepassProgram prepass_program(Renderer& renderer, bool skinned) {
    PrepassProgram p;
    p.id = post_program(renderer, skinned ? PostShader::PrepassSkinned : PostShader::Prepass);
    if (p.id == 0) return p;
    p.model = glGetUniformLocation(p.id, "u_model");
    p.normal_matrix = glGetUniformLocation(p.id, "u_normal_matrix");
    p.joint_offset = glGetUniformLocation(p.id, "u_joint_offset");
    return p;
}

// Depth, view-space normals and velocities of the view's opaque draws.
void run_prepass(Renderer& renderer, const PassContext& c, const Pass& pass) {
    const FrameOutput& output = c.plan.outputs[pass.output];
    const ViewData& view = c.views[pass.first];
    const ViewData& unjittered = c.frame.views[pass.first];
    PrepassTarget& target = sized_prepass_target(output_targets(renderer, output).prepass, output.size);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer.id());
    glViewport(0, 0, output.size.x, output.size.y);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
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
    const PrepassProgram programs[2] = {prepass_program(renderer, false), prepass_program(renderer, true)};
    const Frustum frustum = frustum_of(view.projection * view.view);
    for (const DrawItem& item : c.frame.draws) {
        if (!drawn_in(item, view, frustum) || is_transparent(item.material.alpha_mode)) continue;
        const bool skinned = skinned_draw(item);
        const PrepassProgram& p = programs[skinned ? 1 : 0];
        if (p.id == 0) continue;
        glUseProgram(p.id);
        const auto found = renderer.post.previous_models.find(item.entity);
        const glm::mat4 previous_model = item.entity != 0 && found != renderer.post.previous_models.end() ? found->second : item.model;
        const glm::mat4 previous_clip = previous * previous_model * glm::inverse(item.model);
        glProgramUniformMatrix4fv(p.id, p.model, 1, GL_FALSE, glm::value_ptr(item.model));
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glProgramUniformMatrix3fv(p.id, p.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
        if (skinned) glProgramUniform1i(p.id, p.joint_offset, item.joint_offset);
        glProgramUniformMatrix3fv(p.id, PREPASS_VIEW_ROTATION, 1, GL_FALSE, glm::value_ptr(view_rotation));
        glProgramUniformMatrix4fv(p.id, PREPASS_CLIP_FROM_WORLD, 1, GL_FALSE, glm::value_ptr(clip_from_world));
        glProgramUniformMatrix4fv(p.id, PREPASS_PREVIOUS_CLIP_FROM_WORLD, 1, GL_FALSE, glm::value_ptr(previous_clip));
        if (item.material.double_sided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        issue_draw(renderer, *item.mesh);
    }
}

void run_resolve(HdrTarget& target) {
    const glm::ivec2 s = target.size;
    glBlitNamedFramebuffer(target.framebuffer.id(), target.resolved.id(), 0, 0, s.x, s.y, 0, 0, s.x, s.y,
                           GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    target.current = 0;
}

int ao_samples(AoQuality quality) {
    constexpr std::array<int, 4> SAMPLES{4, 8, 12, 16};
    return SAMPLES[static_cast<std::size_t>(quality)];
}

// Multiplies the picture by the occlusion, through the blend.
void run_ambient_occlusion(Renderer& renderer, const PassContext& c, const Pass& pass, HdrTarget& target) {
    const AmbientOcclusion& ao = *c.views[pass.first].post.ambient_occlusion;
    const GLuint id = post_program(renderer, PostShader::AmbientOcclusion, "AO_SAMPLES=" + std::to_string(ao_samples(ao.quality)));
    if (id == 0) return;
    const PrepassTarget& prepass = output_targets(renderer, c.plan.outputs[pass.output]).prepass;
    start_fullscreen(effect_framebuffer(target, picture(target)), target.size);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glUseProgram(id);
    const glm::mat4& projection = c.views[pass.first].projection;
    const glm::mat4 view_from_clip = glm::inverse(projection);
    glProgramUniformMatrix4fv(id, 0, 1, GL_FALSE, glm::value_ptr(view_from_clip));
    glProgramUniformMatrix4fv(id, 4, 1, GL_FALSE, glm::value_ptr(projection));
    constexpr float RADIUS = 0.5f;  // m
    glProgramUniform2f(id, 8, RADIUS, std::max(ao.object_thickness, 0.0f));
    glBindTextureUnit(0, prepass.depth.id());
    glBindTextureUnit(1, prepass.normal.id());
    draw_fullscreen(renderer);
    glDisable(GL_BLEND);
}

void run_motion_blur(Renderer& renderer, const PassContext& c, const Pass& pass, HdrTarget& target) {
    const MotionBlur& blur = *c.views[pass.first].post.motion_blur;
    const std::uint32_t samples = std::clamp<std::uint32_t>(blur.samples, 2, 32);
    const GLuint id = post_program(renderer, PostShader::MotionBlur, "BLUR_SAMPLES=" + std::to_string(samples));
    if (id == 0) return;
    const PrepassTarget& prepass = output_targets(renderer, c.plan.outputs[pass.output]).prepass;
    const GLuint source = picture(target);
    start_fullscreen(effect_framebuffer(target, other_picture(target)), target.size);
    glUseProgram(id);
    glProgramUniform1f(id, 0, std::clamp(blur.shutter_angle, 0.0f, 1.0f));
    glBindTextureUnit(0, source);
    glBindTextureUnit(1, prepass.velocity.id());
    draw_fullscreen(renderer);
    target.current ^= 1;
}

void run_taa(Renderer& renderer, const PassContext& c, const Pass& pass, HdrTarget& target) {
    const GLuint id = post_program(renderer, PostShader::Taa);
    if (id == 0) return;
    const ViewData& view = c.views[pass.first];
    const ViewData& unjittered = c.frame.views[pass.first];
    const glm::mat4 previous = previous_view_projection(renderer, unjittered);
    CameraHistory& history = renderer.post.cameras[view.camera];
    const bool fresh = view.post.taa->reset || !history.taa_valid || history.taa[0].size != target.size;
    for (ColorTarget& kept : history.taa) sized_color_target(kept, GL_RGBA16F, target.size);
    if (!history.taa_framebuffer) {
        history.taa_framebuffer = gl::make_framebuffer();
        const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glNamedFramebufferDrawBuffers(history.taa_framebuffer.id(), 2, buffers);
    }
    const int next = 1 - history.taa_current;
    const GLuint source = picture(target);
    const GLuint framebuffer = history.taa_framebuffer.id();
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, other_picture(target), 0);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT1, history.taa[next].color.id(), 0);
    start_fullscreen(framebuffer, target.size);
    glUseProgram(id);
    const glm::mat4 previous_from_clip = previous * glm::inverse(view.projection * view.view);
    glProgramUniformMatrix4fv(id, 0, 1, GL_FALSE, glm::value_ptr(previous_from_clip));
    constexpr float CURRENT_WEIGHT = 0.1f;
    glProgramUniform1f(id, 4, fresh ? 1.0f : CURRENT_WEIGHT);
    glBindTextureUnit(0, source);
    glBindTextureUnit(1, history.taa[history.taa_current].color.id());
    glBindTextureUnit(2, target.depth.id());
    draw_fullscreen(renderer);
    target.current ^= 1;
    history.taa_current = next;
    history.taa_valid = true;
}

// How much of a level of the chain is kept on the way up: the wide levels fall off past the
// high-pass frequency, and the low-frequency boost lifts them again.
float bloom_level_weight(const Bloom& bloom, std::size_t level, std::size_t levels) {
    const float f = levels > 1 ? static_cast<float>(level) / static_cast<float>(levels - 1) : 0.0f;
    const float frequency = std::clamp(bloom.high_pass_frequency, 0.01f, 1.0f);
    const float high_pass = 1.0f - std::clamp((f - frequency) / frequency, 0.0f, 1.0f);
    const float curvature = std::clamp(bloom.low_frequency_boost_curvature, 0.0f, 0.99f);
    float boost = bloom.low_frequency_boost * (1.0f - std::pow(1.0f - f, 1.0f / (1.0f - curvature)));
    if (bloom.composite == BloomComposite::EnergyConserving) boost *= 1.0f - bloom.intensity;
    return std::max(high_pass * (1.0f + boost), 0.0f);
}

void run_bloom(Renderer& renderer, const PassContext& c, const Pass& pass, HdrTarget& target) {
    const FrameOutput& output = c.plan.outputs[pass.output];
    const Bloom& bloom = *c.views[output.views.back()].post.bloom;
    BloomChain& chain = sized_bloom_chain(output_targets(renderer, output).bloom, output.size, bloom.max_mip_dimension);
    const GLuint prefilter = post_program(renderer, PostShader::BloomPrefilter);
    const GLuint down = post_program(renderer, PostShader::BloomDown);
    const GLuint up = post_program(renderer, PostShader::BloomUp);
    if (prefilter == 0 || down == 0 || up == 0) return;
    auto into_level = [&](std::size_t level, GLuint program, GLuint source) {
        const ColorTarget& written = chain.levels[level];
        glBindFramebuffer(GL_FRAMEBUFFER, written.framebuffer.id());
        glViewport(0, 0, written.size.x, written.size.y);
        glUseProgram(program);
        glProgramUniform2f(program, TARGET_TEXEL, 1.0f / static_cast<float>(written.size.x), 1.0f / static_cast<float>(written.size.y));
        glBindTextureUnit(0, source);
        draw_fullscreen(renderer);
    };
    start_fullscreen(chain.levels[0].framebuffer.id(), chain.levels[0].size);
    const float threshold = std::max(bloom.prefilter.threshold, 0.0f);
    glProgramUniform2f(prefilter, 0, threshold, threshold * std::clamp(bloom.prefilter.threshold_softness, 0.0f, 1.0f));
    into_level(0, prefilter, picture(target));
    for (std::size_t level = 1; level < chain.levels.size(); ++level) into_level(level, down, chain.levels[level - 1].color.id());
    glEnable(GL_BLEND);
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE);
    glProgramUniform2f(up, 0, bloom.scale.x, bloom.scale.y);
    for (std::size_t level = chain.levels.size() - 1; level-- > 0;) {
        glBlendColor(0.0f, 0.0f, 0.0f, bloom_level_weight(bloom, level + 1, chain.levels.size()));
        into_level(level, up, chain.levels[level + 1].color.id());
    }
    glDisable(GL_BLEND);
    renderer.stats.passes += static_cast<std::uint32_t>(2 * chain.levels.size() - 2);
}

bool neutral(const ColorGradingSection& s) {
    return s.saturation == 1.0f && s.contrast == 1.0f && s.gamma == 1.0f && s.gain == 1.0f && s.lift == 0.0f;
}

// How much of the grading a frame needs (the GRADING define): the levels the values leave at
// their neutral defaults are left out, since llvmpipe pays for every step of every pixel.
int grading_level(const ColorGrading& g) {
    const bool sections = !(neutral(g.shadows) && neutral(g.midtones) && neutral(g.highlights));
    if (sections) return g.shadows.gamma != 1.0f || g.midtones.gamma != 1.0f || g.highlights.gamma != 1.0f ? 3 : 2;
    const bool balance = g.exposure != 0.0f || g.temperature != 0.0f || g.tint != 0.0f || g.hue != 0.0f || g.post_saturation != 1.0f;
    return balance ? 1 : 0;
}

constexpr int GRADING_LEVELS = 4;

std::string encode_defines(const ViewPost& post, int grading) {
    std::string defines;
    if (post.bloom) defines += "BLOOM ";
    if (post.aberration) defines += "ABERRATION ";
    if (post.lens) defines += "LENS ";
    if (grading > 0) defines += "GRADING=" + std::to_string(grading) + " ";
    if (!defines.empty()) defines.pop_back();
    return defines;
}

// The encode program of the frame's grading level. A camera with grading gets every level's
// program at once, so that changing its values later builds nothing.
GLuint encode_program(Renderer& renderer, const ViewPost& post) {
    if (!post.grading) return post_program(renderer, PostShader::Encode, encode_defines(post, 0));
    for (int level = 0; level < GRADING_LEVELS; ++level) post_program(renderer, PostShader::Encode, encode_defines(post, level));
    return post_program(renderer, PostShader::Encode, encode_defines(post, grading_level(*post.grading)));
}

// White balance (warm raises red and lowers blue, tint lowers green) and a turn of the hue about
// the grey axis, white kept at its luminance.
glm::mat3 balance_matrix(const ColorGrading& grading) {
    glm::vec3 gains(1.0f + 0.2f * grading.temperature, 1.0f - 0.2f * grading.tint, 1.0f - 0.2f * grading.temperature);
    gains /= std::max(glm::dot(gains, glm::vec3(0.2126f, 0.7152f, 0.0722f)), 1e-4f);
    const glm::vec3 k(0.57735027f);
    const float cos_h = std::cos(grading.hue), sin_h = std::sin(grading.hue);
    const glm::mat3 cross_k(glm::vec3(0.0f, k.z, -k.y), glm::vec3(-k.z, 0.0f, k.x), glm::vec3(k.y, -k.x, 0.0f));
    const glm::mat3 turn = cos_h * glm::mat3(1.0f) + sin_h * cross_k + (1.0f - cos_h) * glm::outerProduct(k, k);
    return turn * glm::mat3(glm::vec3(gains.x, 0, 0), glm::vec3(0, gains.y, 0), glm::vec3(0, 0, gains.z));
}

glm::vec4 section_uniform(const ColorGradingSection& s) {
    return {s.saturation, s.contrast, 1.0f / std::max(s.gamma, 1e-3f), s.gain};
}

void set_encode_uniforms(GLuint id, const ViewData& first, const ViewPost& post) {
    glProgramUniform1i(id, 0, static_cast<int>(first.tonemapping));
    if (post.bloom) {
        const float intensity = std::max(post.bloom->intensity, 0.0f);
        const float scene = post.bloom->composite == BloomComposite::EnergyConserving ? 1.0f - std::min(intensity, 1.0f) : 1.0f;
        glProgramUniform2f(id, 1, scene, intensity);
    }
    if (post.aberration) glProgramUniform1f(id, 2, post.aberration->intensity);
    if (post.lens) {
        const LensDistortion& lens = *post.lens;
        glProgramUniform4f(id, 3, lens.intensity, std::max(lens.scale, 1e-3f), lens.edge_curvature, 0.0f);
        glProgramUniform4f(id, 4, lens.multiplier.x, lens.multiplier.y, lens.center.x, lens.center.y);
    }
    if (!post.grading) return;
    const ColorGrading& g = *post.grading;
    const glm::mat3 balance = std::exp2(g.exposure) * balance_matrix(g);
    glProgramUniformMatrix3fv(id, 6, 1, GL_FALSE, glm::value_ptr(balance));
    const glm::vec4 sections[3] = {section_uniform(g.shadows), section_uniform(g.midtones), section_uniform(g.highlights)};
    glProgramUniform4fv(id, 7, 3, glm::value_ptr(sections[0]));
    glProgramUniform3f(id, 10, g.shadows.lift, g.midtones.lift, g.highlights.lift);
    glProgramUniform2f(id, 11, g.midtones_range.x, g.midtones_range.y);
    glProgramUniform1f(id, 12, g.post_saturation);
}

// The framebuffer a pass that ends in the output or in one of its post targets writes.
GLuint written_framebuffer(Renderer& renderer, const PassContext& c, const Pass& pass, GLenum format) {
    const FrameOutput& output = c.plan.outputs[pass.output];
    const PassTarget& written = pass.writes.front();
    if (written.kind != Kind::Post) return output_framebuffer(renderer, output, c.window_framebuffer);
    OutputPostTargets& targets = output_targets(renderer, output);
    const PostSlot slot = post_slot(written.key);
    ColorTarget& target = slot == PostSlot::Encoded ? targets.encoded : slot == PostSlot::Edges ? targets.edges : targets.weights;
    return sized_color_target(target, format, output.size).framebuffer.id();
}

void run_encode(Renderer& renderer, const PassContext& c, const Pass& pass, const HdrTarget& source) {
    const FrameOutput& output = c.plan.outputs[pass.output];
    const ViewPost& post = c.views[output.views.back()].post;
    const GLuint id = encode_program(renderer, post);
    if (id == 0) return;
    start_fullscreen(written_framebuffer(renderer, c, pass, GL_RGBA8), output.size);
    glUseProgram(id);
    set_encode_uniforms(id, c.views[output.views.front()], post);
    glBindTextureUnit(0, picture(source));
    if (post.bloom) glBindTextureUnit(1, output_targets(renderer, output).bloom.levels[0].color.id());
    draw_fullscreen(renderer);
}

glm::vec2 fxaa_thresholds(const Fxaa& fxaa) {
    constexpr std::array<float, 5> EDGE{0.25f, 0.166f, 0.125f, 0.063f, 0.031f};
    constexpr std::array<float, 5> MINIMUM{0.0833f, 0.0625f, 0.0312f, 0.0156f, 0.0078f};
    return {EDGE[static_cast<std::size_t>(fxaa.edge_threshold)], MINIMUM[static_cast<std::size_t>(fxaa.edge_threshold_min)]};
}

struct SmaaSetting {
    float threshold;
    int search_steps;
};
SmaaSetting smaa_setting(SmaaPreset preset) {
    constexpr std::array<SmaaSetting, 4> SETTINGS{{{0.15f, 4}, {0.1f, 8}, {0.1f, 16}, {0.05f, 32}}};
    return SETTINGS[static_cast<std::size_t>(preset)];
}

// The anti-aliasing passes after the encode: each reads the output's post targets.
void run_anti_aliasing(Renderer& renderer, const PassContext& c, const Pass& pass) {
    const FrameOutput& output = c.plan.outputs[pass.output];
    const ViewPost& post = c.views[output.views.back()].post;
    OutputPostTargets& targets = output_targets(renderer, output);
    GLuint id = 0;
    switch (pass.kind) {
        case PassKind::Fxaa:
            id = post_program(renderer, PostShader::Fxaa);
            if (id == 0) return;
            glProgramUniform2fv(id, 0, 1, glm::value_ptr(fxaa_thresholds(*post.fxaa)));
            break;
        case PassKind::SmaaEdges:
            id = post_program(renderer, PostShader::SmaaEdges);
            if (id == 0) return;
            glProgramUniform1f(id, 0, smaa_setting(post.smaa->preset).threshold);
            break;
        case PassKind::SmaaWeights:
            id = post_program(renderer, PostShader::SmaaWeights, "SEARCH_STEPS=" + std::to_string(smaa_setting(post.smaa->preset).search_steps));
            break;
        default:
            id = post_program(renderer, PostShader::SmaaBlend);
            break;
    }
    if (id == 0) return;
    const GLuint framebuffer = written_framebuffer(renderer, c, pass, pass.kind == PassKind::Fxaa || pass.kind == PassKind::SmaaBlend ? GL_RGBA8 : GL_RG8);
    start_fullscreen(framebuffer, output.size);
    glUseProgram(id);
    glBindTextureUnit(0, pass.kind == PassKind::SmaaWeights ? targets.edges.color.id() : targets.encoded.color.id());
    glBindTextureUnit(1, targets.weights.color.id());
    draw_fullscreen(renderer);
}

}  // namespace

HdrTarget& pooled_target(Renderer& renderer, std::size_t slot, glm::ivec2 size, std::uint32_t samples) {
    if (renderer.transients.size() <= slot) renderer.transients.resize(slot + 1);
    HdrTarget& target = renderer.transients[slot];
    if (target.framebuffer && target.size == size && target.samples == samples) return target;
    target = HdrTarget{};
    target.size = size;
    target.samples = samples;
    target.color = gl::make_texture_2d(GL_RGBA16F, size.x, size.y);
    set_post_sampling(target.color.id());
    target.depth = gl::make_texture_2d(GL_DEPTH_COMPONENT24, size.x, size.y);
    glTextureParameteri(target.depth.id(), GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(target.depth.id(), GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    target.framebuffer = gl::make_framebuffer();
    target.effect = gl::make_framebuffer();
    const GLuint fb = target.framebuffer.id();
    if (samples == 1) {
        glNamedFramebufferTexture(fb, GL_COLOR_ATTACHMENT0, target.color.id(), 0);
        glNamedFramebufferTexture(fb, GL_DEPTH_ATTACHMENT, target.depth.id(), 0);
        return target;
    }
    const int count = static_cast<int>(samples);
    target.multisampled_color = gl::make_texture_2d_multisample(GL_RGBA16F, size.x, size.y, count);
    target.multisampled_depth = gl::make_texture_2d_multisample(GL_DEPTH_COMPONENT24, size.x, size.y, count);
    glNamedFramebufferTexture(fb, GL_COLOR_ATTACHMENT0, target.multisampled_color.id(), 0);
    glNamedFramebufferTexture(fb, GL_DEPTH_ATTACHMENT, target.multisampled_depth.id(), 0);
    target.resolved = gl::make_framebuffer();
    glNamedFramebufferTexture(target.resolved.id(), GL_COLOR_ATTACHMENT0, target.color.id(), 0);
    glNamedFramebufferTexture(target.resolved.id(), GL_DEPTH_ATTACHMENT, target.depth.id(), 0);
    return target;
}

GLuint picture(const HdrTarget& target) { return target.current == 0 ? target.color.id() : target.other_color.id(); }

GLuint views_framebuffer(HdrTarget& target) {
    if (target.samples == 1) glNamedFramebufferTexture(target.framebuffer.id(), GL_COLOR_ATTACHMENT0, picture(target), 0);
    return target.framebuffer.id();
}

GLuint output_framebuffer(Renderer& renderer, const FrameOutput& output, GLuint window_framebuffer) {
    if (output.target.kind == PassTarget::Kind::Window) return window_framebuffer;
    glNamedFramebufferTexture(renderer.image_framebuffer.id(), GL_COLOR_ATTACHMENT0, output.texture, 0);
    return renderer.image_framebuffer.id();
}

glm::vec2 taa_jitter(std::uint64_t frame) {
    // Halton bases 2 and 3 over eight frames.
    auto halton = [](std::uint64_t index, std::uint64_t base) {
        float result = 0.0f, fraction = 1.0f;
        for (; index > 0; index /= base) {
            fraction /= static_cast<float>(base);
            result += fraction * static_cast<float>(index % base);
        }
        return result;
    };
    const std::uint64_t index = frame % 8 + 1;
    return {halton(index, 2) - 0.5f, halton(index, 3) - 0.5f};
}

std::vector<ViewData> jittered_views(const Renderer& renderer, const FrameData& frame) {
    std::vector<ViewData> views = frame.views;
    const glm::vec2 jitter = taa_jitter(renderer.post.frame);
    for (ViewData& view : views) {
        if (!view.post.taa) continue;
        view.projection[2][0] += 2.0f * jitter.x / static_cast<float>(view.target.size.x);
        view.projection[2][1] += 2.0f * jitter.y / static_cast<float>(view.target.size.y);
    }
    return views;
}

void run_post_pass(Renderer& renderer, const PassContext& c, const Pass& pass) {
    switch (pass.kind) {
        case PassKind::Prepass:
            run_prepass(renderer, c, pass);
            return;
        case PassKind::Resolve:
            run_resolve(transient(renderer, c, pass));
            return;
        case PassKind::AmbientOcclusion:
            run_ambient_occlusion(renderer, c, pass, transient(renderer, c, pass));
            return;
        case PassKind::MotionBlur:
            run_motion_blur(renderer, c, pass, transient(renderer, c, pass));
            return;
        case PassKind::Taa:
            run_taa(renderer, c, pass, transient(renderer, c, pass));
            return;
        case PassKind::Bloom:
            run_bloom(renderer, c, pass, transient(renderer, c, pass));
            return;
        case PassKind::Encode:
            run_encode(renderer, c, pass, transient(renderer, c, pass));
            return;
        case PassKind::Fxaa:
        case PassKind::SmaaEdges:
        case PassKind::SmaaWeights:
        case PassKind::SmaaBlend:
            run_anti_aliasing(renderer, c, pass);
            return;
        case PassKind::Shadow:
        case PassKind::Views:
            return;
    }
}

void remember_frame(Renderer& renderer, const FrameData& frame, const FramePlan& plan) {
    PostState& post = renderer.post;
    std::erase_if(post.outputs, [&](const auto& entry) {
        return std::none_of(plan.outputs.begin(), plan.outputs.end(), [&](const FrameOutput& output) {
            return entry.first == std::pair<int, std::uint64_t>{static_cast<int>(output.target.kind), output.target.key};
        });
    });
    bool blurred = false;
    for (const ViewData& view : frame.views) {
        CameraHistory& history = post.cameras[view.camera];
        history.view_projection = view.projection * view.view;
        history.has_view_projection = true;
        history.last_frame = post.frame;
        blurred = blurred || view.post.motion_blur;
    }
    std::erase_if(post.cameras, [&](const auto& entry) { return entry.second.last_frame != post.frame; });
    post.previous_models.clear();
    if (blurred)
        for (const DrawItem& item : frame.draws)
            if (item.entity != 0) post.previous_models[item.entity] = item.model;
    ++post.frame;
}

}  // namespace quill::render
