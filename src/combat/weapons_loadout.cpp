// The match loadout: which weapons the player carries and each one's starting state.
#include <algorithm>
#include <system_error>

#include "combat/weapons_options.hpp"
#include "combat/weapons_shots.hpp"
#include "combat/weapons_systems.hpp"
#include "engine/core/debug_format.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "engine/core/text.hpp"
#include "engine/gltf/gltf.hpp"
#include "shell/balance.hpp"
#include "shell/engine.hpp"
#include "shell/scene_state.hpp"
#include "world/map_paths.hpp"

namespace weapons {
namespace {

constexpr float SHORTEST_CLIP = 0.05f;  // seconds; a clip this short or shorter counts as absent
constexpr float DEFAULT_HEAD_MULTIPLIER = 1.4f;

// The negated comparison rejects a NaN length as well as a short one, so the callers' value_or
// fallbacks cover missing, too short and unusable clips alike.
std::optional<float> clip_length(const WeaponInfo& info, const std::string& name) {
    const auto found = info.animations.find(name);
    if (found == info.animations.end() || !(found->second > SHORTEST_CLIP)) return std::nullopt;
    return found->second;
}

bool file_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The rocket of a bazooka, with its model path; none without the record or the model.
std::optional<RocketDef> find_rocket(const std::filesystem::path& data_dir, const WeaponDef& def) {
    // With rocketNum 3 the record is Rocket_3 and the model rockets/Rocket_3/rocket.gltf under the
    // data folder, so record key and folder name must stay the same.
    const std::string name = "Rocket_" + std::to_string(def.rocketNum);
    const auto table = read_rocket_table(data_dir);
    const auto* rockets = std::get_if<RocketTable>(&table);
    if (!rockets) return std::nullopt;
    const auto record = rockets->find(name);
    if (record == rockets->end()) return std::nullopt;
    RocketDef rocket = record->second;
    rocket.model = "rockets/" + name + "/rocket.gltf";
    if (!file_exists(data_dir / rocket.model)) {
        quill::log::warn("{} model not exported (run export_rockets.py)", quill::log::shown(name));
        return std::nullopt;
    }
    return rocket;
}

// A name whose path asset_path turns down gets no entry, so a sound has to be looked up with find,
// as loadout_sounds does.
std::map<std::string, sound::Clip> load_weapon_sounds(const assets::AssetServer& server, std::string_view id,
                                                      const std::map<std::string, std::string>& files) {
    std::map<std::string, sound::Clip> sounds;
    for (const auto& [name, file] : files) {
        if (const auto path = map::asset_path({WEAPONS_FOLDER, id, file})) sounds[name] = server.load<assets::AudioClip>(*path);
    }
    return sounds;
}

// The slot of one listed id; none for an id without a record or a model.
std::optional<WeaponSlot> build_slot(const std::filesystem::path& data_dir, const WeaponSheet& sheet, const HeadCoefs& coefs,
                                     const assets::AssetServer& server, const std::string& id) {
    const auto record = sheet.find(id);
    if (record == sheet.end()) return std::nullopt;
    const auto folder = map::data_path(data_dir, {WEAPONS_FOLDER, id});
    if (!folder || !file_exists(*folder / MODEL_FILE)) return std::nullopt;
    auto read_info = read_weapon_info(data_dir, *folder);
    // Unreadable weapon info does not cost the player the weapon: the slot is still built, from
    // default info, and clip_times supplies fallback durations.
    const WeaponInfo info = std::holds_alternative<WeaponInfo>(read_info) ? std::get<WeaponInfo>(std::move(read_info)) : WeaponInfo{};

    WeaponSlot slot;
    slot.id = id;
    slot.def = record->second;
    const ClipTimes times = clip_times(info);
    slot.fire_interval = times.fire_interval;
    slot.has_loading = times.has_loading;
    slot.loading_time = times.loading_time;
    slot.reload_speed = weapon_reload_speed(coefs, id);
    // weapon_reload_speed returns 1 or a value above 0.05, so this cannot divide by zero. A 1.5 s
    // clip at speed 1.25 gives a reload of 1.2 s.
    slot.reload_time = times.reload_base / slot.reload_speed;
    const Ammo ammo = full_ammo(slot.def);
    slot.clip = ammo.clip;
    slot.reserve = ammo.reserve;
    // The rocket has to be looked up before the shot kind is chosen, because shot_kind goes by
    // whether one was found, not by the bazooka flag.
    if (slot.def.bazooka) slot.rocket = find_rocket(data_dir, slot.def);
    slot.shot = shot_kind(slot.def, slot.rocket.has_value());
    slot.head_multiplier = head_multiplier(coefs, id);
    slot.sounds = load_weapon_sounds(server, id, info.sounds);
    slot.clips = info.clips;
    slot.shot_sides = info.shot_sides;
    return slot;
}

std::string joined_ids(const std::vector<WeaponSlot>& slots) {
    std::string out;
    for (const WeaponSlot& slot : slots) {
        if (!out.empty()) out += ", ";
        out += slot.id;
    }
    return out;
}

}  // namespace

// The entry is found by the weapon's number, not its whole id. SHORTEST_CLIP doubles here as the
// lower limit for a speed: an entry of 0.05 or less, or none at all, gives normal speed 1.
float weapon_reload_speed(const HeadCoefs& coefs, std::string_view weapon_id) {
    const auto found = coefs.reload_speed.find(std::string(balance::weapon_number(weapon_id)));
    return found != coefs.reload_speed.end() && found->second > SHORTEST_CLIP ? found->second : 1.0f;
}

// Tries the weapon's own coefficient, then the table's default, then the built-in 1.4. The first
// two are raised to at least 1, so an entry of 0.8 gives 1.
float head_multiplier(const HeadCoefs& coefs, std::string_view weapon_id) {
    const auto found = coefs.head.find(std::string(balance::weapon_number(weapon_id)));
    if (found != coefs.head.end()) return std::max(found->second, 1.0f);
    if (coefs.head_default) return std::max(*coefs.head_default, 1.0f);
    return DEFAULT_HEAD_MULTIPLIER;
}

ClipTimes clip_times(const WeaponInfo& info) {
    ClipTimes times;
    const auto shot = clip_length(info, "Shoot");
    // Shoot wins over Shoot1, and 0.3 s is used when neither will do. A Shoot of 0.04 s is too
    // short, so a Shoot1 of 0.25 s would be taken instead.
    times.fire_interval = shot ? *shot : clip_length(info, "Shoot1").value_or(0.3f);
    if (const auto loading = clip_length(info, "Loading")) {
        times.has_loading = true;
        times.loading_time = *loading;
    }
    times.reload_base = clip_length(info, "Reload").value_or(1.5f);
    return times;
}

// maxAmmo includes the rounds in the clip: 120 with a clip of 30 leaves a reserve of 90. A clip
// larger than maxAmmo stays as it is and leaves a reserve of 0. The clip is widened before it is
// negated, so extreme sheet values cannot overflow.
Ammo full_ammo(const WeaponDef& def) {
    const std::int32_t clip = def.isMelee ? 0 : def.ammoInClip;
    return Ammo{clip, std::max(clamped_sum(def.maxAmmo, -std::int64_t{clip}), 0)};
}

std::vector<std::string> loadout_ids(const WeaponSheet& sheet, const loadout::SavedLoadout& saved,
                                     const std::optional<std::string>& loadout_override) {
    std::vector<std::string> ids;
    // An override replaces the whole list and is not checked against the sheet; build_slot later
    // drops ids it cannot build. Empty pieces are kept too, so "a,,b" gives three ids.
    if (loadout_override) {
        std::string_view rest = *loadout_override;
        while (true) {
            const std::size_t comma = rest.find(',');
            ids.emplace_back(core::trim(rest.substr(0, comma)));
            if (comma == std::string_view::npos) return ids;
            rest.remove_prefix(comma + 1);
        }
    }
    ids.assign(DEFAULT_LOADOUT.begin(), DEFAULT_LOADOUT.end());
    // A position means the same place in EQUIPPABLE and in DEFAULT_LOADOUT, so the default list
    // must be at least as long. A saved weapon that the sheet does not know leaves the default in
    // place.
    for (std::size_t position = 0; position < EQUIPPABLE.size(); ++position) {
        const auto equipped = saved.equipped.find(static_cast<std::int32_t>(EQUIPPABLE[position]));
        if (equipped != saved.equipped.end() && sheet.contains(equipped->second)) ids[position] = equipped->second;
    }
    return ids;
}

// A plain file or an unreadable entry yields a status that exists treats as absent, so the answer
// is false rather than a filesystem exception.
bool has_weapon_model(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::status(entry.path() / MODEL_FILE, error));
}

// Node j plays the file's animation j, so the result is indexed in the model's own clip order. The
// count is taken as given and not compared with the file.
std::vector<anim::AnimationNodeIndex> load_weapon_clips(const assets::AssetServer& server, std::string_view model_path,
                                                        std::size_t count, anim::AnimationGraph& graph) {
    std::vector<anim::AnimationNodeIndex> nodes;
    nodes.reserve(count);
    for (std::size_t j = 0; j < count; ++j) {
        const auto clip = server.load<anim::AnimationClip>(gltf::animation_label_path(model_path, static_cast<std::uint32_t>(j)));
        nodes.push_back(graph.add_clip(clip, 1.0f));
    }
    return nodes;
}

ActiveLoadout build_loadout(const std::filesystem::path& data_dir, const std::optional<std::string>& loadout_override,
                            const loadout::SavedLoadout& saved, const assets::AssetServer& server) {
    const auto read_sheet = read_weapon_sheet(data_dir);
    // Without the sheet no slot can be built and the loadout stays empty, so code that uses the
    // current slot must check its index first.
    if (const auto* error = std::get_if<FileError>(&read_sheet)) {
        quill::log::error("weapons.json: {} (run export_weapons.py)", quill::log::shown(core::debug(error->read_error)));
        return {};
    }
    const WeaponSheet& sheet = std::get<WeaponSheet>(read_sheet);
    quill::log::info("{} weapon definitions", sheet.size());
    auto read_coefs = read_head_coefs(data_dir);
    const HeadCoefs coefs = std::holds_alternative<HeadCoefs>(read_coefs) ? std::get<HeadCoefs>(std::move(read_coefs)) : HeadCoefs{};

    ActiveLoadout loadout;
    // Ids that build_slot rejects leave no gap: if the third of five fails, the fourth becomes
    // index 2.
    for (const std::string& id : loadout_ids(sheet, saved, loadout_override)) {
        if (auto slot = build_slot(data_dir, sheet, coefs, server, id)) loadout.slots.push_back(std::move(*slot));
    }
    quill::log::info("loadout: {}", quill::log::shown(joined_ids(loadout.slots)));
    return loadout;
}

void load_weapons(ecs::Res<paths::DataDir> data_dir, ecs::Res<WeaponOptions> options, ecs::Res<assets::AssetServer> server,
                  ecs::Commands commands) {
    scene::insert_scene_resource(commands, build_loadout(data_dir->path, options->loadout, loadout::load_loadout(), *server));
}

sound::LoadoutSounds loadout_sounds(const ActiveLoadout& loadout) {
    sound::LoadoutSounds sounds{.current_slot = loadout.current, .slot_count = loadout.slots.size(), .current_loading = std::nullopt};
    // This covers an empty loadout too, as index 0 is not below size 0; slot and count are still
    // reported, just without a loading sound.
    if (loadout.current >= loadout.slots.size()) return sounds;
    const auto& slot_sounds = loadout.slots[loadout.current].sounds;
    if (const auto loading = slot_sounds.find("loading"); loading != slot_sounds.end()) sounds.current_loading = loading->second;
    return sounds;
}

void publish_loadout_sounds(ecs::Res<ActiveLoadout> loadout, ecs::Option<ecs::ResMut<sound::LoadoutSounds>> published,
                            ecs::Commands commands) {
    auto sounds = loadout_sounds(*loadout);
    // Creates the resource when there is none; after that it is overwritten only when the slot or
    // the count differs.
    if (!published) return scene::insert_scene_resource(commands, std::move(sounds));
    if (published->current_slot != sounds.current_slot || published->slot_count != sounds.slot_count) *published = std::move(sounds);
}

// was_dead holds the state from the previous run, so the refill happens once, on the first run
// with health above 0 after one at 0 or below.
void refill_weapons(ecs::Res<player::PlayerState> state, ecs::ResMut<ActiveLoadout> loadout, ecs::Local<bool> was_dead) {
    const bool dead_now = state->health <= 0.0f;
    if (!dead_now && *was_dead) {
        for (WeaponSlot& slot : loadout->slots) {
            const Ammo ammo = full_ammo(slot.def);
            slot.clip = ammo.clip;
            slot.reserve = ammo.reserve;
            slot.spread = 0.0f;
        }
        // A reload or firing delay begun before the death must not carry over into the new life.
        loadout->reload_timer = 0.0f;
        loadout->cooldown = 0.0f;
        quill::log::info("respawn: weapons refilled");
    }
    *was_dead = dead_now;
}

}  // namespace weapons
