// The emitter's random draws: how many particles a frame asks for, and each new particle's life,
// speed, size, colour, start point and direction by the settings' shape.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "combat/particles.hpp"

namespace particles {

namespace {

// Ages are sums of rounded frame times, so a burst due a hair before the current age still counts
// as due.
constexpr float DUE_SLACK = 0.0001f;
constexpr float DEGREES = 0.017453292f;

// Start point and direction of one particle in the data's own axes.
struct Emission {
    glm::vec3 offset{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

// The first two draws are made for every shape, even where their results go unused. Adding,
// dropping or reordering draws changes every later value from the same seed.
Emission shape_draws(const Shape& shape, std::uint32_t& rng) {
    const float theta = glm::two_pi<float>() * draw(rng);
    // The square root spreads points evenly over the disc: a draw of 0.25 gives half the radius,
    // so a quarter of the points lie in the inner half, which has a quarter of the area.
    const float r = std::sqrt(draw(rng)) * shape.radius;
    const glm::vec3 around(std::cos(theta), std::sin(theta), 0.0f);
    switch (shape.type) {
        case 0:
        case 1:
        case 2:
        case 3: {
            // An even z with an even angle round the axis gives directions spread evenly over the
            // sphere, without crowding at the poles.
            const float raw_z = 2.0f * draw(rng) - 1.0f;
            // Types 2 and 3 fold the lower half up, which makes a hemisphere about +Z.
            const float z = shape.type >= 2 ? std::abs(raw_z) : raw_z;
            const float phi = glm::two_pi<float>() * draw(rng);
            const float s = std::sqrt(1.0f - z * z);
            const glm::vec3 d(std::cos(phi) * s, std::sin(phi) * s, z);
            // Types 1 and 3 start on the surface, 0 and 2 inside it.
            const float reach = shape.type == 1 || shape.type == 3 ? shape.radius : r;
            return {reach * d, d};
        }
        case 4:
        case 7:
        case 8:
        case 9: {
            float t = std::tan(shape.angle * DEGREES);
            // The slope grows from the axis to the rim: at 45 degrees it is 1 on the rim and 0.5
            // at half the radius. With no radius each particle takes the full angle.
            if (shape.radius > 0.0f) t *= r / shape.radius;
            return {r * around, glm::normalize(glm::vec3(t * around.x, t * around.y, 1.0f))};
        }
        case 10:
        // Type 10 fills the disc and type 11 uses its rim; both move straight outward.
        case 11: return {(shape.type == 10 ? r : shape.radius) * around, around};
        case 12: return {glm::vec3((2.0f * draw(rng) - 1.0f) * shape.radius, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f)};
        default: return {};
    }
}

}  // namespace

// A xorshift step followed by a remainder gives 0 to 0.99999 in steps of 0.00001, never 1. The
// state must not be zero, because the shifts would keep it there.
float draw(std::uint32_t& rng) {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return static_cast<float>(rng % 100000u) / 100000.0f;
}

// One draw is used even when both ends are equal, so the sequence does not depend on the range.
float draw_between(std::uint32_t& rng, Pair range) { return range[0] + (range[1] - range[0]) * draw(rng); }

std::uint32_t next_seed(std::uint32_t seed) { return seed * 1664525u + 1013904223u; }

// Setting the age is what makes an emitter play. Bursts, carry and counts start over with it, and
// the counts are sized to match the settings' burst list.
void restart(ParticleEmitter& emitter, bool loop_on) {
    emitter.age = 0.0f;
    emitter.loop_on = loop_on;
    emitter.emit_carry = 0.0f;
    emitter.burst_counts.assign(emitter.settings.bursts ? emitter.settings.bursts->size() : 0, 0);
}

std::uint32_t emission_count(ParticleEmitter& emitter, float dt) {
    if (!emitter.age) return 0;
    const ParticleSettings& settings = emitter.settings;
    // Records below version 2 give a single particle for each restart and then stop.
    if (!full_model(settings)) {
        emitter.age.reset();
        return 1;
    }
    const float age = *emitter.age;
    const float new_age = age + dt;
    double n = 0.0;
    if (settings.bursts) {
        if (emitter.burst_counts.size() < settings.bursts->size()) emitter.burst_counts.resize(settings.bursts->size(), 0);
        for (std::size_t i = 0; i < settings.bursts->size(); ++i) {
            const BurstDef& burst = (*settings.bursts)[i];
            std::uint32_t& fired = emitter.burst_counts[i];
            // The next firing time follows from how often the burst has fired: time 0.1, interval
            // 0.05 and two firings give 0.2, if MIN_INTERVAL is no larger than the interval.
            const float due = burst.time + static_cast<float>(fired) * std::max(burst.interval, MIN_INTERVAL);
            if (due < age - DUE_SLACK || fired >= std::max<std::uint32_t>(burst.cycles, 1) || due > new_age) continue;
            n += std::max(0.0, std::round(static_cast<double>(burst.min) + (burst.max - burst.min) * draw(emitter.rng)));
            ++fired;
        }
    }
    // Fractions carry over between frames. A rate of 25 at 0.03 s adds 0.75, so the first frame
    // gives none, and the second reaches 1.5, gives one and keeps 0.5.
    emitter.emit_carry += settings.rate * dt;
    const float whole = std::floor(emitter.emit_carry);
    if (whole > 0.0f) n += whole;
    emitter.emit_carry -= whole;
    if (new_age >= settings.duration) {
        if (emitter.loop_on) {
            // The restart zeroes the age, so the overshoot has to be stored after it: a duration
            // of 1 reached at 1.02 goes on from 0.02.
            restart(emitter, true);
            emitter.age = new_age - settings.duration;
        } else {
            emitter.age.reset();
        }
    } else {
        emitter.age = new_age;
    }
    // The limit is tested in double before the cast, since a huge count would not fit the integer.
    return n >= static_cast<double>(MAX_PARTICLES) ? static_cast<std::uint32_t>(MAX_PARTICLES) : static_cast<std::uint32_t>(n);
}

Spawned spawn_draws(const ParticleSettings& settings, std::uint32_t& rng) {
    Spawned out;
    const float life = settings.life_range ? draw_between(rng, *settings.life_range) : settings.life;
    out.life = life > MIN_LIFE ? life : MIN_LIFE;  // NaN too, so every particle dies
    const float speed = draw_between(rng, settings.speed_range);
    out.size = settings.size_range ? draw_between(rng, *settings.size_range) : settings.size;
    // One draw serves all four channels, so the colour lies on the straight line between the two
    // ends.
    const float u = draw(rng);
    out.color = settings.color_range ? (1.0f - u) * colour_vec((*settings.color_range)[0]) + u * colour_vec((*settings.color_range)[1])
                                     : colour_vec(settings.color);
    Emission emission = settings.shape ? shape_draws(*settings.shape, rng) : Emission{};
    // The data's handedness is the other one.
    emission.offset.x = -emission.offset.x;
    emission.direction.x = -emission.direction.x;
    out.offset = emission.offset;
    out.velocity = speed * emission.direction;
    if (settings.velocity) {
        const Velocity& extra = *settings.velocity;
        out.drift = glm::vec3(draw_between(rng, extra.x), draw_between(rng, extra.y), draw_between(rng, extra.z));
        // A drift in the emitter's axes is mirrored like the offset and direction above; a world
        // drift is taken as it stands.
        if (!extra.world) out.drift.x = -out.drift.x;
        out.drift_world = extra.world;
    }
    out.rotation = draw_between(rng, settings.rotation_range);
    out.spin = draw_between(rng, settings.spin_range);
    out.frame_offset = draw_between(rng, settings.start_frame);
    return out;
}

}  // namespace particles
