// The post passes as the frame runs them, the transients they work on and what the effects keep
// between frames; each kind of pass lives in its own file (post_pass_support.hpp).
#include "engine/render/post_passes.hpp"

#include <algorithm>

#include "engine/render/post_pass_support.hpp"

namespace quill::render {
namespace {

using Kind = PassTarget::Kind;

// The first transient among the pass's reads, else the first among its writes. The pass must name
// at least one: the second search is dereferenced without a check.
const PassTarget& transient_of(const Pass& pass) {
    const auto is_transient = [](const PassTarget& t) { return t.kind == Kind::Transient; };
    const auto read = std::find_if(pass.reads.begin(), pass.reads.end(), is_transient);
    return read != pass.reads.end() ? *read : *std::find_if(pass.writes.begin(), pass.writes.end(), is_transient);
}

}  // namespace

// The core profile refuses to draw with no vertex array bound, hence the empty one; one triangle
// of three vertices covers the target.
void draw_fullscreen(Renderer& renderer) {
    glBindVertexArray(renderer.empty_vertex_array.id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// This state stays set after the pass. Later scene drawing has to turn on what it needs, the depth
// mask even before a depth clear, since glClear obeys it.
void start_fullscreen(GLuint framebuffer, glm::ivec2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
}

// The target's key indexes three parallel arrays of the plan: the pool slot, the size and the
// sample count.
HdrTarget& transient(Renderer& renderer, const PassContext& c, const Pass& pass) {
    const std::uint64_t index = transient_of(pass).key;
    return pooled_target(renderer, c.plan.transient_slots[index], c.plan.transient_sizes[index], c.plan.transient_samples[index]);
}

// Creates an empty entry on first use. The key has to be built the same way as in remember_frame,
// which drops the entries whose output is not in the plan.
OutputPostTargets& output_targets(Renderer& renderer, const FrameOutput& output) {
    return renderer.post.outputs[{static_cast<int>(output.target.kind), output.target.key}];
}

// The second texture is made on first use, so a target that no effect rewrites holds just one.
// current is not flipped here; until it is, picture() still returns the old texture.
GLuint other_picture(HdrTarget& target) {
    if (!target.other_color) {
        target.other_color = gl::make_texture_2d(GL_RGBA16F, target.size.x, target.size.y);
        set_post_sampling(target.other_color.id());
    }
    return target.current == 0 ? target.other_color.id() : target.color.id();
}

// One framebuffer serves both textures: each call replaces its colour attachment, so the returned
// id stands for the colour given last.
GLuint effect_framebuffer(HdrTarget& target, GLuint color) {
    glNamedFramebufferTexture(target.effect.id(), GL_COLOR_ATTACHMENT0, color, 0);
    return target.effect.id();
}

HdrTarget& pooled_target(Renderer& renderer, std::size_t slot, glm::ivec2 size, std::uint32_t samples) {
    if (renderer.transients.size() <= slot) renderer.transients.resize(slot + 1);
    HdrTarget& target = renderer.transients[slot];
    if (target.framebuffer && target.size == size && target.samples == samples) return target;
    // Starting from an empty target also drops other_color, which would otherwise keep the old
    // size; other_picture makes it again on demand.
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
    // Views draw into the multisampled pair, while effects sample the single-sampled colour and
    // depth; this framebuffer wraps the latter as the place to resolve into.
    target.resolved = gl::make_framebuffer();
    glNamedFramebufferTexture(target.resolved.id(), GL_COLOR_ATTACHMENT0, target.color.id(), 0);
    glNamedFramebufferTexture(target.resolved.id(), GL_DEPTH_ATTACHMENT, target.depth.id(), 0);
    return target;
}

GLuint picture(const HdrTarget& target) { return target.current == 0 ? target.color.id() : target.other_color.id(); }

// Effects may have left the picture in other_color, so a single-sampled target attaches the
// current one again before views draw on top. A multisampled target keeps its own attachments.
GLuint views_framebuffer(HdrTarget& target) {
    if (target.samples == 1) glNamedFramebufferTexture(target.framebuffer.id(), GL_COLOR_ATTACHMENT0, picture(target), 0);
    return target.framebuffer.id();
}

// Image outputs share one framebuffer, so the returned id belongs to this output only until the
// next call for another image.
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
    // Counting from 1 skips index 0, whose value is 0 in both bases and would give the corner
    // (-0.5, -0.5). Frame 2 has index 3: 0.75 in base 2 and 1/9 in base 3, so the offset is about
    // (0.25, -0.39).
    const std::uint64_t index = frame % 8 + 1;
    return {halton(index, 2) - 0.5f, halton(index, 3) - 0.5f};
}

std::vector<ViewData> jittered_views(const Renderer& renderer, const FrameData& frame) {
    std::vector<ViewData> views = frame.views;
    const glm::vec2 jitter = taa_jitter(renderer.post.frame);
    for (ViewData& view : views) {
        if (!view.post.taa) continue;
        // The third column is multiplied by view z and then divided by w = -z, so the shift is the
        // same at every depth. Clip space spans 2 units over the target's width, hence 2 / size
        // per pixel.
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

// Call this after the frame's passes have run, as it overwrites the matrices they read as last
// frame's. It takes them from frame.views, not from the jittered copies, so the sub-pixel offset
// never enters the history.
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
    // Relies on the stamps set just above, so the frame count may only advance after it. A camera
    // that misses a single frame loses its history, the TAA textures included.
    std::erase_if(post.cameras, [&](const auto& entry) { return entry.second.last_frame != post.frame; });
    post.previous_models.clear();
    if (blurred)
        for (const DrawItem& item : frame.draws)
            if (item.entity != 0) post.previous_models[item.entity] = item.model;
    ++post.frame;
}

}  // namespace quill::render
