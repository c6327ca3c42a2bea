// The weapon in the preview character's hand: its scene, sounds, clips and magazine size.
#include <fmt/format.h>

#include "combat/weapon_sheets.hpp"
#include "engine/gltf/gltf.hpp"
#include "frontend/armory_preview.hpp"
#include "shell/engine.hpp"
#include "shell/export_files.hpp"
#include "shell/json_table.hpp"
#include "world/map_paths.hpp"

namespace armory_preview {
namespace {

constexpr std::string_view HAND_NODE = "Weapon_point";
constexpr std::string_view SPAWN_POINT = "BulletSpawnPoint";
constexpr std::string_view WEAPONS_FOLDER = "weapons";
constexpr std::string_view MODEL_FILE = "weapon.gltf";
// Where the weapon sits in the hand.
const ecs::Transform HAND_GRIP{glm::vec3(-0.04f, 0.0f, -0.52f), glm::quat(0.5f, 0.5f, -0.5f, -0.5f), glm::vec3(0.6299208f)};

// The table is a function-local static, so one instance serves all calls and the returned
// reference stays tied to it.
const json_table::JsonTable<weapons::W>::Rows& weapon_table(const std::filesystem::path& data_dir) {
    static json_table::JsonTable<weapons::W> table(weapons::SHEET_FILE);
    return table.get([&] { return data_dir; });
}

// Compares names exactly, unlike the clip paths, which ignore case. The first match in the order
// of descendants_bfs is taken.
std::optional<ecs::Entity> named_below(ecs::Entity root, std::string_view name, const ChildLinks& children, const Names& names) {
    for (const ecs::Entity below : ecs::descendants_bfs(children, root))
        if (const auto found = names.get(below); found && std::get<0>(*found).value == name) return below;
    return std::nullopt;
}

// Empty when the weapon's info names no such sound or when its file name gives no path inside the
// weapon's folder.
std::optional<assets::Handle<assets::AudioClip>> weapon_sound(const assets::AssetServer& server, std::string_view id,
                                                              const weapons::PreviewWeaponInfo& info, const char* name) {
    const auto file = info.sounds.find(name);
    if (file == info.sounds.end()) return std::nullopt;
    const auto path = map::asset_path_in(WEAPONS_FOLDER, id, file->second);
    if (!path) return std::nullopt;
    return server.load<assets::AudioClip>(*path);
}

// clips.json, with profile.json over its "Profile" entry; whatever does not read is left out.
Clips read_clips(const std::filesystem::path& data_dir, const std::filesystem::path& folder) {
    const auto read = export_files::read_or_default<std::map<std::string, Profile>>(data_dir, folder / "clips.json");
    Clips clips(read.begin(), read.end());
    const auto text = core::read_export_file(data_dir, folder / "profile.json");
    // Without a profile.json, a "Profile" entry from clips.json stays in force; the same holds
    // below when the file's text does not parse.
    if (!text) return clips;
    if (auto profile = json::read_text<Profile>(*text))
        clips.insert_or_assign(std::string(PROFILE_CLIP), std::move(profile).value());
    return clips;
}

// 0 stands for no magazine: unlisted weapons, melee weapons and sizes below 1 all get it.
// step_demo then never starts a reload.
std::int32_t magazine_of(const std::filesystem::path& data_dir, const std::string& id) {
    const auto& table = weapon_table(data_dir);
    const auto row = table.find(id);
    if (row == table.end() || row->second.isMelee || row->second.ammoInClip < 1) return 0;
    return row->second.ammoInClip;
}

// Each source is read on its own, so a weapon whose info cannot be read has no sounds but still
// gets its clips and magazine.
HeldWeapon held_weapon(const std::filesystem::path& data_dir, const std::filesystem::path& folder, const std::string& id,
                       const assets::AssetServer& server) {
    HeldWeapon held;
    const auto info = weapons::read_weapon_info<weapons::PreviewWeaponInfo>(data_dir, folder);
    if (const auto* read = std::get_if<weapons::PreviewWeaponInfo>(&info)) {
        held.shoot_sound = weapon_sound(server, id, *read, "shoot");
        held.reload_sound = weapon_sound(server, id, *read, "reload");
    }
    held.clips = read_clips(data_dir, folder);
    held.clip_size = magazine_of(data_dir, id);
    // The demo starts with a full magazine; this has to follow the line that sets clip_size.
    held.ammo = held.clip_size;
    return held;
}

}  // namespace

// Brings the weapon shown in line with the one wanted, replacing or removing the old one. It runs
// every frame and leaves early when there is nothing to do.
void load_preview_weapon(ecs::ResMut<PreviewWeapon> preview, ecs::Res<paths::DataDir> data_dir,
                         ecs::Res<assets::AssetServer> server, ecs::Query<ecs::Entity, ecs::With<PreviewChar>> characters,
                         ChildLinks children, Names names, ecs::Commands commands) {
    const std::optional<std::string>& wanted = preview.read().wanted;
    const auto& shown = preview.read().shown;
    // Nothing to do when both are empty or both name the same id.
    if (wanted.has_value() == shown.has_value() && (!wanted || *wanted == shown->first)) return;
    const auto character = characters.single();
    if (!character) return;
    const auto hand = named_below(std::get<0>(*character), HAND_NODE, children, names);
    // The hand exists only once the character's scene has loaded. Leaving here, before anything is
    // changed, means the same request is met again next frame.
    if (!hand) return;
    // The record is cleared along with the despawn, so it does not keep naming a removed entity if
    // the function then returns with nothing wanted.
    if (auto old = std::exchange(preview->shown, std::nullopt)) commands.despawn_recursive(old->second);
    if (!wanted) return;
    const std::string id = *wanted;
    // Replaces the hand node's own transform, so the weapon below it can use an identity transform
    // and still sit right.
    commands.insert(*hand, HAND_GRIP);
    // The id names the weapon's folder: one path component, or nothing of it is read.
    const auto model = map::data_path_in(data_dir->path, WEAPONS_FOLDER, id, MODEL_FILE);
    // An id without a usable path still gets an entity, with an empty HeldWeapon and no model. It
    // is then recorded as shown, so the same id is not tried again every frame.
    HeldWeapon held = model ? held_weapon(data_dir->path, model->parent_path(), id, *server) : HeldWeapon{};
    const ecs::Entity weapon =
        commands.spawn(ecs::Name{fmt::format("preview {}", id)}, std::move(held),
                       particles::AssetDir{fmt::format("weapons/{}", id)}, render::RenderLayers::layer(PREVIEW_LAYER),
                       ecs::Transform{}, ecs::Visibility::Inherited);
    if (model)
        commands.insert(weapon, gltf::SceneRoot{server->load<gltf::Gltf>(fmt::format("weapons/{}/{}", id, MODEL_FILE)), 0});
    // Hanging from the hand, the weapon follows the character's animation and lies below the
    // preview root, which is what prepare_preview_meshes looks for.
    commands.set_parent(weapon, *hand);
    preview->shown = std::pair{id, weapon};
}

// Hides the marker nodes once per weapon, as soon as its scene is there.
void hide_spawn_points(ecs::Query<ecs::Entity, HeldWeapon&> weapons, ChildLinks children, Names names,
                       ecs::Commands commands) {
    for (auto [entity, held] : weapons) {
        if (held.read().spawn_points_hidden) continue;
        const auto below = ecs::descendants_bfs(children, entity);
        // No descendants means the model has not come in yet, so the weapon is looked at again
        // next frame.
        if (below.empty()) continue;
        for (const ecs::Entity node : below)
            if (const auto found = names.get(node); found && std::get<0>(*found).value == SPAWN_POINT)
                commands.insert(node, ecs::Visibility::Hidden);
        // Set even if no node bore the name, so a weapon without spawn points is not searched
        // again.
        held->spawn_points_hidden = true;
    }
}

}  // namespace armory_preview
