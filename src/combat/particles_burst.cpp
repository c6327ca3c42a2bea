// Bursts restart the emitters below their target; a flash driver keeps the emitters below its
// node running for its time after each burst and then stops them and takes their particles away.
#include <algorithm>
#include <limits>
#include <utility>

#include "combat/particles.hpp"
#include "shell/engine.hpp"

namespace particles {

namespace {

// The list is in breadth-first order, so of several entities with the wanted name the one nearest
// the burst target wins. Without a wanted name, or without a match, the driver's own node is the
// target.
ecs::Entity resolve_target(ecs::Entity flash, const FlashFire& fire, const std::vector<ecs::Entity>& below,
                           const ecs::Query<const ecs::Name&>& names) {
    if (!fire.object) return flash;
    for (const ecs::Entity entity : below)
        if (const auto name = names.get(entity); name && std::get<0>(*name).value == *fire.object) return entity;
    return flash;
}

}  // namespace

// The count must not be zero. Barrel 5 with 3 drivers gives 5 % 3 = 2, the third driver.
std::size_t barrel_choice(std::uint64_t barrel, std::size_t count) { return static_cast<std::size_t>(barrel % count); }

void burst_emitters(ecs::MessageReader<Burst> bursts, ecs::Query<const ecs::Children&> children, ecs::Query<const Barrel&> barrels,
                    ecs::Query<const ecs::Name&> names, ecs::Query<FlashFire&> flashes, ecs::Query<ParticleEmitter&> emitters) {
    for (const Burst& burst : bursts.read()) {
        const std::vector<ecs::Entity> below = ecs::descendants_bfs(children, burst.target);
        std::vector<ecs::Entity> drivers;
        for (const ecs::Entity entity : below)
            if (flashes.contains(entity)) drivers.push_back(entity);
        const auto barrel = barrels.get(burst.target);
        // A target with a Barrel and several drivers fires one of them for each burst, picked by
        // the barrel's index; without a Barrel they all fire.
        if (barrel && drivers.size() >= 2) drivers = {drivers[barrel_choice(std::get<0>(*barrel).index, drivers.size())]};

        std::vector<ecs::Entity> driven;
        for (const ecs::Entity driver : drivers) {
            auto fire = std::get<0>(*flashes.get(driver));
            // The target is looked up on the driver's first burst and then kept, so later bursts
            // skip the name search.
            if (!fire->target) fire->target = resolve_target(driver, fire.read(), below, names);
            // The old value has to be taken before the time is wound up again, as it tells below
            // whether the flash was still running.
            const float old_remaining = fire->remaining;
            fire->remaining = fire->time;
            fire->started = true;
            std::vector<ecs::Entity> run = ecs::descendants_bfs(children, *fire->target);
            // The target may hold an emitter itself, so it joins its descendants.
            run.insert(run.begin(), *fire->target);
            for (const ecs::Entity entity : run) {
                const auto found = emitters.get(entity);
                if (!found) continue;
                auto emitter = std::get<0>(*found);
                // This link is how expire_emitters finds what to stop, and new particles copy it
                // from the emitter.
                emitter->flash = driver;
                // An emitter still playing in a running flash is left alone, so quick bursts
                // lengthen the flash without setting its age, carry and burst counts back to zero.
                if (old_remaining <= 0.0f || !emitter->age) restart(*emitter, emitter->settings.looping && full_model(emitter->settings));
                driven.push_back(entity);
            }
        }
        for (const ecs::Entity entity : below) {
            // Emitters that no driver reached play through once without looping; those already
            // handled must not be restarted here.
            if (std::find(driven.begin(), driven.end(), entity) != driven.end()) continue;
            if (const auto found = emitters.get(entity)) restart(*std::get<0>(*found), false);
        }
    }
}

void expire_emitters(ecs::Res<app::GameTime> time, ecs::Query<ecs::Entity, FlashFire&> flashes,
                     ecs::Query<ParticleEmitter&> emitters, ParticleEntities particles,
                     ecs::ResMut<assets::Assets<assets::Material>> materials, ecs::Commands commands) {
    const auto dt = static_cast<float>(time->delta);
    for (auto [entity, fire] : flashes) {
        // A driver at zero or below is idle, so the stopping and removal below happen once, in the
        // frame where its time runs out.
        if (fire.read().remaining <= 0.0f) continue;
        // With 0.05 s left and a first frame of 0.1 s the time falls to -0.05 and is lifted to the
        // smallest positive float; the next frame of positive length ends the flash.
        fire->remaining -= dt;
        // However long the frame, a flash that starts is drawn in it.
        if (std::exchange(fire->started, false))
            fire->remaining = std::max(fire->remaining, std::numeric_limits<float>::min());
        if (fire->remaining > 0.0f) continue;
        for (auto [emitter] : emitters)
            if (emitter.read().flash == entity) emitter->age.reset();
        for (const auto [particle_entity, particle] : particles) {
            if (particle.flash != entity) continue;
            // Each particle has a material of its own, so it is removed together with its entity
            // or it would stay in the store.
            materials->remove(particle.material.id());
            commands.despawn(particle_entity);
        }
    }
}

}  // namespace particles
