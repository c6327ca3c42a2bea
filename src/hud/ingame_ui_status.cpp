// The player's status on the HUD: health, weapon toggles with ammo and icons, spawn protection,
// coins and gems, and the key caps beside the tips and toggles.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "hud/ingame_ui.hpp"
#include "ngui/node_methods.hpp"
#include "shell/digits.hpp"
#include "shell/engine.hpp"

namespace ingame_ui {
namespace {

using ngui::NguiScreen;
using ngui::set_active;

// In bar fractions, not health points: running from full to empty takes 1 / 1.3, about 0.77 s.
constexpr float EASE_PER_SECOND = 1.3f;
// Width and height of the full bar when its node carries no widget to take them from.
constexpr glm::vec2 DEFAULT_BAR{106.0f, 20.0f};

// With no PlayerState the HUD counts the player as fully healthy, so update_ingame_hud does not
// hide it as it would for a dead one.
float health_of(const ecs::Option<ecs::Res<player::PlayerState>>& player) {
    return player ? player->health : player::FULL_HEALTH;
}

void set_text_if(NguiScreen& screen, std::optional<std::size_t> node, std::string text) {
    if (node) ngui::set_text(screen, *node, std::move(text));
}

// Compares the loadout's weapon ids, in slot order, with those last handled, so files are probed
// and images requested only after a weapon changes or moves to another slot.
void show_weapon_icons(NguiScreen& screen, HudNodes& nodes, std::span<const weapons::WeaponSlot> slots,
                       const std::filesystem::path& data_dir, const assets::AssetServer& server) {
    std::vector<std::string> ids;
    for (const auto& slot : slots) ids.push_back(slot.id);
    if (ids == nodes.shown_weapon_ids) return;
    // Slots beyond the HUD's toggles get no icon, but their ids still take part in the comparison
    // above.
    for (std::size_t i = 0; i < ids.size() && i < nodes.toggles.size(); ++i) {
        const auto icon = nodes.toggles[i].shop_icon;
        if (!icon) continue;
        const std::string path = fmt::format("weapons/{}/icon.png", ids[i]);
        // The error_code overload does not throw on a filesystem error; it returns false, and the
        // slot is skipped like one whose icon is missing. The node then keeps the image it has.
        std::error_code error;
        if (!std::filesystem::exists(data_dir / path, error)) continue;
        screen.image_overrides.insert_or_assign(*icon, server.load<assets::Image>(path));
        screen.dirty = true;
    }
    // Stored even when an icon was skipped, so a missing file is not looked up again on the next
    // frame.
    nodes.shown_weapon_ids = std::move(ids);
}

// Toggles past slot_count are switched off. The ammo list comes from ammo_texts, which makes one
// entry per slot, so index j means the same slot in both.
void show_toggles(NguiScreen& screen, const HudNodes& nodes, std::span<const std::string> ammo, std::size_t slot_count,
                  std::size_t current) {
    for (std::size_t j = 0; j < nodes.toggles.size(); ++j) {
        const ToggleNodes& toggle = nodes.toggles[j];
        set_active(screen, toggle.toggle, j < slot_count);
        if (toggle.label && j < ammo.size()) {
            // An empty text marks a melee weapon: its label is hidden instead of showing a blank.
            set_active(screen, *toggle.label, !ammo[j].empty());
            ngui::set_text_str(screen, *toggle.label, ammo[j]);
        }
        if (toggle.checkmark) set_active(screen, *toggle.checkmark, j == current);
    }
}

}  // namespace

// Keeps slot order and length, with an empty string for melee, because show_toggles matches texts
// to toggles by index. A gun with 7 in the clip and 21 in reserve gives "7/21".
std::vector<std::string> ammo_texts(std::span<const weapons::WeaponSlot> slots) {
    std::vector<std::string> out;
    out.reserve(slots.size());
    for (const auto& slot : slots) out.push_back(slot.def.isMelee ? std::string() : fmt::format("{}/{}", slot.clip, slot.reserve));
    return out;
}

// Moves the shown fraction towards the real one by at most 1.3 per second. From 1.0 towards 0.5 in
// a 0.1 s frame the step is limited to 0.13, giving 0.87. With nothing shown yet it starts at the
// target, so the bar does not sweep on the first frame. frame_seconds must not be negative, as
// std::clamp needs its lower bound to be no greater than its upper one.
float eased_health(std::optional<float> shown, float health, float frame_seconds) {
    const float rate = frame_seconds * EASE_PER_SECOND;
    const float target = std::clamp(health / player::FULL_HEALTH, 0.0f, 1.0f);
    const float from = shown.value_or(target);
    return from + std::clamp(target - from, -rate, rate);
}

std::string health_percent(float shown) { return fmt::format("{:.0f}%", shown * 100.0f); }

// Maps seconds left to a fill rounded to hundredths: 0.8 s gives 1.5 / 3 = 0.5. The added offset
// means that any time above zero fills at least 0.23.
float protection_fill(float protection) {
    // 0.70000005 is the float just above 0.7: a fresh 2.3 s protection fills the bar exactly.
    return std::round((protection + 0.70000005f) / 3.0f * 100.0f) / 100.0f;
}

// Limits the count before narrowing it, since a larger value would not fit the signed 32-bit
// number: 3000000000 is shown as 2147483647 instead of turning negative.
std::string hud_count(std::uint64_t count) {
    return digits::group_digits(static_cast<std::int32_t>(
        std::min<std::uint64_t>(count, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))));
}

void update_ingame_hud(ecs::Res<IngameScreen> hud, HudScreens screens, ecs::Option<ecs::Res<player::PlayerState>> player,
                       ecs::Option<ecs::Res<weapons::ActiveLoadout>> loadout, ecs::Res<results::MatchOver> over,
                       ecs::Res<HudHidden> hidden, ecs::Res<paths::DataDir> data_dir,
                       ecs::Res<assets::AssetServer> server, ecs::Res<app::GameTime> time,
                       ecs::Local<std::optional<float>> shown_health, ecs::Commands commands) {
    // Nothing below runs without a HUD screen, so the eased health also stands still until there
    // is one.
    auto found = hud_screen(*hud, screens);
    if (!found) return;
    auto& [screen_mut, nodes_mut] = *found;
    const std::span<const weapons::WeaponSlot> slots =
        loadout ? std::span<const weapons::WeaponSlot>(loadout->slots) : std::span<const weapons::WeaponSlot>();
    const std::size_t current = loadout ? loadout->current : 0;
    HudNodes& nodes = *nodes_mut;
    NguiScreen& screen = *screen_mut;
    // Stays ahead of the signature test because the signature holds no weapon ids: swapping one
    // gun for another with equal ammo would otherwise leave the old icon.
    show_weapon_icons(screen, nodes, slots, data_dir->path, *server);

    const float health = health_of(player);
    // Written as a negated comparison so that a health that is not a number hides the HUD too.
    const bool hide = !(health > 0.0f) || over->over || hidden->hidden;
    // Has to run before the early return below, as the easing advances frame by frame. Its result
    // is part of the signature, so the nodes are rewritten while the bar moves and left alone once
    // it rests.
    const float shown = eased_health(*shown_health, health, static_cast<float>(time->delta));
    *shown_health = shown;
    const auto ammo = ammo_texts(slots);
    // Whatever the writes below depend on has to be in this string; a new input left out would not
    // show until one of the others changed.
    std::string signature = fmt::format("{} {} {} {}", hide, shown, current, fmt::join(ammo, " "));
    if (signature == nodes.shown_signature) return;
    nodes.shown_signature = std::move(signature);

    commands.insert(*hud->entity, hide ? ecs::Visibility::Hidden : ecs::Visibility::Inherited);
    set_text_if(screen, nodes.health_label, health_percent(shown));
    if (nodes.health_bar) {
        const auto& widget = screen.nodes[*nodes.health_bar].widget;
        // Only the width follows the health: the default 106 by 20 bar at a shown value of 0.5
        // becomes 53 by 20.
        const glm::vec2 full = widget ? glm::vec2(widget->w, widget->h) : DEFAULT_BAR;
        ngui::set_size(screen, *nodes.health_bar, {std::max(full.x * shown, 0.0f), full.y});
    }
    show_toggles(screen, nodes, ammo, slots.size(), current);
}

void update_protection_bar(ecs::Res<IngameScreen> hud, HudScreens screens, ecs::Option<ecs::Res<player::PlayerState>> player) {
    auto found = hud_screen(*hud, screens);
    if (!found || !player) return;
    auto& [screen_mut, nodes_mut] = *found;
    const HudNodes& nodes = nodes_mut.read();
    // A dead player's bar is hidden even if protection time is left.
    const bool on = player->protection > 0.0f && player->health > 0.0f;
    // Read-only until something differs, so an idle frame leaves the screen unmarked.
    const NguiScreen& view = screen_mut.read();
    if (nodes.protection_body) {
        // A node with no override yet counts as different, so the first run sets its state
        // whichever way it goes.
        const auto shown = view.active_overrides.find(*nodes.protection_body);
        if (shown == view.active_overrides.end() || shown->second != on) set_active(*screen_mut, *nodes.protection_body, on);
    }
    // While protection is off the fill keeps its last value; it is brought up to date when
    // protection returns.
    if (!on || !nodes.protection_fill) return;
    const float value = protection_fill(player->protection);
    const auto fill = view.fill_overrides.find(*nodes.protection_fill);
    // Exact float equality is enough here: both sides come from protection_fill, whose rounding
    // also limits rewrites to steps of a hundredth.
    if (fill != view.fill_overrides.end() && fill->second == value) return;
    NguiScreen& screen = *screen_mut;
    screen.fill_overrides[*nodes.protection_fill] = value;
    screen.dirty = true;
}

void update_hud_wallet(ecs::Res<IngameScreen> hud, HudScreens screens, ecs::Res<wallet::Wallet> wallet,
                       ecs::Local<std::optional<wallet::Wallet>> shown) {
    auto found = hud_screen(*hud, screens);
    if (!found) return;
    auto& [screen_mut, nodes_mut] = *found;
    const HudNodes& nodes = nodes_mut.read();
    // An empty optional equals no wallet, so the first run writes the counts. The label is tested
    // before the wallet is recorded, so a wallet that could not be shown still counts as new
    // later.
    if (!nodes.coins_label || *shown == *wallet) return;
    *shown = *wallet;
    NguiScreen& screen = *screen_mut;
    ngui::set_text(screen, *nodes.coins_label, hud_count(wallet->coins));
    set_text_if(screen, nodes.gems_label, hud_count(wallet->gems));
}

// Works in two stages: changed key names request new cap images at once, and the nodes are resized
// on whichever later run finds the image loaded. The pending list carries the nodes between runs.
void update_key_tips(ecs::Res<IngameScreen> hud, HudScreens screens, ecs::Res<controls::Controls> controls,
                     ecs::Res<assets::AssetServer> server, ecs::Res<assets::Assets<assets::Image>> images,
                     ecs::Local<std::vector<PendingCap>> pending) {
    auto found = hud_screen(*hud, screens);
    if (!found) return;
    auto& [screen_mut, nodes_mut] = *found;
    // Built in key_tips order, so names[i] belongs to tips[i] below.
    std::vector<std::string> names;
    for (const KeyTip& tip : nodes_mut.read().key_tips)
        names.push_back(controls::key_cap_name(controls::binding_of(*controls, tip.action)));
    if (names != nodes_mut.read().shown_key_caps) {
        NguiScreen& screen = *screen_mut;
        const auto& tips = nodes_mut.read().key_tips;
        for (std::size_t i = 0; i < tips.size(); ++i) {
            auto image = server->load<assets::Image>(fmt::format("ui/keys/kb_{}.png", names[i]));
            screen.image_overrides.insert_or_assign(tips[i].node, image);
            screen.dirty = true;
            // Only the newest cap of a node sizes it: an older load finishing late must not.
            std::erase_if(*pending, [&](const PendingCap& cap) { return cap.node == tips[i].node; });
            // The size is not known until the image has loaded, so the node waits here with its
            // handle.
            pending->push_back(PendingCap{tips[i].node, std::move(image)});
        }
        nodes_mut->shown_key_caps = std::move(names);
    }
    if (pending->empty()) return;
    std::erase_if(*pending, [&](const PendingCap& cap) {
        // A failed load will not deliver an image; dropping it ends the polling and leaves the
        // node's size as it was.
        if (server->load_state(cap.image) == assets::LoadState::Failed) return true;
        const auto* image = images->get(cap.image);
        // Still loading: the entry stays for the next run.
        if (!image) return false;
        ngui::set_size(*screen_mut, cap.node, {static_cast<float>(image->width), static_cast<float>(image->height)});
        return true;
    });
}

}  // namespace ingame_ui
