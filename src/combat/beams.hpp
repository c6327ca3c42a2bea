#pragma once
// Beams: the message that spawns one.

namespace beams {

// A beam to draw (a message); its contents arrive with the weapons.
struct SpawnBeam {};

}  // namespace beams
