// The fused encode (bloom composite, lens, aberration, grading, tonemap, sRGB) and the
// anti-aliasing after it.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/post_pass_support.hpp"

namespace quill::render {
namespace {

using shaders::PostShader;
using Kind = PassTarget::Kind;

bool neutral(const ColorGradingSection& s) {
    return s.saturation == 1.0f && s.contrast == 1.0f && s.gamma == 1.0f && s.gain == 1.0f && s.lift == 0.0f;
}

constexpr int GRADING_LEVELS = 4;

// The encode program of the frame's grading level. A camera with grading gets every level's
// program at once, so that changing its values later builds nothing.
GLuint encode_program(Renderer& renderer, Tonemapping tonemapping, const ViewPost& post) {
    if (!post.grading) return post_program(renderer, PostShader::Encode, encode_defines(tonemapping, post, 0));
    for (int level = 0; level < GRADING_LEVELS; ++level) post_program(renderer, PostShader::Encode, encode_defines(tonemapping, post, level));
    return post_program(renderer, PostShader::Encode, encode_defines(tonemapping, post, grading_level(*post.grading)));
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

}  // namespace

// The levels the values leave at their neutral defaults are left out, since llvmpipe pays for
// every step of every pixel.
int grading_level(const ColorGrading& g) {
    const bool sections = !(neutral(g.shadows) && neutral(g.midtones) && neutral(g.highlights));
    if (sections) return g.shadows.gamma != 1.0f || g.midtones.gamma != 1.0f || g.highlights.gamma != 1.0f ? 3 : 2;
    const bool balance = g.exposure != 0.0f || g.temperature != 0.0f || g.tint != 0.0f || g.hue != 0.0f || g.post_saturation != 1.0f;
    return balance ? 1 : 0;
}

std::string encode_defines(Tonemapping tonemapping, const ViewPost& post, int grading) {
    std::string defines;
    if (tonemapping == Tonemapping::Reinhard) defines += "REINHARD ";
    if (tonemapping == Tonemapping::AcesFitted) defines += "ACES ";
    if (post.bloom) defines += "BLOOM ";
    if (post.aberration) defines += "ABERRATION ";
    if (post.lens) defines += "LENS ";
    if (grading > 0) defines += "GRADING=" + std::to_string(grading) + " ";
    if (!defines.empty()) defines.pop_back();
    return defines;
}

void set_encode_uniforms(GLuint id, const ViewPost& post) {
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

void run_encode(Renderer& renderer, const PassContext& c, const Pass& pass, const HdrTarget& source) {
    const FrameOutput& output = c.plan.outputs[pass.output];
    const ViewPost& post = c.views[output.views.back()].post;
    const GLuint id = encode_program(renderer, c.views[output.views.front()].tonemapping, post);
    if (id == 0) return;
    start_fullscreen(written_framebuffer(renderer, c, pass, GL_RGBA8), output.size);
    glUseProgram(id);
    set_encode_uniforms(id, post);
    glBindTextureUnit(0, picture(source));
    if (post.bloom) glBindTextureUnit(1, output_targets(renderer, output).bloom.levels[0].color.id());
    draw_fullscreen(renderer);
}

namespace {

// The stencil of the output's edge pixels, attached to the edge and weight targets.
void attach_edge_stencil(OutputPostTargets& targets, GLuint framebuffer, glm::ivec2 size) {
    if (!targets.edge_stencil || targets.edge_stencil_size != size) {
        targets.edge_stencil = gl::make_texture_2d(GL_DEPTH24_STENCIL8, size.x, size.y);
        targets.edge_stencil_size = size;
    }
    glNamedFramebufferTexture(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, targets.edge_stencil.id(), 0);
}

// Stencil marks of the edge pass (smaa_edges.frag.glsl).
constexpr GLuint BLENDED_MARK = 1, EDGE_MARK = 2;

// The edge pass starts from no edges anywhere and marks its pixels; the weight pass starts from
// no weights and runs only on the pixels with an edge (the others would give none), which spares
// most of the frame its run-length searches.
void start_edge_stencil(PassKind kind) {
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearBufferfv(GL_COLOR, 0, none);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    if (kind == PassKind::SmaaEdges) {
        glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);  // the shader gives each pixel its marks
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        return;
    }
    glStencilFunc(GL_EQUAL, EDGE_MARK, EDGE_MARK);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// The blend changes only the marked pixels; every other one keeps its encoded colour exactly. So
// the encoded picture is copied whole (a plain copy, no shading), the blend runs over the marked
// pixels of the copy, and the copy goes to the output.
void run_smaa_blend(Renderer& renderer, const PassContext& c, const Pass& pass, GLuint program) {
    const FrameOutput& output = c.plan.outputs[pass.output];
    OutputPostTargets& targets = output_targets(renderer, output);
    const ColorTarget& blended = sized_color_target(targets.blended, GL_RGBA8, output.size);
    glCopyImageSubData(targets.encoded.color.id(), GL_TEXTURE_2D, 0, 0, 0, 0, blended.color.id(), GL_TEXTURE_2D, 0, 0, 0, 0,
                       output.size.x, output.size.y, 1);
    start_fullscreen(blended.framebuffer.id(), output.size);
    attach_edge_stencil(targets, blended.framebuffer.id(), output.size);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0);
    glStencilFunc(GL_EQUAL, BLENDED_MARK, BLENDED_MARK);
    glUseProgram(program);
    glBindTextureUnit(0, targets.encoded.color.id());
    glBindTextureUnit(1, targets.weights.color.id());
    draw_fullscreen(renderer);
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, blended.framebuffer.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, written_framebuffer(renderer, c, pass, GL_RGBA8));
    glBlitFramebuffer(0, 0, output.size.x, output.size.y, 0, 0, output.size.x, output.size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace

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
            if (id != 0) run_smaa_blend(renderer, c, pass, id);
            return;
    }
    if (id == 0) return;
    const GLuint framebuffer = written_framebuffer(renderer, c, pass, pass.kind == PassKind::Fxaa ? GL_RGBA8 : GL_RG8);
    start_fullscreen(framebuffer, output.size);
    const bool stenciled = pass.kind == PassKind::SmaaEdges || pass.kind == PassKind::SmaaWeights;
    if (stenciled) {
        attach_edge_stencil(targets, framebuffer, output.size);
        start_edge_stencil(pass.kind);
    }
    glUseProgram(id);
    glBindTextureUnit(0, pass.kind == PassKind::SmaaWeights ? targets.edges.color.id() : targets.encoded.color.id());
    draw_fullscreen(renderer);
    if (stenciled) glDisable(GL_STENCIL_TEST);
}


}  // namespace quill::render
