// The hook-up of a bot's body and weapon scenes, and the trace of what shows of them.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "bots/tdm_bots_bodies.hpp"
#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "shell/engine.hpp"

namespace tdm_bots {

namespace {

// Finishes a bot once its body and weapon scenes are in place, and logs what a bot shows.
// apply_bot_skins takes the bots without Hooked, waits for the body node and the weapon's arms
// node, binds the animator's bones, swaps in new materials, hides the body's arms and puts the
// weapon under the bot. Inserting Hooked takes the bot out of that query, so the work is done
// once. trace_bot_visibility changes nothing and runs only with trace_vis set.
constexpr double TRACE_EVERY = 3.0;
constexpr std::string_view TRACED_BONES[] = {"WeaponPoint",   "rp_spine_03",    "rp_head_bone",      "rp_L_arm_bone",
                                             "rp_R_arm_bone", "rp_pelvis_bone", "rp_arms_root_bone"};
constexpr std::string_view TRACED_ARMS_PREFIX = "FPS_PLAYER_Arm";

// An entity without a Name gives an empty view, so callers treat unnamed and missing alike. The
// view points into the component's string and must not outlive it.
std::string_view name_of(const ecs::Query<const ecs::Name&>& names, ecs::Entity entity) {
    const auto found = names.get(entity);
    return found ? std::string_view(std::get<0>(*found).value) : std::string_view();
}

std::optional<ecs::Entity> find_named(const ecs::Query<const ecs::Children&>& children, const ecs::Query<const ecs::Name&>& names,
                                      ecs::Entity root, std::string_view name) {
    // Breadth first, so of several nodes with the same name the one nearest the root wins.
    for (const ecs::Entity entity : ecs::descendants_bfs(children, root))
        if (name_of(names, entity) == name) return entity;
    return std::nullopt;
}

// The named subtree below `body`, breadth first: each node under its parent's path and its name.
void bind_bones(animator::Animator& animator, const ecs::Query<const ecs::Children&>& children,
                const ecs::Query<const ecs::Name&>& names, const ecs::Query<const ecs::Transform&>& transforms, ecs::Entity body) {
    animator.bones.clear();
    animator.rest_pose.clear();
    // Serves as a queue: the loop index walks forward while children are appended, which gives the
    // breadth-first order.
    std::vector<std::pair<ecs::Entity, std::string>> open{{body, std::string()}};
    for (std::size_t i = 0; i < open.size(); ++i) {
        // A copy, not a reference: the emplace_back below can reallocate `open` while `path` is
        // still in use.
        const auto [parent, path] = open[i];
        const auto links = children.get(parent);
        if (!links) continue;
        for (const ecs::Entity child : std::get<0>(*links).entities) {
            const std::string_view name = name_of(names, child);
            // An unnamed node is not queued either, so its whole subtree stays unbound.
            if (name.empty()) continue;
            // The body's own name is not part of the path: its child "a" is bound as "a", and that
            // node's child "b" as "a/b".
            std::string child_path = path.empty() ? std::string(name) : path + "/" + std::string(name);
            animator.bones[child_path] = child.bits();
            // Keyed by the same entity bits that `bones` holds, so a path leads to its rest pose
            // through them. Scale is not kept.
            if (const auto transform = transforms.get(child)) {
                const ecs::Transform& rest = std::get<0>(*transform);
                animator.rest_pose[child.bits()] = animator::BonePose{rest.rotation, rest.translation};
            }
            open.emplace_back(child, std::move(child_path));
        }
    }
}

}  // namespace

// Red for arms, green for head, blue for body, yellow for legs and magenta for everything else.
glm::vec4 mask_colour(std::string_view mesh_name) {
    if (mesh_name.starts_with(ARMS_NODE)) return {1.0f, 0.0f, 0.0f, 1.0f};
    if (mesh_name.size() >= 11) {
        if (mesh_name.starts_with("PLAYER_Head")) return {0.0f, 1.0f, 0.0f, 1.0f};
        if (mesh_name.starts_with("PLAYER_Body")) return {0.0f, 0.0f, 1.0f, 1.0f};
        if (mesh_name.starts_with("PLAYER_Legs")) return {1.0f, 1.0f, 0.0f, 1.0f};
    }
    return {1.0f, 0.0f, 1.0f, 1.0f};
}

// Works on its own copy of the material; nullopt means the mesh keeps the one it has.
std::optional<assets::Material> bot_material(assets::Material material, std::string_view mesh_name, bool under_arms,
                                             const std::optional<assets::Handle<assets::Image>>& skin,
                                             const std::optional<std::string>& mask, float glow) {
    // Must come before the unlit test: arms with an unlit material are made lit here and go on,
    // while other unlit materials are left alone.
    if (under_arms) material.unlit = false;
    if (material.unlit) return std::nullopt;
    if (skin && (mesh_name.starts_with("PLAYER_") || mesh_name.starts_with(ARMS_NODE))) {
        // The base colour multiplies the texture, so white shows the skin untinted.
        material.base_color_texture = assets::TextureSlot{*skin};
        material.base_color = glm::vec4(1.0f);
    }
    // Each mask value draws the mesh unlit, but only "parts" swaps the texture for a flat colour;
    // another value shows the skin or the original texture. The glow is skipped in both cases.
    if (mask) {
        material.unlit = true;
        if (*mask == "parts") {
            material.base_color_texture = assets::TextureSlot{};
            material.base_color = mask_colour(mesh_name);
        }
        return material;
    }
    // The base texture also drives the emission, so the glow brightens the skin in its own colours
    // instead of laying an even grey over it.
    material.emissive = glm::vec3(glow);
    material.emissive_texture = material.base_color_texture;
    return material;
}

void apply_bot_skins(ecs::Res<TdmBotOptions> options, ecs::ResMut<assets::Assets<assets::Material>> materials,
                     ecs::Query<ecs::Entity, const PlayerBot&, animator::Animator&, ecs::Without<Hooked>> bots,
                     ecs::Query<const ecs::Children&> children, ecs::Query<const ecs::Name&> names,
                     ecs::Query<const ecs::Transform&> transforms, ecs::Query<assets::MeshMaterial3d&> meshes,
                     ecs::Commands commands) {
    const float glow = std::isfinite(options->bot_glow) ? options->bot_glow : DEFAULT_BOT_GLOW;
    for (auto [bot_entity, bot, animator] : bots) {
        // A bot whose body or arms node is not found is skipped without Hooked, so the next run
        // tries it again. Nothing on the bot has been changed by then.
        const auto body = find_named(children, names, bot_entity, BODY_NODE);
        if (!body || !bot.weapon_model) continue;
        const ecs::Entity weapon = *bot.weapon_model;
        const auto arms = find_named(children, names, weapon, ARMS_NODE);
        if (!arms) continue;

        bind_bones(*animator, children, names, transforms, *body);

        std::vector<ecs::Entity> arms_tree = ecs::descendants_bfs(children, *arms);
        // The arms node itself may carry a mesh, so it joins its descendants in the set.
        arms_tree.push_back(*arms);
        const std::unordered_set<ecs::Entity> under_arms(arms_tree.begin(), arms_tree.end());
        const std::vector<ecs::Entity> body_parts = ecs::descendants_bfs(children, bot_entity);
        // The weapon is put under the bot only at the end of this pass, so its parts are gathered
        // by a walk of their own.
        std::vector<ecs::Entity> parts = body_parts;
        const std::vector<ecs::Entity> weapon_parts = ecs::descendants_bfs(children, weapon);
        parts.insert(parts.end(), weapon_parts.begin(), weapon_parts.end());
        for (const ecs::Entity part : parts) {
            auto mesh = meshes.get(part);
            if (!mesh) continue;
            auto& slot = std::get<0>(*mesh);
            const assets::Material* source = materials.read().get(slot.read().handle);
            if (!source) continue;
            auto look = bot_material(*source, name_of(names, part), under_arms.contains(part), bot.skin, options->bot_mask, glow);
            if (!look) continue;
            // Added as a new asset rather than written over the source, so other meshes that share
            // the old handle keep their look.
            slot->handle = materials->add(std::move(*look));
        }
        // The weapon scene brings its own arms. Only the body's parts are searched, so those stay
        // visible.
        for (const ecs::Entity part : body_parts)
            if (name_of(names, part) == BODY_ARMS) commands.insert(part, ecs::Visibility::Hidden);
        // An identity transform puts the weapon scene's origin on the bot's own once it is the
        // bot's child.
        commands.insert(weapon, ecs::Transform{});
        commands.set_parent(weapon, bot_entity);
        commands.insert(bot_entity, Hooked{});
    }
}

void trace_bot_visibility(ecs::Res<app::GameTime> time, ecs::Res<TdmBotOptions> options,
                          ecs::Res<assets::Assets<assets::Mesh>> mesh_store,
                          ecs::Query<ecs::Entity, const ecs::GlobalTransform&, const BotVitals&> bots,
                          ecs::Query<const ecs::Children&> children, ecs::Query<const ecs::Name&> names,
                          ecs::Query<const ecs::GlobalTransform&, const ecs::InheritedVisibility*, const assets::Mesh3d*> parts) {
    // True on the first frame past each multiple of TRACE_EVERY. With a delta of 0.016, elapsed
    // 6.010 leaves 0.010 and logs; the next frame leaves 0.026 and does not.
    if (!options->trace_vis || !(time->delta > std::fmod(time->elapsed, TRACE_EVERY))) return;
    const auto first = bots.begin();
    if (first == bots.end()) return;
    const auto [bot, root, vitals] = *first;
    const glm::vec3 feet = root.translation();
    for (const ecs::Entity entity : ecs::descendants_bfs(children, bot)) {
        const auto part = parts.get(entity);
        if (!part) continue;
        const auto& [global, inherited, mesh] = *part;
        const std::string_view name = name_of(names, entity);
        const bool traced = std::ranges::find(TRACED_BONES, name) != std::end(TRACED_BONES) || name.starts_with(TRACED_ARMS_PREFIX);
        if (traced) quill::log::info("bone {}: {:.3} (from feet)", name, global.translation() - feet);
        if (!mesh) continue;
        const glm::mat3 basis(global.matrix);
        // Column lengths are never negative, so a mirrored basis would look unmirrored in the log.
        // A negative determinant reveals it, and the sign is put on x: a scale of (1, -1, 1) is
        // logged as (-1, 1, 1).
        const float handed = glm::determinant(basis) < 0.0f ? -1.0f : 1.0f;
        const glm::vec3 scale{handed * glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2])};
        // A part without InheritedVisibility counts as shown.
        const bool shown = !inherited || inherited->visible;
        const assets::Mesh* loaded = mesh_store->get(mesh->handle);
        std::string box = "none";
        if (loaded) {
            const assets::Aabb aabb = assets::compute_aabb(*loaded);
            box = fmt::format("{:.2}..{:.2}", aabb.min, aabb.max);
        }
        quill::log::info("vis {} alive={} {}: pos {:.2} scale {:.3} inherited={} drawn={} aabb={}", team_name(vitals.team), vitals.health > 0.0f,
                  name, global.translation(), scale, shown, shown && loaded != nullptr, box);
    }
}

}  // namespace tdm_bots
