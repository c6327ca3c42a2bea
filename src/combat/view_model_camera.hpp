#pragma once
// The marker of the camera that draws the first-person weapon model (render layer 1).

namespace weapons {

struct ViewModelCamera {};

}  // namespace weapons
