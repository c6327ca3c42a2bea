#pragma once
// Death effects: the message that spawns an angel where a fighter died.

namespace death_fx {

// An angel to spawn (a message); its contents arrive with the death effects.
struct SpawnAngel {};

}  // namespace death_fx
