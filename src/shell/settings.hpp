#pragma once
// The player's audio, view and graphics choices, mirrored in settings.json.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/json/json.hpp"
#include "shell/engine.hpp"

namespace settings {

enum class AntiAliasing : std::uint8_t { Off, Msaa, Fxaa, Smaa, Taa };

// Field order is the key order of settings.json. No ranges are enforced here: each user limits
// what it reads.
struct Settings {
    float music = 0.8f;
    float sfx = 0.8f;
    float sensitivity = 0.5f;
    float fov = 80.0f;
    bool invert_y = false;
    bool music_on = true;
    bool sfx_on = true;
    bool bloom = true;
    bool motion_blur = false;
    bool chromatic_aberration = true;
    bool ambient_occlusion = true;
    AntiAliasing anti_aliasing = AntiAliasing::Smaa;
    bool vsync = true;
    std::uint32_t fps_limit = 0;  // 0: no cap

    bool operator==(const Settings&) const = default;
};

inline constexpr std::string_view SETTINGS_FILE = "settings.json";

// The TRWK_GFX switch: "on" forces the post effects on (motion blur keeps its value) with SMAA,
// "off" forces them all off with MSAA; any other value changes nothing.
void apply_gfx_override(std::string_view gfx, Settings& settings);

// settings.json (all defaults when it is missing or invalid), then the TRWK_GFX switch. Never fails.
Settings load_settings(const std::optional<std::string>& gfx);

// Writes settings.json whole; a failure logs "could not save settings to {}: {}" and play goes on.
void save_settings(const Settings& settings);

}  // namespace settings

template <>
struct json::Codec<settings::AntiAliasing> : json::EnumCodec<settings::AntiAliasing> {
    static constexpr std::array names{
        std::pair{settings::AntiAliasing::Off, "Off"},   std::pair{settings::AntiAliasing::Msaa, "Msaa"},
        std::pair{settings::AntiAliasing::Fxaa, "Fxaa"}, std::pair{settings::AntiAliasing::Smaa, "Smaa"},
        std::pair{settings::AntiAliasing::Taa, "Taa"},
    };
};

template <>
struct json::Codec<settings::Settings> : json::RecordCodec<settings::Settings> {
    using S = settings::Settings;
    static constexpr std::string_view name = "Settings";
    static constexpr bool object_only = true;
    static constexpr auto fields = std::make_tuple(
        field("music", &S::music), field("sfx", &S::sfx), field("sensitivity", &S::sensitivity),
        field("fov", &S::fov), field("invert_y", &S::invert_y), field("music_on", &S::music_on),
        field("sfx_on", &S::sfx_on), field("bloom", &S::bloom), field("motion_blur", &S::motion_blur),
        field("chromatic_aberration", &S::chromatic_aberration), field("ambient_occlusion", &S::ambient_occlusion),
        field("anti_aliasing", &S::anti_aliasing), field("vsync", &S::vsync), field("fps_limit", &S::fps_limit));
};
