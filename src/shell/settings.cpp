/*
 * Loads and saves the player's settings and lets a launch option switch the graphics effects on or
 * off as a group.
 */
#include "shell/settings.hpp"

#include "shell/user_files.hpp"

namespace settings {

// "on" leaves motion_blur as it was, while "off" clears it too. Other text changes nothing.
void apply_gfx_override(std::string_view gfx, Settings& settings) {
    if (gfx == "on") {
        settings.bloom = true;
        settings.chromatic_aberration = true;
        settings.ambient_occlusion = true;
        settings.anti_aliasing = AntiAliasing::Smaa;
        return;
    }
    if (gfx == "off") {
        settings.bloom = false;
        settings.motion_blur = false;
        settings.chromatic_aberration = false;
        settings.ambient_occlusion = false;
        settings.anti_aliasing = AntiAliasing::Msaa;
    }
}

Settings load_settings(const std::optional<std::string>& gfx) {
    Settings settings = user_files::load<Settings>(SETTINGS_FILE).value_or(Settings{});
    // Applied after loading, so the override wins over the values in the file.
    if (gfx) apply_gfx_override(*gfx, settings);
    return settings;
}

void save_settings(const Settings& settings) { user_files::save_record(SETTINGS_FILE, settings, "settings"); }

}  // namespace settings
