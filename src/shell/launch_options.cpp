#include "shell/launch_options.hpp"

#include <cmath>
#include <limits>

#include "engine/core/env.hpp"
#include "engine/core/numbers.hpp"
#include "engine/core/text.hpp"
#include "shell/engine.hpp"

namespace launch {
namespace {

using Options = LaunchOptions;

// "Set" for every row but TRWK_RE means set to valid UTF-8 text; anything else counts as unset.
constexpr LaunchOption TABLE[] = {
    {"TRWK_DATA", &Options::data, "unset", "The export tree to play from, instead of the exporter's private/export.",
     "Not valid text: unset."},
    {"TRWK_RE", &Options::exporter, "unset", "The exporter's folder, taken as given.", "Any bytes count."},
    {"TRWK_RES", &Options::resolution, "unset",
     "Window size as WxH (1920x1080: borderless on the second monitor); any value hides the decorations.",
     "Not WxH: 1280x720."},
    {"TRWK_PHYSDEBUG", &Options::physics_debug, "unset", "Set: draw the physics colliders.", "Not valid text: unset."},
    {"TRWK_GFX", &Options::gfx, "unset", "on or off: force the post effects on (with SMAA) or off (with MSAA).",
     "Other text: settings.json decides."},
    {"TRWK_AUTOSHOT", &Options::autoshot, "unset",
     "Save one screenshot to this path, then quit; real input is ignored.", "Not valid text: unset."},
    {"TRWK_AUTOSHOT_TIME", &Options::autoshot_time, "unset", "Take the automatic shot after this many seconds.",
     "Not a finite number: by frame."},
    {"TRWK_AUTOSHOT_FRAME", &Options::autoshot_frame, "300", "Take the automatic shot in this frame.",
     "Not digits: 300."},
    {"TRWK_MODE", &Options::mode, "unset", "The mode of a match started from the command line; every scene switch rewrites it.",
     "Not valid text: unset."},
    {"TRWK_NOBOTS", &Options::nobots, "unset",
     "Set (also to 0): a match from the command line has no enemies; every scene switch rewrites it.",
     "Not valid text: unset."},
    {"TRWK_LOBBY", &Options::lobby, "lobby", "The map the lobby shows.", "Not valid text: lobby."},
    {"TRWK_NOPROBES", &Options::no_probes, "unset", "Set: no light probes.", "Not valid text: unset."},
    {"TRWK_NOSUN", &Options::no_sun, "unset", "Set: no map lights.", "Not valid text: unset."},
    {"TRWK_NOLIGHTMAPS", &Options::no_lightmaps, "unset", "Set: no baked lightmaps on the map's meshes.",
     "Not valid text: unset."},
    {"TRWK_SPAWN", &Options::spawn, "unset", "The player's spawn as x, y, z.", "Not three numbers: the map's spawn."},
    {"TRWK_TRACE", &Options::trace, "unset", "Set: log the player's position every half second, each screen layout, each zombie spawn, the zombies every two seconds and the Team Fight bots every three seconds of game time.",
     "Not valid text: unset."},
    {"TRWK_TRACE_NGUI", &Options::trace_ngui, "unset",
     "With TRWK_TRACE: log the drawn rectangle of every shown screen node whose path contains this text (empty: none).",
     "Not valid text: unset."},
    {"TRWK_TRACE_HITS", &Options::trace_hits, "unset", "Set: log the pixel rectangle of every active button's and slider's hit area at each screen layout.",
     "Not valid text: unset."},
    {"TRWK_PRESS", &Options::press, "unset",
     "Comma-separated screen node names (untrimmed, case-sensitive) whose buttons are held pressed from 3 s of game time on; no click is sent.",
     "Not valid text: unset."},
    {"TRWK_CAM", &Options::camera, "unset", "Fly camera at eye x, y, z looking at target x, y, z.",
     "Not six numbers: fly camera at the origin."},
    {"TRWK_YAW", &Options::yaw_degrees, "0", "The camera's starting yaw in degrees.", "Not a finite number: 0."},
    {"TRWK_PITCH", &Options::pitch_degrees, "0", "The camera's starting pitch in degrees.", "Not a finite number: 0."},
    {"TRWK_AUTOWALK", &Options::autowalk, "unset", "Set: the player walks forward and jumps every two seconds.",
     "Not valid text: unset."},
    {"TRWK_BEAM_LIFE", &Options::beam_life, "unset", "Every beam lives this many seconds (at least 0.05).",
     "Not a finite number: each beam's own life."},
    {"TRWK_LOADOUT", &Options::loadout, "unset",
     "The match's weapons as comma-separated weapon ids, instead of the saved and default loadout.",
     "Not valid text: unset."},
    {"TRWK_AUTOFIRE", &Options::autofire, "unset", "Set: the weapon in hand fires whenever it can.",
     "Not valid text: unset."},
    {"TRWK_TRACE_SHOTS", &Options::trace_shots, "unset",
     "Set: log every pellet's hit and its nearest hit collider at debug level.", "Not valid text: unset."},
    {"TRWK_SETUP_AUTO", &Options::setup_auto, "unset",
     "Set: the import screen imports the game it found without a click and goes to the lobby after a successful import.",
     "Not valid text: unset."},
    {"TRWK_SOAK", &Options::soak, "unset", "Set: the next weapon is drawn every 2.5 seconds, through the whole loadout.",
     "Not valid text: unset."},
    {"TRWK_GUN_GLOW", &Options::gun_glow, "0.6",
     "The glow of the first-person weapon on maps with light probes (its base colour as emission, times this).",
     "Not a finite number: 0.6."},
    {"TRWK_TRACE_FX", &Options::trace_fx, "unset",
     "Set: log where the first-person weapon's muzzle and flashes and the crosshair's parts are, at debug level, and "
     "the particles' emissions, updates and counts.",
     "Not valid text: unset."},
    {"TRWK_BOTS", &Options::bots, "unset",
     "Comma-separated zombie type names (blanks around each trimmed): only these types load.", "Not valid text: unset."},
    {"TRWK_WAVE_SIZE", &Options::wave_size, "45", "Zombies per Arena wave; more than 4294967295 counts as 4294967295.",
     "Not digits: 45."},
    {"TRWK_HUNT", &Options::hunt, "unset", "Set: every zombie chases the player from its first step.",
     "Not valid text: unset."},
    {"TRWK_AUTOAIM", &Options::autoaim, "unset",
     "Set: the camera turns to the nearest living zombie, to its head when the value is head, else to its body.",
     "Not valid text: unset."},
    {"TRWK_BOT_SKIN", &Options::bot_skin, "unset",
     "Every Team Fight bot wears this skin of characters/skins/ (the name without .png), whatever skins.json lists.",
     "Not valid text: unset."},
    {"TRWK_BOT_FREEZE", &Options::bot_freeze, "unset", "Set: the Team Fight bots never move; they still aim and shoot.",
     "Not valid text: unset."},
    {"TRWK_TRACE_GROUND", &Options::trace_ground, "unset",
     "Set: log each Team Fight bot's height above the floor, path and goal every two seconds of game time.",
     "Not valid text: unset."},
    {"TRWK_TRACE_JUMP", &Options::trace_jump, "unset", "Set: log every Team Fight bot's jump with its kind.",
     "Not valid text: unset."},
    {"TRWK_BOT_MASK", &Options::bot_mask, "unset",
     "Set: the Team Fight bots are drawn unlit and without glow; parts: also in flat colours by part (arms red, head green, body blue, legs yellow, anything else magenta).",
     "Not valid text: unset."},
    {"TRWK_BOT_GLOW", &Options::bot_glow, "0.2", "The glow of the Team Fight bots' bodies and arms (their base colour as emission, times this).",
     "Not a finite number: 0.2."},
    {"TRWK_TRACE_VIS", &Options::trace_vis, "unset",
     "Set: log the first Team Fight bot's bones and meshes (positions, scales, visibility) every three seconds of game time.",
     "Not valid text: unset."},
    {"TRWK_BOT_HIT", &Options::bot_hit, "unset", "Set: every Team Fight bot flinches as if hit every half second of game time.",
     "Not valid text: unset."},
    {"TRWK_NOBODYANIM", &Options::no_body_anim, "unset",
     "Set: the Team Fight bots' bodies stand in the pose they have; their animators still get their values.",
     "Not valid text: unset."},
    {"TRWK_BOT_CLIP", &Options::bot_clip, "unset",
     "A clip of characters/player_body/anims.json, optionally followed by a comma and seconds: every Team Fight bot's body shows that clip at that time (without the seconds: looping with the game clock).",
     "Not a number after the comma: looping with the game clock."},
    {"TRWK_TRACE_POSE", &Options::trace_pose, "unset",
     "Set: every two seconds of game time, log each Team Fight bot bone that stands more than 0.3 m from its rest place or is not finite.",
     "Not valid text: unset."},
    {"TRWK_TRACE_ANIM", &Options::trace_anim, "unset",
     "Set: log each Team Fight bot's body state, speed, direction, turn and grounding every second of game time.",
     "Not valid text: unset."},
    {"TRWK_MATCH_TIME", &Options::match_time, "300", "The length of a Team Fight match in seconds.",
     "0 ends the match at once. Negative or not a finite number: 300."},
    {"TRWK_TEAM_SCORE", &Options::team_score, "unset",
     "The Team Fight HUD shows these scores instead of the real ones: Blue's and Red's whole numbers joined by a vertical bar.",
     "Not two whole numbers joined by a vertical bar: the real scores."},
    {"TRWK_TABLE", &Options::table, "unset", "Set: the Team Fight scoreboard is up from the first frame.",
     "Not valid text: unset."},
    {"TRWK_PRIZE", &Options::prize, "unset",
     "Set: a coin prize appears in the middle of the bonus markers in the first frame of every match, whatever the waves.",
     "Not valid text: unset."},
    {"TRWK_TRACE_FEEL", &Options::trace_feel, "unset", "Set: log every camera kick, hit mark and spark burst.",
     "Not valid text: unset."},
    {"TRWK_FX_HOLD", &Options::fx_hold, "unset", "Every particle stops ageing and shows at this fraction of its life.",
     "Not a finite number: particles age."},
    {"TRWK_NO_RELAUNCH", &Options::no_relaunch, "unset",
     "Set: starting a match or going back to the lobby only logs its \"starting\" line; the game stays where it is.",
     "Not valid text: unset."},
    {"TRWK_ARMORY", &Options::armory, "unset", "Set: the lobby opens on the armory screen.", "Not valid text: unset."},
    {"TRWK_MENU_CLICK", &Options::menu_click, "unset",
     "Comma-separated screen node names (name#n: the n-th active button of that name) clicked one by one, item i once "
     "2 * (i + 1) seconds of real time have passed.",
     "Not valid text: unset."},
    {"TRWK_LOG", &Options::log_level, "info", "Log level: trace, debug, info, warn, error, critical or off.",
     "Other text: info."},
    {"TRWK_SETTINGS_TAB", &Options::settings_tab, "unset",
     "The tab the settings window shows first: TabSetting, TabMultimedia, TabGraphics or TabRebind.",
     "Another name: TabSetting."},
    {"TRWK_LIST_SCROLL", &Options::list_scroll, "0", "The first row the settings window's key list shows.",
     "Not digits: 0."},
    {"TRWK_REBIND_KEY", &Options::rebind_key, "unset",
     "A binding name (KeyJ, MouseLeft, ...) that ends a key rebinding 60 frames after it started.",
     "Not a binding name: the rebinding waits for a real key."},
    {"TRWK_HUD_TEXT", &Options::hud_text, "unset",
     "The Arena labels' texts: score, wave and zombies split at each vertical bar; missing pieces keep the game's own.", "Not valid text: unset."},
    {"TRWK_NOHUD", &Options::no_hud, "unset", "Set: no HUD, overlays or first-person weapon, for clean screenshots.",
     "Not valid text: unset."},
    {"TRWK_PLAIN_CURSOR", &Options::plain_cursor, "unset", "Set: the system's own cursor instead of the exported one.",
     "Not valid text: unset."},
    {"TRWK_FPS", &Options::fps, "unset", "Set: log the frame rate every two seconds.", "Not valid text: unset."},
    {"TRWK_PAUSE", &Options::pause, "unset",
     "Pause the match after 2 s of game time: settings opens the settings window, any other text the pause panel.",
     "Not valid text: unset."},
    {"TRWK_DIE", &Options::die, "unset", "The player dies once after this many seconds of game time.",
     "Not a finite number: unset."},
};

std::optional<std::string_view> valid_text(const std::optional<std::string>& bytes) {
    if (!bytes || !core::is_valid_utf8(*bytes)) return std::nullopt;
    return std::string_view(*bytes);
}

std::optional<float> finite(std::optional<float> number) {
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

void read_value(const std::optional<std::string>& bytes, bool& out) { out = valid_text(bytes).has_value(); }

void read_value(const std::optional<std::string>& bytes, std::optional<std::string>& out) {
    if (const auto text = valid_text(bytes)) out = std::string(*text);
}

void read_value(const std::optional<std::string>& bytes, std::string& out) {
    if (const auto text = valid_text(bytes)) out = std::string(*text);
}

void read_value(const std::optional<std::string>& bytes, std::optional<std::filesystem::path>& out) {
    if (bytes) out = std::filesystem::path(*bytes);
}

void read_value(const std::optional<std::string>& bytes, std::uint32_t& out) {
    if (const auto text = valid_text(bytes))
        if (const auto number = core::parse_u32(*text)) out = *number;
}

void read_value(const std::optional<std::string>& bytes, Count& out) {
    const auto text = valid_text(bytes);
    if (!text) return;
    const std::string_view digits = text->starts_with('+') ? text->substr(1) : *text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return;
    out.value = core::parse_u32(digits).value_or(std::numeric_limits<std::uint32_t>::max());
}

void read_value(const std::optional<std::string>& bytes, float& out) {
    if (const auto text = valid_text(bytes))
        if (const auto number = finite(core::parse_f32(*text))) out = *number;
}

void read_value(const std::optional<std::string>& bytes, std::optional<float>& out) {
    if (const auto text = valid_text(bytes)) out = finite(core::parse_f32(*text));
}

template <std::size_t N>
std::optional<std::array<float, N>> number_list(std::string_view text) {
    std::array<float, N> numbers{};
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        const auto number = finite(core::parse_f32(core::trim(text.substr(start, comma - start))));
        if (!number || count == N) return std::nullopt;
        numbers[count++] = *number;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (count != N) return std::nullopt;
    return numbers;
}

template <std::size_t N>
void read_value(const std::optional<std::string>& bytes, NumberList<N>& out) {
    const auto text = valid_text(bytes);
    if (!text) return;
    out.set = true;
    out.numbers = number_list<N>(*text);
}

void read_value(const std::optional<std::string>& bytes, spdlog::level::level_enum& out) {
    struct Word {
        std::string_view text;
        spdlog::level::level_enum level;
    };
    constexpr Word words[] = {{"trace", spdlog::level::trace}, {"debug", spdlog::level::debug},
                              {"info", spdlog::level::info},   {"warn", spdlog::level::warn},
                              {"warning", spdlog::level::warn}, {"error", spdlog::level::err},
                              {"err", spdlog::level::err},     {"critical", spdlog::level::critical},
                              {"off", spdlog::level::off}};
    const auto text = valid_text(bytes);
    if (!text) return;
    for (const Word& word : words)
        if (word.text == *text) out = word.level;
}

}  // namespace

std::span<const LaunchOption> launch_option_table() { return TABLE; }

LaunchOptions read_launch_options() {
    LaunchOptions options;
    const auto& env = core::env();
    for (const LaunchOption& row : TABLE) {
        const auto bytes = env.bytes(row.name);
        std::visit([&](auto field) { read_value(bytes, options.*field); }, row.field);
    }
    return options;
}

}  // namespace launch
