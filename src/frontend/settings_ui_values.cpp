// The settings window's value tables: choosers, tabs, sliders and toggles by node path.
#include <algorithm>

#include <fmt/format.h>

#include "frontend/settings_ui.hpp"

namespace settings_ui {
namespace {

// Euclidean remainder, so that stepping back from the first entry gives the last.
std::size_t wrapped(std::size_t index, int step, std::size_t count) {
    // The sum is done in signed numbers because a negative step would wrap in std::size_t. With
    // index 0, step -1 and count 4, -1 % 4 is -1, adding 4 gives 3, and the last % 4 keeps 3. The
    // count must not be zero.
    const auto n = static_cast<long long>(count);
    return static_cast<std::size_t>(((static_cast<long long>(index) + step) % n + n) % n);
}

// Maps a fragment found anywhere in a node's path to the value its slider controls.
struct SliderRule {
    std::string_view path_part;
    SliderValue slider;
};
// First match wins.
constexpr std::array<SliderRule, 4> SLIDER_RULES{{
    {"MusicCont", SliderValue::Music},
    {"SoundFXCont", SliderValue::Sfx},
    {"FirstPerson_settings/Slider", SliderValue::Sensitivity},
    {"/FOV/", SliderValue::Fov},
}};

// The flag is a pointer to member, so one constant table serves whichever Settings object
// toggle_for_path is given.
struct ToggleRule {
    std::string_view path_part;
    bool settings::Settings::*flag;
};
// Searched from the top like the slider rules, so a fragment that also occurs in another row's
// paths must stand after that row.
constexpr std::array<ToggleRule, 8> TOGGLE_RULES{{
    {"InvertCamCont", &settings::Settings::invert_y},
    {"MusicCont", &settings::Settings::music_on},
    {"SoundFXCont", &settings::Settings::sfx_on},
    {"Toggle_Bloom", &settings::Settings::bloom},
    {"Toggle_Blur", &settings::Settings::motion_blur},
    {"Toggle_VSync", &settings::Settings::vsync},
    {"Toggle_Aberration", &settings::Settings::chromatic_aberration},
    {"Toggle_AmbientOcclusion", &settings::Settings::ambient_occlusion},
}};

}  // namespace

// A limit that is not among the choices counts as the first entry and is then stepped: +1 gives
// the second entry, -1 the last.
std::uint32_t step_fps_limit(std::uint32_t current, int step) {
    const auto found = std::ranges::find(FPS_CHOICES, current);
    const std::size_t index = found == FPS_CHOICES.end() ? 0 : static_cast<std::size_t>(found - FPS_CHOICES.begin());
    return FPS_CHOICES[wrapped(index, step, FPS_CHOICES.size())];
}

std::string fps_label(std::uint32_t fps) { return fps == 0 ? "Unlimited" : fmt::format("FPS {}", fps); }

// The enumerators serve as indexes into the labels, so both must keep the same order from 0. A
// value past the end counts as the last label before stepping.
settings::AntiAliasing step_anti_aliasing(settings::AntiAliasing current, int step) {
    const auto index = static_cast<std::size_t>(current);
    return static_cast<settings::AntiAliasing>(wrapped(std::min(index, ANTI_ALIASING_LABELS.size() - 1), step,
                                                       ANTI_ALIASING_LABELS.size()));
}

std::string_view anti_aliasing_label(settings::AntiAliasing choice) {
    const auto index = static_cast<std::size_t>(choice);
    return index < ANTI_ALIASING_LABELS.size() ? ANTI_ALIASING_LABELS[index] : ANTI_ALIASING_LABELS[0];
}

// The result views the tab tables and not the requested string, so it stays valid after the
// options are gone.
std::string_view first_tab(const std::optional<std::string>& requested) {
    if (!requested) return DEFAULT_TAB;
    const auto found = std::ranges::find(TAB_NAMES, std::string_view(*requested));
    return found == TAB_NAMES.end() ? DEFAULT_TAB : *found;
}

std::optional<SliderValue> slider_for_path(std::string_view path) {
    for (const SliderRule& rule : SLIDER_RULES)
        if (path.find(rule.path_part) != std::string_view::npos) return rule.slider;
    return std::nullopt;
}

// Indexed by the enumerator's value, so the array must follow the order of SliderValue.
std::string_view slider_container(SliderValue slider) {
    constexpr std::array<std::string_view, 4> containers{"MusicCont", "SoundFXCont", "FirstPerson_settings", "FOV"};
    return containers[static_cast<std::size_t>(slider)];
}

// The slider position runs from 0 to 1. For the field of view 0.5 becomes "75.0"; for the others
// it becomes "50".
std::string slider_label(SliderValue slider, float v) {
    if (slider == SliderValue::Fov) return fmt::format("{:.1f}", std::clamp(v, 0.0f, 1.0f) * 30.0f + 60.0f);
    return fmt::format("{:.0f}", v * 100.0f);
}

// The field of view is stored in its own units, 60 to 90 for positions 0 to 1, while the other
// three keep the position itself.
void apply_slider(settings::Settings& settings, SliderValue slider, float v) {
    switch (slider) {
        case SliderValue::Music: settings.music = v; return;
        case SliderValue::Sfx: settings.sfx = v; return;
        case SliderValue::Sensitivity: settings.sensitivity = v; return;
        case SliderValue::Fov: settings.fov = 60.0f + 30.0f * v; return;
    }
}

// The pointer leads into the settings passed in, so it must not outlive them; null means that no
// rule fits the path.
bool* toggle_for_path(settings::Settings& settings, std::string_view path) {
    for (const ToggleRule& rule : TOGGLE_RULES)
        if (path.find(rule.path_part) != std::string_view::npos) return &(settings.*rule.flag);
    return nullptr;
}

}  // namespace settings_ui
