// The click sounds of the exported screens.
#include <array>
#include <utility>

#include "shell/engine.hpp"
#include "shell/sound.hpp"

namespace sound {
namespace {

using namespace std::string_view_literals;

// Used twice: for nodes not listed below, and in ui_sounds when a listed key has no clip.
constexpr std::string_view DEFAULT_CLICK = "ui/Click";

// Lobby buttons with a sound of their own; every other node clicks.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> CLICK_KEYS{{
    {"BtnClan"sv, "lobby/socialLobbyButtonSound"sv},
    {"BtnArmory"sv, "lobby/arsenalLobbyButtonSound"sv},
    {"BtnFriends"sv, "lobby/friendsLobbyButtonSound"sv},
    {"BtnSettings"sv, "lobby/settingsLobbyButtonSound"sv},
    {"btn_Profile"sv, "lobby/profileLobbyButtonSound"sv},
    {"BtnLobby_Craft"sv, "lobby/craftLobbyButtonSound"sv},
}};

}  // namespace

// Names must match exactly, including case: "BtnClan" has its own sound, "btnClan" gets the
// default. The result views a constant, so it outlives node_name.
std::string_view click_sound_key(std::string_view node_name) {
    for (const auto& [node, key] : CLICK_KEYS)
        if (node == node_name) return key;
    return DEFAULT_CLICK;
}

void ui_sounds(ecs::MessageReader<ngui::NguiClick> clicks, ecs::Option<ecs::Res<SoundLibrary>> library,
               ecs::Commands commands) {
    if (!library) return;
    for (const ngui::NguiClick& click : clicks.read()) {
        std::optional<Clip> clip = sound_clip(*library, click_sound_key(click.name), 0);
        // A listed button whose sound is absent from the library still clicks. If the default is
        // absent too, clip stays empty and play_sound does nothing.
        if (!clip) clip = sound_clip(*library, DEFAULT_CLICK, 0);
        play_sound(commands, clip, {}, 1.0f, SPATIAL_SCALE);
    }
}

}  // namespace sound
