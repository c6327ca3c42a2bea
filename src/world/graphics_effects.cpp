// The renderer's component values from a profile's numbers; a field left out takes the value
// that leaves the effect at its neutral strength.
#include <algorithm>
#include <cmath>

#include "shell/engine.hpp"
#include "world/graphics.hpp"

namespace graphics {

namespace {

// Pi / 180: a hue shift of 90 degrees becomes about 1.571.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;

// A percentage around 1: -100 gives 0, +100 gives 2.
float around_one(const std::optional<float>& percent) { return percent ? 1.0f + *percent / 100.0f : 1.0f; }

}  // namespace

// The profile decides only whether this effect is on; its numbers are ignored and the quality and
// thickness are fixed.
render::AmbientOcclusion ambient_occlusion_from(const Effect&) {
    return render::AmbientOcclusion{.quality = render::AoQuality::Medium, .object_thickness = 0.25f};
}

// The angle becomes a fraction of a full turn: 180 degrees gives 0.5, and a missing angle gives
// 0.75, the same as 270 degrees.
render::MotionBlur motion_blur_from(const Effect& effect) {
    return render::MotionBlur{.shutter_angle = effect.shutter_angle ? *effect.shutter_angle / 360.0f : 0.75f,
                              .samples = effect.sample_count.value_or(10)};
}

render::Bloom bloom_from(const Effect& effect) {
    // A tenth of this becomes the high-pass frequency: the default 7 gives 0.7, while 1 gives 0.1
    // and is raised to 0.15.
    const float diffusion = std::clamp(effect.diffusion.value_or(7.0f), 1.0f, 10.0f);
    // Intensity is scaled and capped: 3 gives 0.36, but 5 would give 0.6 and stops at 0.5. The
    // threshold goes from gamma to linear light, so 0.5 becomes about 0.218.
    return render::Bloom{
        .intensity = effect.intensity ? std::min(*effect.intensity * 0.12f, 0.5f) : 0.0f,
        .low_frequency_boost = 0.0f,
        .low_frequency_boost_curvature = 0.95f,
        .high_pass_frequency = std::min(std::max(diffusion / 10.0f, 0.15f), 1.0f),
        .prefilter = {.threshold = effect.threshold ? std::pow(*effect.threshold, 2.2f) : 1.0f, .threshold_softness = 0.5f},
        .composite = render::BloomComposite::Additive,
        .max_mip_dimension = 512,
        .scale = {1.0f, 1.0f},
    };
}

render::ChromaticAberration chromatic_aberration_from(const Effect& effect) {
    return render::ChromaticAberration{.intensity = effect.intensity ? *effect.intensity * 0.05f : 0.0f, .max_samples = 8};
}

// One section serves shadows, midtones and highlights, so saturation and contrast act alike on all
// three. A saturation of 20 gives 1.2.
render::ColorGrading color_grading_from(const Effect& effect) {
    const render::ColorGradingSection section{.saturation = around_one(effect.saturation),
                                              .contrast = around_one(effect.contrast),
                                              .gamma = 1.0f,
                                              .gain = 1.0f,
                                              .lift = 0.0f};
    // Exposure is in stops: brightness 100 gives log2(2) = 1 and -50 gives -1. The floor of 0.01
    // keeps the logarithm finite at -100 and below, where it gives about -6.64.
    return render::ColorGrading{
        .exposure = effect.brightness ? std::log2(std::max(1.0f + *effect.brightness / 100.0f, 0.01f)) : 0.0f,
        .temperature = effect.temperature ? *effect.temperature / 100.0f : 0.0f,
        .tint = 0.0f,
        .hue = effect.hue_shift ? *effect.hue_shift * DEGREES_TO_RADIANS : 0.0f,
        .post_saturation = 1.0f,
        .midtones_range = {0.2f, 0.7f},
        .shadows = section,
        .midtones = section,
        .highlights = section,
    };
}

// The percentage keeps its sign and is halved: 50 gives 0.25, -50 gives -0.25.
render::LensDistortion lens_distortion_from(const Effect& effect) {
    return render::LensDistortion{.intensity = effect.intensity ? *effect.intensity / 100.0f * 0.5f : 0.0f,
                                  .scale = 1.0f,
                                  .multiplier = {1.0f, 1.0f},
                                  .center = {0.5f, 0.5f},
                                  .edge_curvature = 0.0f};
}

// Every other choice, including the post-process ones, gets one sample, which turns multisampling
// off.
render::Msaa msaa_for(settings::AntiAliasing anti_aliasing) {
    return render::Msaa{.samples = anti_aliasing == settings::AntiAliasing::Msaa ? 4u : 1u};
}

}  // namespace graphics
