// Arbitrary bytes as a node's extras: reading them as either particle record, then every rule the
// emitters and particles apply to the settings, may not crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "combat/particles.hpp"

// Feeds one input to both extras readers and then plays the parsed emitter through three frame
// lengths, a zero one included. Each frame asks how many particles to emit, and the draws taken
// from the emitter's own random state pick tiles and curve samples at birth, half life and death.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)particles::read_flash_extras(text);
    const auto extras = particles::read_extras(text);
    if (!extras) return 0;
    particles::ParticleEmitter emitter;
    emitter.settings = extras->particle;
    particles::restart(emitter, true);
    for (const float dt : {0.0f, 0.016f, 0.25f}) {
        const std::uint32_t count = particles::emission_count(emitter, dt);
        // Follows at most four particles a frame, so settings that ask for a huge count can't
        // stall the run.
        for (std::uint32_t i = 0; i < count && i < 4; ++i) {
            const particles::Spawned drawn = particles::spawn_draws(emitter.settings, emitter.rng);
            for (const float k : {0.0f, 0.5f, 1.0f}) {
                const auto cell = particles::tile_at(emitter.settings, k, drawn.frame_offset);
                (void)particles::tile_transform(emitter.settings, cell);
                // Curves that are present but empty never reach the sampler here.
                if (emitter.settings.size_curve && !emitter.settings.size_curve->empty()) (void)particles::sample(*emitter.settings.size_curve, k);
                if (emitter.settings.color_curve && !emitter.settings.color_curve->empty()) (void)particles::sample(*emitter.settings.color_curve, k);
            }
        }
    }
    (void)particles::blend_of(emitter.settings);
    return 0;
}
