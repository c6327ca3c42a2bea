// The HUD's timed events: the reload spinner, the Arena wave notices and the Arena labels.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "hud/ingame_ui.hpp"
#include "hud/ingame_ui_options.hpp"
#include "ngui/node_methods.hpp"
#include "player/player_audio.hpp"
#include "shell/digits.hpp"
#include "shell/engine.hpp"

namespace ingame_ui {
namespace {

using ngui::NguiScreen;
using ngui::set_active;

constexpr float WAVE_PAUSE = 10.25f;    // s between a cleared wave and the next
constexpr float DONE_SHOWN_FOR = 5.0f;  // s of that pause the "wave done" notice shows
// In seconds since the wave began, compared with Wave::elapsed.
constexpr float NEW_WAVE_SHOWN_FOR = 1.25f;
// Highest number the countdown shows.
constexpr std::uint32_t COUNTDOWN_FROM = 5;
// Zombie count on the label while the wave number is still 0.
constexpr std::string_view UNSTARTED_WAVE_SIZE = "45";

void show_if(NguiScreen& screen, std::optional<std::size_t> node, bool shown) {
    if (node) set_active(screen, *node, shown);
}

// Looks the node up by name on each call, and a screen without it is left unchanged.
void set_first_text(NguiScreen& screen, std::string_view name, const std::string& text) {
    if (const auto node = ngui::find_node(screen, name)) ngui::set_text_str(screen, *node, text);
}

// The spinner's 49 frames from the loaded source; empty while it is not loaded or not usable.
std::vector<ngui::ImageHandle> make_spinner_frames(const assets::Image& source,
                                                   assets::Assets<assets::Image>& images) {
    std::vector<ngui::ImageHandle> frames;
    // spinner_texels steps through the data four bytes at a time, so other texel sizes are
    // refused.
    if (source.texel_size() != 4) return frames;
    // The bound is inclusive because spinner_frame can return SPINNER_STEPS itself, which must be
    // a valid index.
    for (std::uint32_t k = 0; k <= SPINNER_STEPS; ++k) {
        auto texels = spinner_texels(source.data, source.width, source.height, k);
        // Returns no frames rather than a partial set: the caller takes a non-empty list as
        // complete and indexes it without a check.
        if (!texels) return {};
        assets::Image frame;
        frame.width = source.width;
        frame.height = source.height;
        frame.format = source.format;
        frame.sampler = source.sampler;
        frame.data = std::move(*texels);
        frame.keep_cpu_data = false;
        frames.push_back(images.add(std::move(frame)));
    }
    return frames;
}

}  // namespace

// Turns the remaining reload time into a frame index that grows as the timer runs down. With 48
// steps, a 2 s reload with 1.5 s left gives (1 - 0.75) * 48 = 12.
std::uint32_t spinner_frame(float timer, float reload_time) {
    // The lower limit keeps a reload time of zero from dividing by zero.
    const float duration = std::max(reload_time, 0.01f);
    const float steps = (1.0f - timer / duration) * static_cast<float>(SPINNER_STEPS);
    if (!(steps > 0.0f)) return 0;  // negative or not a number
    // Converting a float too large for the integer type is undefined, so the value is limited
    // before the cast, to the largest float below 2^32. The outer min then keeps it within the
    // frame list.
    return std::min(static_cast<std::uint32_t>(std::min(steps, 4294967040.0f)), SPINNER_STEPS);
}

// Copies the image and makes the texels beyond the fraction k / SPINNER_STEPS of a turn
// transparent. At a quarter, the upper left quadrant stays; at k = SPINNER_STEPS nothing is
// erased, since turn stays below 1. Returns nullopt if the data is too short for the given size.
std::optional<std::vector<std::uint8_t>> spinner_texels(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                        std::uint32_t height, std::uint32_t k) {
    // Widened before multiplying, so the product is not cut to 32 bits where size_t is larger; the
    // division below catches a product that wrapped anyway.
    const std::size_t count = std::size_t{width} * height;
    // Checked before any texel is read: a short image would be read past its end.
    if (width != 0 && count / width != height) return std::nullopt;
    if (rgba.size() < count * 4) return std::nullopt;
    // Bytes after the width * height texels are left out of the copy.
    std::vector<std::uint8_t> out(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(count * 4));
    if (width == 0 || height == 0) return out;
    const float shown = static_cast<float>(k) / static_cast<float>(SPINNER_STEPS);
    const float half_w = static_cast<float>(width) * 0.5f;
    const float half_h = static_cast<float>(height) * 0.5f;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // 0 straight up from the centre, growing counter-clockwise to just below 1.
            float turn = std::fmod(std::atan2(-(static_cast<float>(x) + 0.5f - half_w),
                                              -(static_cast<float>(y) + 0.5f - half_h)) /
                                       6.2831855f,
                                   1.0f);
            // atan2 is negative to the right of the centre and fmod keeps the sign. Straight right
            // comes out as -0.25 and becomes 0.75, which puts it after left at 0.25.
            if (turn < 0.0f) turn += 1.0f;
            // Only the fourth byte, the alpha, is cleared; the colour stays.
            if (shown < turn) out[(std::size_t{y} * width + x) * 4 + 3] = 0;
        }
    return out;
}

// Picks at most one notice, because the branches exclude each other and a dead player gets none.
// Outside the arena the result stays at its defaults.
WaveMessages wave_messages(const bots::Wave& wave, float health, bool arena) {
    WaveMessages out;
    if (!arena) return out;
    const bool alive = health > 0.0f;
    if (wave.wave == 0) {
        out.first = alive;
    } else if (wave.zombies == 0 && wave.timer > 0.0f) {
        // The timer runs down from WAVE_PAUSE, so the difference is the time since the wave was
        // cleared: 7 s left means 3.25 s gone and "done" still shows. From 5.25 s left the
        // countdown takes over.
        const bool early = WAVE_PAUSE - wave.timer < DONE_SHOWN_FOR;
        out.done = alive && early;
        // Limiting the timer to 5 before rounding up holds the first number for the extra quarter
        // second: 5.25 gives 5, 3.2 gives 4 and 0.4 gives 1.
        if (alive && !early)
            out.count = std::clamp(static_cast<std::uint32_t>(std::ceil(std::min(wave.timer, 5.0f))), 1u, COUNTDOWN_FROM);
    } else if (wave.wave >= 2 && !(wave.timer > 0.0f)) {
        // Wave 1 is excluded here because the wave 0 branch already announces it.
        out.fresh_wave = alive && wave.elapsed < NEW_WAVE_SHOWN_FOR;
    }
    return out;
}

// Before the first wave the labels already read "Wave 1" with the fixed zombie count, instead of a
// wave 0 with none.
ArenaTexts arena_texts(std::int32_t score, const bots::Wave& wave) {
    return ArenaTexts{digits::group_digits(score), fmt::format("Wave {}", std::max(wave.wave, 1u)),
                      wave.wave == 0 ? std::string(UNSTARTED_WAVE_SIZE) : std::to_string(wave.zombies)};
}

// Replaces score, wave and zombies in that order and stops when the pieces run out. "7|Wave 3"
// sets the first two and keeps the zombies text. Two bars in a row set an empty text, and anything
// after a third bar is ignored.
void override_arena_texts(ArenaTexts& texts, std::string_view pieces) {
    std::string* targets[] = {&texts.score, &texts.wave, &texts.zombies};
    for (std::string* target : targets) {
        // Without a bar this is npos, and substr then takes the whole rest as the last piece.
        const std::size_t bar = pieces.find('|');
        *target = std::string(pieces.substr(0, bar));
        if (bar == std::string_view::npos) return;
        pieces.remove_prefix(bar + 1);
    }
}

// Builds the frames once the source image is available, then swaps the spinner's image only when
// the visible state or frame index differs from the last one applied.
void animate_loading_spinner(ecs::Res<IngameScreen> hud, HudScreens screens, ecs::Option<ecs::Res<weapons::ActiveLoadout>> loadout,
                             ecs::Option<ecs::Res<player::PlayerState>> player, ecs::Res<paths::DataDir> data_dir,
                             ecs::Res<assets::AssetServer> server,
                             ecs::ResMut<assets::Assets<assets::Image>> images, ecs::Local<Spinner> spinner) {
    auto found = hud_screen(*hud, screens);
    if (!found) return;
    if (spinner->frames.empty()) {
        // The handle is kept, so the texture is looked up and requested once while later runs wait
        // for it.
        if (!spinner->source)
            spinner->source = server->load<assets::Image>(
                ngui::find_ngui_texture(data_dir->path, "ingame", "loading_kruzhok"));
        const auto* source = images.read().get(*spinner->source);
        if (!source) return;
        spinner->frames = make_spinner_frames(*source, *images);
        if (spinner->frames.empty()) return;
    }
    const weapons::WeaponSlot* slot = loadout ? loadout->current_slot() : nullptr;
    const float duration = slot ? slot->reload_time : 1.0f;
    const float timer = loadout ? loadout->reload_timer : 0.0f;
    // Whether the reload display shows, and which frame; the index is not used when it is hidden.
    std::pair<bool, std::uint32_t> state{false, 0};
    if (timer > 0.0f && player && player->health > 0.0f) {
        state = {true, spinner_frame(timer, duration)};
        if (spinner->applied == state) return;
    } else {
        // Hiding is needed only after something was shown; otherwise idle frames would keep
        // writing to the screen.
        if (!spinner->applied || !spinner->applied->first) return;
    }
    spinner->applied = state;
    auto& [screen_mut, nodes_mut] = *found;
    const HudNodes& nodes = nodes_mut.read();
    NguiScreen& screen = *screen_mut;
    show_if(screen, nodes.reload_label, state.first);
    show_if(screen, nodes.reload_bar, state.first);
    if (state.first && nodes.reload_spinner) {
        // In range, because spinner_frame returns at most SPINNER_STEPS and the list holds one
        // entry more than that.
        screen.image_overrides.insert_or_assign(*nodes.reload_spinner, spinner->frames[state.second]);
        screen.dirty = true;
    }
}

void update_wave_messages(ecs::Res<IngameScreen> hud, HudScreens screens, ecs::Option<ecs::Res<bots::Wave>> wave,
                          ecs::Option<ecs::Res<player::PlayerState>> player, ecs::Res<launch::LaunchOptions> options,
                          ecs::Local<std::string> applied) {
    auto found = hud_screen(*hud, screens);
    if (!found) return;
    const bool arena = !player::is_team_fight(*options) && !options->nobots;
    const WaveMessages notes =
        wave_messages(wave ? *wave : bots::Wave{}, player ? player->health : player::FULL_HEALTH, arena);
    // The stored text starts empty and so differs from any formatted one: the first run always
    // writes the nodes, even if only to hide them.
    std::string signature = fmt::format("{} {} {} {}", notes.done, notes.count, notes.fresh_wave, notes.first);
    if (signature == *applied) return;
    *applied = std::move(signature);
    spdlog::debug("wave messages: done {} count {} new {} first {}", notes.done, notes.count, notes.fresh_wave, notes.first);
    auto& [screen_mut, nodes_mut] = *found;
    const HudNodes& nodes = nodes_mut.read();
    NguiScreen& screen = *screen_mut;
    show_if(screen, nodes.wave_done, notes.done);
    show_if(screen, nodes.new_wave, notes.fresh_wave);
    if (!nodes.wave_counter) return;
    // One node serves both the countdown and the "Wave 1" notice, which wave_messages does not set
    // together.
    set_active(screen, *nodes.wave_counter, notes.count != 0 || notes.first);
    ngui::set_text(screen, *nodes.wave_counter, notes.first ? std::string("Wave 1") : std::to_string(notes.count));
}

// Rewrites the labels only when the score, the wave, the zombie count or the visibility changes.
void update_arena_labels(ecs::Res<ArenaScreen> arena, ecs::Query<NguiScreen&> screens, ecs::Option<ecs::Res<bots::Wave>> wave,
                         ecs::Option<ecs::Res<player::PlayerState>> player, ecs::Res<results::MatchOver> over,
                         ecs::Res<HudHidden> hidden, ecs::Res<launch::LaunchOptions> shell_options,
                         ecs::Res<IngameUiOptions> options, ecs::Local<std::string> applied, ecs::Commands commands) {
    if (!arena->entity) return;
    auto found = screens.get(*arena->entity);
    if (!found) return;
    const bots::Wave waves = wave ? *wave : bots::Wave{};
    const player::PlayerState state = player ? *player : player::PlayerState{};
    const bool hide = !(state.health > 0.0f) || over->over || hidden->hidden || player::is_team_fight(*shell_options);
    // hud_text is not part of the signature, so a change to it alone would not redraw the labels.
    std::string signature = fmt::format("{} {} {} {}", state.score, waves.wave, waves.zombies, hide);
    if (signature == *applied) return;
    *applied = std::move(signature);
    commands.insert(*arena->entity, hide ? ecs::Visibility::Hidden : ecs::Visibility::Inherited);
    ArenaTexts texts = arena_texts(state.score, waves);
    // Applied over the computed texts, so pieces the option leaves out keep the live values.
    if (options->hud_text) override_arena_texts(texts, *options->hud_text);
    auto [screen] = *found;
    // The node names do not tell what they show: the score goes to TimeSurvivalLabel and the
    // zombie count to ScoreSurvivalLabel.
    set_first_text(*screen, "TimeSurvivalLabel", texts.score);
    set_first_text(*screen, "WaveSurvivalLabel", texts.wave);
    set_first_text(*screen, "ScoreSurvivalLabel", texts.zombies);
}

}  // namespace ingame_ui
