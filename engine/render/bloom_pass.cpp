// The bloom chain: the prefilter, the steps down and the steps up.
#include <algorithm>
#include <cmath>

#include "engine/render/post_pass_support.hpp"

namespace quill::render {
namespace {

using shaders::PostShader;

// How much of a level of the chain is kept on the way up: the wide levels fall off past the
// high-pass frequency, and the low-frequency boost lifts them again.
float bloom_level_weight(const Bloom& bloom, std::size_t level, std::size_t levels) {
    // The level's place in the chain, 0 for the first and 1 for the last; a chain of one level
    // would divide by zero here and takes 0.
    const float f = levels > 1 ? static_cast<float>(level) / static_cast<float>(levels - 1) : 0.0f;
    const float frequency = std::clamp(bloom.high_pass_frequency, 0.01f, 1.0f);
    // Full weight up to the frequency, then a straight fall to nothing at twice it: with 0.5, a
    // level at 0.75 keeps 0.5.
    const float high_pass = 1.0f - std::clamp((f - frequency) / frequency, 0.0f, 1.0f);
    // Staying below 1 keeps the exponent 1 / (1 - curvature) finite, at most about 100.
    const float curvature = std::clamp(bloom.low_frequency_boost_curvature, 0.0f, 0.99f);
    float boost = bloom.low_frequency_boost * (1.0f - std::pow(1.0f - f, 1.0f / (1.0f - curvature)));
    if (bloom.composite == BloomComposite::EnergyConserving) boost *= 1.0f - bloom.intensity;
    return std::max(high_pass * (1.0f + boost), 0.0f);
}

}  // namespace

// The settings come from the output's last view, whose bloom must be set. The target's picture is
// the source of level 0, and the finished bloom is left in that level.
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
    // A level keeps what the way down wrote to it in full; the smaller level is added times the
    // constant alpha, which the loop sets before each draw.
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE);
    glProgramUniform2f(up, 0, bloom.scale.x, bloom.scale.y);
    // With five levels this runs 3, 2, 1, 0, each reading the level after it; a single level skips
    // the loop.
    for (std::size_t level = chain.levels.size() - 1; level-- > 0;) {
        glBlendColor(0.0f, 0.0f, 0.0f, bloom_level_weight(bloom, level + 1, chain.levels.size()));
        into_level(level, up, chain.levels[level + 1].color.id());
    }
    glDisable(GL_BLEND);
    // run_pass has already counted one: five levels take 5 draws down and 4 up, so 8 are added
    // here.
    renderer.stats.passes += static_cast<std::uint32_t>(2 * chain.levels.size() - 2);
}

}  // namespace quill::render
