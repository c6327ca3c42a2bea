#pragma once
// What the post pass files share: the full-screen draw, the transient and post targets a pass
// works on, and each kind of pass.
#include <string>

#include "engine/render/post_passes.hpp"

namespace quill::render {

// Uniform location of a full-screen pass's 1 / written size, where a source declares it.
inline constexpr GLint TARGET_TEXEL = 15;

// Counted as passes, not as draw calls (which count the scene's draws).
void draw_fullscreen(Renderer& renderer);
// Binds the framebuffer at the size, with no depth test, blend or culling.
void start_fullscreen(GLuint framebuffer, glm::ivec2 size);
// The pass's transient, from the pool.
HdrTarget& transient(Renderer& renderer, const PassContext& c, const Pass& pass);
OutputPostTargets& output_targets(Renderer& renderer, const FrameOutput& output);
// The colour an effect writes the new picture into: the one not holding the picture now.
GLuint other_picture(HdrTarget& target);
GLuint effect_framebuffer(HdrTarget& target, GLuint color);

// scene_effects.cpp
void run_prepass(Renderer& renderer, const PassContext& c, const Pass& pass);
void run_resolve(HdrTarget& target);
void run_ambient_occlusion(Renderer& renderer, const PassContext& c, const Pass& pass, HdrTarget& target);
void run_motion_blur(Renderer& renderer, const PassContext& c, const Pass& pass, HdrTarget& target);
void run_taa(Renderer& renderer, const PassContext& c, const Pass& pass, HdrTarget& target);
// bloom_pass.cpp
void run_bloom(Renderer& renderer, const PassContext& c, const Pass& pass, HdrTarget& target);
// final_passes.cpp
// The encode program's defines for the output's tonemapping (its first view's) and a grading
// level (0 none to 3 with gamma), the level the grading's values need, and its uniforms for the
// view's post effects.
std::string encode_defines(Tonemapping tonemapping, const ViewPost& post, int grading);
int grading_level(const ColorGrading& grading);
void set_encode_uniforms(GLuint program, const ViewPost& post);
void run_encode(Renderer& renderer, const PassContext& c, const Pass& pass, const HdrTarget& source);
void run_anti_aliasing(Renderer& renderer, const PassContext& c, const Pass& pass);

}  // namespace quill::render
