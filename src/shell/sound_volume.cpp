#include "shell/sound_volume.hpp"

#include "shell/engine.hpp"

namespace sound {

float sfx_volume_from(const settings::Settings& settings) {
    if (!settings.sfx_on) return 0.0f;
    // Written so that NaN fails both comparisons and lands on 0.
    if (!(settings.sfx > 0.0f)) return 0.0f;
    return settings.sfx < 1.0f ? settings.sfx : 1.0f;
}

void follow_sfx_setting(ecs::Res<settings::Settings> settings) {
    if (settings.is_changed()) SFX_VOLUME.store(sfx_volume_from(*settings));
}

}  // namespace sound
