#pragma once
// The post effects a 3D camera can carry. Each is a plain component on the camera entity; a camera
// without any of them (and without multisampling) draws with no intermediate pass at all.
#include <cstdint>

#include <glm/vec2.hpp>

namespace quill::render {

// Draws into a floating-point target, so that bright values survive until the output encode.
struct Hdr {};

// Samples per pixel of the camera's colour and depth targets: 1 (off) or 4.
struct Msaa {
    std::uint32_t samples = 1;
};

// Keeps a camera free of every post effect, whatever else it carries (a preview in a menu).
struct NoPostEffects {};

// ---- On the lowest-order camera ------------------------------------------------------------

enum class AoQuality : std::uint8_t { Low, Medium, High, Ultra };

// Screen-space ambient occlusion from a depth and normal pre-pass.
struct AmbientOcclusion {
    AoQuality quality = AoQuality::Medium;
    float object_thickness = 0.25f;  // m: how far behind a surface an occluder still counts
};

// Motion blur from per-pixel velocities.
struct MotionBlur {
    float shutter_angle = 0.75f;  // the fraction of a frame the shutter is open
    std::uint32_t samples = 10;
};

// Temporal anti-aliasing: a jittered projection and a history blended frame over frame.
struct TemporalAntiAliasing {
    bool reset = true;  // the next frame starts a fresh history
};

// ---- On the highest-order camera -----------------------------------------------------------

enum class BloomComposite : std::uint8_t { EnergyConserving, Additive };

struct BloomPrefilter {
    float threshold = 1.0f;           // linear luminance below which nothing blooms
    float threshold_softness = 0.5f;  // 0 hard knee .. 1 soft
};

struct Bloom {
    float intensity = 0.0f;
    float low_frequency_boost = 0.0f;
    float low_frequency_boost_curvature = 0.95f;
    float high_pass_frequency = 1.0f;  // 0.15 .. 1: how much of the wide mips is kept
    BloomPrefilter prefilter{};
    BloomComposite composite = BloomComposite::Additive;
    std::uint32_t max_mip_dimension = 512;
    glm::vec2 scale{1.0f, 1.0f};
};

// Colour fringes toward the frame's edges; the hurt pulse writes `intensity` every frame.
struct ChromaticAberration {
    float intensity = 0.0f;
    std::uint32_t max_samples = 8;
};

struct ColorGradingSection {
    float saturation = 1.0f;
    float contrast = 1.0f;
    float gamma = 1.0f;
    float gain = 1.0f;
    float lift = 0.0f;
};

struct ColorGrading {
    float exposure = 0.0f;     // stops
    float temperature = 0.0f;  // -1 cool .. 1 warm
    float tint = 0.0f;
    float hue = 0.0f;  // radians
    float post_saturation = 1.0f;
    glm::vec2 midtones_range{0.2f, 0.7f};
    ColorGradingSection shadows{};
    ColorGradingSection midtones{};
    ColorGradingSection highlights{};
};

struct LensDistortion {
    float intensity = 0.0f;  // > 0 barrel, < 0 pincushion
    float scale = 1.0f;
    glm::vec2 multiplier{1.0f, 1.0f};
    glm::vec2 center{0.5f, 0.5f};
    float edge_curvature = 0.0f;
};

enum class FxaaSensitivity : std::uint8_t { Low, Medium, High, Ultra, Extreme };

struct Fxaa {
    FxaaSensitivity edge_threshold = FxaaSensitivity::High;
    FxaaSensitivity edge_threshold_min = FxaaSensitivity::High;
};

enum class SmaaPreset : std::uint8_t { Low, Medium, High, Ultra };

struct Smaa {
    SmaaPreset preset = SmaaPreset::High;
};

}  // namespace quill::render
