// A short chromatic-aberration pulse on every camera effect when the player is hurt.
#include <algorithm>

#include "combat/feel.hpp"
#include "shell/engine.hpp"

namespace feel {

void hurt_aberration_pulse(ecs::MessageReader<bots::PlayerHit> hits, ecs::Res<app::GameTime> time,
                           ecs::Query<render::ChromaticAberration&> effects, ecs::Local<AberrationPulse> state) {
    const float p = hits.read().empty() ? state->pulse : 1.0f;
    if (p <= 0.0f) return;
    state->pulse = std::max(0.0f, p - static_cast<float>(time->delta) / PULSE_LENGTH);
    for (auto [effect] : effects) {
        if (!state->base) state->base = effect.read().intensity;
        effect->intensity = *state->base + PULSE_STRENGTH * state->pulse;
    }
    if (state->pulse <= 0.0f) state->base.reset();
}

}  // namespace feel
