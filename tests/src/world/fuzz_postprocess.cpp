// Arbitrary bytes as maps/postprocess.json: reading them, choosing a profile and deriving every
// camera's effects under every anti-aliasing mode must never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/engine.hpp"
#include "world/graphics.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto profiles = json::read_text<graphics::Profiles>(input);
    if (!profiles) return 0;
    settings::Settings all_on;
    all_on.motion_blur = true;
    for (const auto& [name, profile] : *profiles) {
        // A lobby's name stands for the menu's profile; any other name finds one.
        if (!name.starts_with("lobby") && graphics::choose_profile(*profiles, name) == nullptr) __builtin_trap();
        for (const auto mode : {settings::AntiAliasing::Off, settings::AntiAliasing::Msaa, settings::AntiAliasing::Fxaa,
                                settings::AntiAliasing::Smaa, settings::AntiAliasing::Taa}) {
            all_on.anti_aliasing = mode;
            (void)graphics::camera_effects(profile, all_on, {true, true});
        }
    }
    return 0;
}
