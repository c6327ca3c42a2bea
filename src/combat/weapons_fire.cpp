// Firing and reloading the weapon in hand, and the markers shots leave on walls.
#include <algorithm>
#include <vector>

#include "combat/weapons_systems.hpp"
#include "combat/weapons_options.hpp"
#include "combat/weapons_shots.hpp"
#include "engine/core/log.hpp"
#include "match/collision_layers.hpp"
#include "shell/engine.hpp"

namespace weapons {
namespace {

using controls::InputAction;

constexpr float SHOT_VOLUME = 0.7f;
constexpr float CUE_VOLUME = 0.8f;  // reload, empty and head-shot sounds
constexpr float IMPACT_RADIUS = 0.04f;
// 320 triangles: as round as five subdivisions at the few pixels a 4 cm sphere covers, where
// five (20,480 each) would make 640 live markers 13 million triangles a frame.
constexpr std::uint32_t IMPACT_SUBDIVISIONS = 2;
constexpr float IMPACT_LIFE = 8.0f;
constexpr float IMPACT_LIFT = 0.01f;  // off the surface, against z-fighting
constexpr float PULSE_DECAY = 6.0f;   // per second

// A slot without this sound stays silent; a missing key is not an error.
void play_slot_sound(ecs::Commands& commands, const WeaponSlot& slot, const std::string& key, float volume) {
    const auto found = slot.sounds.find(key);
    if (found == slot.sounds.end()) return;
    sound::play_sound(commands, found->second, {}, volume, sound::SPATIAL_SCALE);
}

// Moves no rounds: it only starts the timer, the clip and the sound. reload_weapon fills the clip
// when the timer runs out, and until then fire_weapon refuses to shoot.
void start_reload(ActiveLoadout& loadout, const WeaponSlot& slot, ecs::Commands& commands) {
    loadout.reload_timer = slot.reload_time;
    loadout.clip_request = "Reload";
    play_slot_sound(commands, slot, "reload", CUE_VOLUME);
}

ImpactAssets& ensure_impact_assets(ImpactAssets& local, assets::Assets<assets::Mesh>& meshes,
                                   assets::Assets<assets::Material>& materials) {
    // Mesh and material are made on the first call and kept in the caller's local, so all markers
    // share one pair instead of adding assets with every shot.
    if (!local.mesh) local.mesh = meshes.add(assets::icosphere(IMPACT_RADIUS, IMPACT_SUBDIVISIONS));
    if (!local.material) {
        // Base colours are linear; 0.05 in sRGB is about 0.004 here, nearly black.
        const float dark = assets::srgb_to_linear(0.05f);
        assets::Material material;
        material.base_color = glm::vec4(dark, dark, dark, 1.0f);
        material.unlit = true;
        local.material = materials.add(std::move(material));
    }
    return local;
}

// Where and how this shot leaves the camera.
struct Aim {
    glm::mat4 camera{1.0f};
    glm::vec3 origin{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Elapsed game seconds, which the spread and pellet damage functions take as an input.
    float time = 0.0f;
    float spread = 0.0f;  // degrees
    std::int32_t pellets = 1;
    // Kept beside the world-space muzzle because a freeze beam passes it on to follow the camera
    // after the shot.
    glm::vec3 muzzle_offset{0.0f};  // camera space
    glm::vec3 muzzle{0.0f};  // world space

    // The 1 in w makes the camera's translation count; with 0 the point would only be rotated.
    glm::vec3 to_world(glm::vec3 camera_point) const { return glm::vec3(camera * glm::vec4(camera_point, 1.0f)); }
};

// Finds what the camera looks at, then launches from the muzzle towards that point, so the rocket
// meets the crosshair although the muzzle sits off centre. On a miss the target lies
// ROCKET_AIM_RANGE ahead.
void fire_rocket(const WeaponSlot& slot, const RocketDef& rocket, const Aim& aim, std::optional<glm::vec3> muzzle,
                 const physics::PhysicsWorld& physics, ShotMessages& messages) {
    const glm::vec3 d = spread_sample(aim.rotation, 0.3f * aim.spread, aim.time, 0);
    const auto hit = physics::cast_ray(physics, aim.origin, d, ROCKET_AIM_RANGE, physics::RayKind::Hollow, {.mask = collision::SHOT_MASK});
    const glm::vec3 target = aim.origin + d * (hit ? hit->distance : ROCKET_AIM_RANGE);
    // Uses the optional muzzle rather than aim.muzzle, since rockets have a default of their own.
    const glm::vec3 start = aim.to_world(muzzle.value_or(DEFAULT_ROCKET_MUZZLE));
    const glm::vec3 toward = target - start;
    const float length = glm::length(toward);
    // A target right at the muzzle gives no direction, so the camera ray's direction stands in.
    const glm::vec3 dir = length > 0.0f && std::isfinite(length) ? toward / length : d;
    messages.projectiles.write(rocket_request(slot, rocket, start, dir));
}

// Gathers the hits by owner first, so a bot whose body and head are both pierced takes damage
// once, at the head rate. With a base of 50 and a multiplier of 1.4 that is a single message of
// 70, not 50 and 70.
void fire_rail(const WeaponSlot& slot, const Aim& aim, const physics::PhysicsWorld& physics, const HitColliders& hit_colliders,
               ShotMessages& messages) {
    const glm::vec3 dir = spread_direction(aim.rotation, aim.spread, aim.time);
    const auto hits = physics::cast_ray_all(physics, aim.origin, dir, shot_range(slot.def), physics::RayKind::Solid,
                                            {.mask = collision::RAIL_MASK}, RAIL_MAX_HITS);
    struct OwnerHit {
        ecs::Entity owner;
        bool head = false;
    };
    std::vector<OwnerHit> owners;
    for (const physics::RayHit& hit : hits) {
        const auto collider = hit_colliders.get(hit.entity);
        // Hits on anything that is not a hit collider deal no damage and do not end the search.
        if (!collider) continue;
        const ecs::Entity owner = std::get<0>(*collider).owner;
        const bool head = std::get<1>(*collider) != nullptr;
        auto known = std::find_if(owners.begin(), owners.end(), [owner](const OwnerHit& o) { return o.owner == owner; });
        // insert returns an iterator to the new element, which stays usable even if the vector had
        // to grow.
        if (known == owners.end()) known = owners.insert(owners.end(), OwnerHit{owner});
        // A head hit sticks, whichever of the owner's colliders the ray met first.
        known->head = known->head || head;
    }
    const float damage = base_damage(slot.def);
    for (const OwnerHit& owner : owners)
        messages.damage.write({owner.owner, std::nullopt, owner.head ? damage * slot.head_multiplier : damage});
    // The beam is drawn at a fixed length, whatever the ray struck.
    messages.beams.write({slot.id, std::nullopt, std::nullopt, aim.muzzle, aim.origin + dir * RAIL_BEAM_LENGTH});
}

// Sends the beam alone and deals no damage; fire_weapon goes on to fire_pellets for that.
void fire_freeze_beam(const WeaponSlot& slot, const Aim& aim, const physics::PhysicsWorld& physics, ShotMessages& messages) {
    const float range = shot_range(slot.def);
    const glm::vec3 dir = spread_direction(aim.rotation, aim.spread, aim.time);
    const auto hit = physics::cast_ray(physics, aim.origin, dir, range, physics::RayKind::Hollow, {.mask = collision::SHOT_MASK});
    // With nothing hit, the beam ends at the weapon's range or FREEZE_SKY_LENGTH, whichever is
    // shorter.
    const float length = hit ? hit->distance : std::min(range, FREEZE_SKY_LENGTH);
    // A life of 1.6 fire intervals lets beams overlap under steady fire: at 0.3 s between shots
    // each lasts 0.48 s.
    messages.beams.write({.ray = slot.id,
                          .life = 1.6f * slot.fire_interval,
                          .follow = beams::BeamFollow{aim.muzzle_offset, length},
                          .from = aim.muzzle,
                          .to = aim.origin + dir * length});
}

// The centres of the hit colliders, for the shot trace.
std::vector<glm::vec3> hit_collider_centres(const TracedColliders& traced) {
    std::vector<glm::vec3> centres;
    for (auto [global, layers] : traced)
        if (layers.membership & collision::HIT_COLLIDER) centres.push_back(global.translation());
    return centres;
}

// Borrows what the pellets are tested against for the length of one shot. A null library mutes the
// head-shot sound but changes no damage.
struct PelletTargets {
    const physics::PhysicsWorld& physics;
    const HitColliders& hit_colliders;
    const sound::SoundLibrary* library;
    std::optional<std::vector<glm::vec3>> traced_centres;  // with TRWK_TRACE_SHOTS
};

// Casts one ray per pellet and settles each by itself: a bot takes a damage message, other
// surfaces get a marker, a miss leaves nothing. The index goes into both spread and damage, so
// pellets of one shot can differ.
void fire_pellets(const WeaponSlot& slot, const Aim& aim, PelletTargets& targets, const ImpactAssets& impact,
                  ShotMessages& messages, ecs::Commands& commands) {
    const float range = shot_range(slot.def);
    const auto slow = slow_payload(slot.def);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(aim.pellets); ++i) {
        const glm::vec3 dir = spread_sample(aim.rotation, aim.spread, aim.time, i);
        const auto hit = physics::cast_ray(targets.physics, aim.origin, dir, range, physics::RayKind::Solid, {.mask = collision::SHOT_MASK});
        const auto collider = hit ? targets.hit_colliders.get(hit->entity) : std::nullopt;
        if (targets.traced_centres) {
            // Measured along the ray up to the hit, or over the full range on a miss.
            const float near = nearest_to_ray(aim.origin, dir, hit ? hit->distance : range, *targets.traced_centres);
            quill::log::debug("shot {}: {} near {:.2f}", slot.id, !hit ? "nothing" : collider ? "bot" : "world", near);
        }
        if (!hit) continue;
        if (collider) {
            const auto& [part, head] = *collider;
            // Each pellet writes its own message, so five pellets in one bot make five, and the
            // head multiplier applies only to those that struck the head.
            float amount = pellet_damage(slot.def, i, aim.time);
            if (head) {
                amount *= slot.head_multiplier;
                quill::log::debug("headshot: {} x{}", slot.id, slot.head_multiplier);
                if (targets.library) sound::play_sound(commands, sound::sound_clip(*targets.library, "player/headShotSound", 0), {},
                                                       CUE_VOLUME, sound::SPATIAL_SCALE);
                messages.hit_marks.write({feel::HitKind::Head});
            }
            messages.damage.write({.target = part.owner, .slow = slow, .amount = amount});
            continue;
        }
        const glm::vec3 point = hit->point + IMPACT_LIFT * hit->normal;
        // Sparks come from the first SPARKING_PELLETS indices only, while every pellet that
        // reaches a wall leaves a marker.
        if (i < SPARKING_PELLETS) messages.impacts.write({point, hit->normal});
        commands.spawn(assets::Mesh3d{*impact.mesh}, assets::MeshMaterial3d{*impact.material}, ecs::Transform{point},
                       Impact{IMPACT_LIFE});
    }
}

// The muzzle burst of a shot, from the model's chosen barrel.
void burst_muzzle(ActiveLoadout& loadout, const WeaponSlot& slot, ShotMessages& messages, ecs::Commands& commands) {
    // Without a view model there is nothing to burst from, and the barrel side does not alternate
    // either.
    if (!loadout.view_model) return;
    if (fires_two_barrels(slot)) {
        // This shot uses the side stored so far and the flip is for the next one. The barrel is
        // inserted before the burst is requested, so the burst can find it.
        const bool old = loadout.alt_barrel;
        loadout.alt_barrel = !old;
        commands.insert(*loadout.view_model, particles::Barrel{barrel_index(slot, old, loadout.flash_xs)});
    }
    messages.bursts.write({*loadout.view_model});
}

}  // namespace

// Runs in three parts: timers and bloom wind down, then a row of checks may end the frame, then
// the shot is paid for and sent out by kind. The winding down comes first so that it goes on while
// the trigger is up.
void fire_weapon(ecs::Res<app::GameTime> time, controls::ActionInput input, ecs::Option<ecs::Res<window::CursorOptions>> cursor,
                 ecs::Res<WeaponOptions> options, ecs::Res<player::PlayerState> state,
                 ecs::Query<const ecs::GlobalTransform&, ecs::With<camera::PlayerCamera>> cameras,
                 ecs::Res<physics::PhysicsWorld> physics, ecs::Option<ecs::Res<sound::SoundLibrary>> library,
                 HitColliders hit_colliders, TracedColliders traced, LoadingModels loading, ecs::ResMut<ActiveLoadout> loadout_param,
                 ecs::ResMut<assets::Assets<assets::Mesh>> meshes, ecs::ResMut<assets::Assets<assets::Material>> materials,
                 ecs::Local<ImpactAssets> impact_assets, ShotMessages messages, ecs::Commands commands) {
    const auto camera = cameras.single();
    if (!camera || state->health <= 0.0f) return;
    const float dt = static_cast<float>(time->delta);
    ActiveLoadout& loadout = *loadout_param;
    // Time left over past zero is dropped. With an interval of 0.05 s and frames of 0.02 s the
    // cooldown goes 0.03, 0.01, 0, so held fire shoots every 0.06 s.
    loadout.cooldown = std::max(loadout.cooldown - dt, 0.0f);
    loadout.shot_pulse = std::max(loadout.shot_pulse - PULSE_DECAY * dt, 0.0f);
    WeaponSlot* slot = loadout.current_slot();
    if (!slot) return;
    // Only the weapon in hand recovers; the others keep their bloom until drawn again.
    slot->spread = std::max(slot->spread - dt * slot->def.downKoof, 0.0f);
    // Autofire needs neither button nor cursor. Otherwise the cursor must be grabbed, so a click
    // on a free cursor does not shoot; a missing cursor resource counts as free.
    if (!options->autofire && !(input.action_pressed(InputAction::Fire) && cursor && window::cursor_grabbed(*cursor))) return;
    if (loadout.cooldown > 0.0f || loadout.reload_timer > 0.0f) return;
    if (loadout.view_model && loading.get(*loadout.view_model)) return;

    switch (pull_trigger(*slot)) {
    case TriggerOutcome::Empty:
        // Just pressed, not held, or the empty click would repeat every frame.
        if (input.action_just_pressed(InputAction::Fire)) play_slot_sound(commands, *slot, "empty", CUE_VOLUME);
        return;
    case TriggerOutcome::AutoReload:
        start_reload(loadout, *slot, commands);
        return;
    case TriggerOutcome::Shoot:
        play_slot_sound(commands, *slot, "shoot", SHOT_VOLUME);
        // The round is taken before the shot is built; melee weapons use none.
        if (!slot->def.isMelee) --slot->clip;
        break;
    }

    Aim aim{.camera = std::get<0>(*camera).matrix, .time = static_cast<float>(time->elapsed), .pellets = pellet_count(slot->def)};
    // Read before the bloom grows on the next line, so a shot flies with the bloom of earlier
    // shots and not its own.
    aim.spread = shot_spread(slot->def, slot->spread, aim.pellets);
    slot->spread = bloom_after_shot(slot->def, slot->spread);
    loadout.cooldown = slot->fire_interval;
    loadout.shot_pulse = 1.0f;
    loadout.clip_request = "Shoot";
    if (!slot->def.isMelee) messages.kicks.write({kick_degrees(slot->fire_interval, aim.pellets, slot->shot == ShotKind::Rocket)});
    burst_muzzle(loadout, *slot, messages, commands);
    const ImpactAssets& impact = ensure_impact_assets(*impact_assets, *meshes, *materials);

    // The fourth column of the camera matrix is its world position.
    aim.origin = glm::vec3(aim.camera[3]);
    aim.rotation = camera_rotation(aim.camera);
    aim.muzzle_offset = loadout.muzzle.value_or(DEFAULT_MUZZLE);
    aim.muzzle = aim.to_world(aim.muzzle_offset);
    // Rockets and rails end here. A freeze beam breaks out instead, so its pellets follow and do
    // the damage.
    switch (slot->shot) {
    case ShotKind::Rocket:
        // Dereferenced unchecked: a slot of kind Rocket must hold a rocket, which is for the
        // loadout's builder to ensure.
        fire_rocket(*slot, *slot->rocket, aim, loadout.muzzle, *physics, messages);
        return;
    case ShotKind::Rail:
        fire_rail(*slot, aim, *physics, hit_colliders, messages);
        return;
    case ShotKind::FreezeBeam:
        fire_freeze_beam(*slot, aim, *physics, messages);
        break;
    case ShotKind::Pellets:
        break;
    }
    PelletTargets targets{*physics, hit_colliders, library ? &*library : nullptr, std::nullopt};
    // Collected only for tracing, as it walks all the traced colliders on each shot.
    if (options->trace_shots) targets.traced_centres = hit_collider_centres(traced);
    fire_pellets(*slot, aim, targets, impact, messages, commands);
}

// A running timer takes the whole call, so pressing reload again neither restarts nor shortens it.
// The rounds move when it ends, into the slot then in hand.
void reload_weapon(ecs::Res<app::GameTime> time, controls::ActionInput input, ecs::ResMut<ActiveLoadout> loadout_param,
                   ecs::Commands commands) {
    ActiveLoadout& loadout = *loadout_param;
    WeaponSlot* slot = loadout.current_slot();
    if (loadout.reload_timer > 0.0f) {
        loadout.reload_timer -= static_cast<float>(time->delta);
        if (loadout.reload_timer > 0.0f) return;
        loadout.reload_timer = 0.0f;
        if (!slot) return;
        // Moves what the clip lacks or what the reserve has, whichever is less: 5 of 30 with 12 in
        // reserve becomes 17 and 0, with 90 it becomes 30 and 65. The 64-bit difference cannot
        // overflow on extreme sheet values.
        const std::int64_t moved = std::min<std::int64_t>(slot->reserve, std::int64_t{slot->def.ammoInClip} - slot->clip);
        slot->clip = clamped_sum(slot->clip, moved);
        slot->reserve = clamped_sum(slot->reserve, -moved);
        return;
    }
    if (!slot || !input.action_just_pressed(InputAction::Reload)) return;
    // Nothing to do for melee, a full clip or an empty reserve; starting anyway would block firing
    // for the reload time.
    if (slot->def.isMelee || slot->clip >= slot->def.ammoInClip || slot->reserve < 1) return;
    start_reload(loadout, *slot, commands);
}

// Ages the markers in one pass and removes them in a second, which is skipped in frames where none
// has run out.
void despawn_impacts(ecs::Res<app::GameTime> time, ecs::Query<Impact&> impacts, ecs::Query<ecs::Entity, const Impact&> aged,
                     ecs::Commands commands) {
    const float dt = static_cast<float>(time->delta);
    bool spent = false;
    for (auto [impact] : impacts) {
        float& left = impact->seconds_left;  // one change mark a marker
        left -= dt;
        spent |= left <= 0.0f;
    }
    if (!spent) return;
    for (auto [entity, impact] : aged)
        if (impact.seconds_left <= 0.0f) commands.despawn(entity);
}

}  // namespace weapons
