#pragma once
// The process-wide sound-effect volume that every played clip is scaled by.
#include <atomic>

#include "engine/ecs/ecs.hpp"
#include "shell/engine.hpp"
#include "shell/settings.hpp"

namespace sound {

// 0..1; 1 until start-up sets it from the settings, then follows them.
inline std::atomic<float> SFX_VOLUME{1.0f};

// `sfx` when sound effects are on, else 0, clamped to 0..1 (NaN gives 0).
float sfx_volume_from(const settings::Settings& settings);

// Sets SFX_VOLUME anew when Settings changed.
void follow_sfx_setting(ecs::Res<settings::Settings> settings);

}  // namespace sound
