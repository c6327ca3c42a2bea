// Starting, following and ending sounds.
#include <cmath>

#include "engine/audio/device.hpp"

namespace quill::audio {
namespace {

// The result is also used as a divisor for silent sounds, so it must stay finite and above zero.
float sane_speed(float speed) { return std::isfinite(speed) && speed > 0.0f ? speed : 1.0f; }

// Ends a sound by its mode; a sound whose clip never plays ends the same way.
void finish(ecs::Entity entity, PlaybackMode mode, ecs::Commands& commands) {
    // In the other modes the entity stays and keeps its AudioSink, which is what stops
    // start_sounds() from starting it again.
    if (mode == PlaybackMode::Despawn) commands.despawn(entity);
}

// Sets up a source and returns the record for the entity. The buffer is fetched before a source is
// acquired, so neither failure leaves a source to give back; a finished record tells the caller to
// end the sound at once.
PlayingSound start_on_device(AudioOutput::Device& device, ecs::Entity sound, std::uint64_t clip_id,
                             const assets::AudioClip& clip, const PlaybackSettings& settings) {
    const ALuint buffer = device.buffer_for(clip_id, clip, settings.spatial);
    if (buffer == 0) return {.finished = true};
    const std::int32_t source = device.acquire(clip_id, sound);
    // Every source busy: this sound is dropped, none of the playing ones is cut.
    if (source < 0) return {.finished = true};
    const ALuint name = device.sources[static_cast<std::size_t>(source)].name;
    alSourcei(name, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(name, AL_LOOPING, settings.mode == PlaybackMode::Loop ? AL_TRUE : AL_FALSE);
    // Positions are relative because update_sounds() has already moved them into the listener's
    // space.
    alSourcei(name, AL_SOURCE_RELATIVE, AL_TRUE);
    // Direct channels send a stereo buffer straight to left and right; a spatial sound must go
    // through panning instead.
    alSourcei(name, AL_DIRECT_CHANNELS_SOFT, settings.spatial ? AL_FALSE : AL_TRUE);
    alSource3f(name, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(name, AL_GAIN, settings.muted ? 0.0f : clamp_volume(settings.volume));
    alSourcef(name, AL_PITCH, sane_speed(settings.speed));
    if (settings.paused) {
        // Pausing a source that has not played leaves it in AL_INITIAL, so update_sounds() has to
        // accept that state as well as AL_PAUSED when it resumes.
        alSourcePause(name);
    } else {
        alSourcePlay(name);
    }
    return {.source = source};
}

// The listener's pose: sound positions are handed to OpenAL in its space, the ears' midpoint at
// the origin and the right ear along +x.
struct ListenerPose {
    glm::mat4 world_to_listener{1.0f};
};

// The first listener found is used. With none, the identity matrix makes world positions count as
// heard positions.
ListenerPose listener_pose(const ecs::Query<const SpatialListener&, const ecs::GlobalTransform&>& listeners) {
    for (auto [listener, global] : listeners) {
        const glm::vec3 middle = (listener.left_ear + listener.right_ear) * 0.5f;
        glm::mat4 to_local = glm::inverse(global.matrix);
        // Column 3 holds the translation, so this shifts the result after the inverse has been
        // applied. With an unrotated camera at x = 10 and the ears centred on it, a sound at x =
        // 12 is heard at x = 2, to the right.
        to_local[3] -= glm::vec4(middle, 0.0f);
        return {to_local};
    }
    return {};
}

}  // namespace

void start_sounds(ecs::ResMut<AudioOutput> output, ecs::Res<assets::AssetServer> server,
                  ecs::Res<assets::Assets<assets::AudioClip>> clips,
                  ecs::Query<ecs::Entity, const AudioPlayer&, const PlaybackSettings&, ecs::Without<AudioSink>> sounds,
                  ecs::Query<const PlayingSound&> playing_sounds, ecs::Commands commands) {
    AudioOutput::Device* device = output->device();
    if (device) {
        device->make_current();
        // Before any start, so the sources of sounds despawned last frame serve this one's.
        device->release_orphans([&](ecs::Entity sound) { return playing_sounds.contains(sound); });
        // After the release above, because a busy source still protects the buffers of its clip.
        device->drop_buffers([&](std::uint64_t id) { return clips->contains(assets::AssetId<assets::AudioClip>{id}); });
    }
    for (auto [entity, player, settings] : sounds) {
        const assets::LoadState state = server->load_state(player.clip);
        // The entity gets no AudioSink yet, so the query finds it again on the next run.
        if (state == assets::LoadState::Loading) continue;
        // Inserted on every path below, failures included, so that each sound is started only
        // once.
        const AudioSink sink{settings.volume, settings.speed, settings.paused, settings.muted};
        const assets::AudioClip* clip = clips->get(player.clip);
        if (!clip) {
            // Failed, or no clip at all: the duration is unknown, so it ends at once.
            commands.insert(entity, sink);
            commands.insert(entity, PlayingSound{.finished = true});
            finish(entity, settings.mode, commands);
            continue;
        }
        // The silent clock: a 3 s clip at speed 2 has 1.5 s left. With a device the whole record
        // is replaced, and the source's own state tells when the sound ends.
        PlayingSound playing{.seconds_left = clip->duration_seconds() / sane_speed(settings.speed)};
        if (device) playing = start_on_device(*device, entity, player.clip.id().value, *clip, settings);
        commands.insert(entity, sink);
        commands.insert(entity, playing);
        if (playing.finished) finish(entity, settings.mode, commands);
    }
}

void update_sounds(ecs::ResMut<AudioOutput> output, ecs::Res<app::RealTime> time,
                   ecs::Query<const SpatialListener&, const ecs::GlobalTransform&> listeners,
                   ecs::Query<ecs::Entity, const AudioSink&, PlayingSound&, const PlaybackSettings&,
                              const ecs::GlobalTransform*, const ecs::Transform*>
                       sounds,
                   ecs::Commands commands) {
    // Carries each unfinished sound forward by one frame: a sound with a source copies its sink to
    // OpenAL and asks for the source's state, while a silent one counts down its time. Either way
    // an ended sound gives up its source, is marked finished and ends by its mode.
    AudioOutput::Device* device = output->device();
    if (device) device->make_current();
    const ListenerPose listener = listener_pose(listeners);
    for (auto [entity, sink, playing, settings, global, local] : sounds) {
        if (playing.read().finished) continue;
        bool ended = false;
        const std::int32_t source = playing.read().source;
        if (source >= 0 && device) {
            const ALuint name = device->sources[static_cast<std::size_t>(source)].name;
            alSourcef(name, AL_GAIN, sink.muted ? 0.0f : clamp_volume(sink.volume));
            alSourcef(name, AL_PITCH, sane_speed(sink.speed));
            if (settings.spatial) {
                const glm::vec3 world = global ? global->translation() : local ? local->translation : glm::vec3(0.0f);
                // The scale applies in the listener's space, after the move: heard at x = 2 with a
                // scale of 0.5, the sound is placed at x = 1.
                const glm::vec3 heard = glm::vec3(listener.world_to_listener * glm::vec4(world, 1.0f)) * settings.spatial_scale;
                alSource3f(name, AL_POSITION, heard.x, heard.y, heard.z);
            }
            ALint state = AL_STOPPED;
            // Read before the pause or play below, so ended reflects how the source stood on
            // entry. A looping source does not reach AL_STOPPED by itself.
            alGetSourcei(name, AL_SOURCE_STATE, &state);
            if (sink.paused && state == AL_PLAYING) alSourcePause(name);
            if (!sink.paused && (state == AL_PAUSED || state == AL_INITIAL)) alSourcePlay(name);
            ended = state == AL_STOPPED;
        } else if (settings.mode != PlaybackMode::Loop) {
            // seconds_left was worked out at the starting speed, so the step is rescaled to the
            // current one. A 10 s clip started at speed 2 has 5 s left; if the sink then drops to
            // speed 1, each second takes off 0.5, and it lasts 10 s.
            if (!sink.paused) playing->seconds_left -= time->delta / sane_speed(settings.speed) * sane_speed(sink.speed);
            ended = playing.read().seconds_left <= 0.0;
        }
        if (!ended) continue;
        if (source >= 0 && device) device->release(source);
        // The released source may go to another sound, so the index must not be kept.
        playing->source = -1;
        playing->finished = true;
        finish(entity, settings.mode, commands);
    }
}

void AudioPlugin::build(app::App& app) {
    app.insert_resource(AudioOutput(settings));
    app.add_systems(app::PostUpdate, ecs::chain(ecs::sys<start_sounds>, ecs::sys<update_sounds>)
                                         .in_set(AudioSystems{})
                                         .after(ecs::TransformPropagate{}));
}

}  // namespace quill::audio
