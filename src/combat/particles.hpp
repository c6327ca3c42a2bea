#pragma once
// Particles: the message that bursts particles at a point.

namespace particles {

// A particle burst (a message); its contents arrive with the particle system.
struct Burst {};

}  // namespace particles
