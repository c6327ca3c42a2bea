#pragma once
// Sound playback on OpenAL Soft. A sound is an entity with an AudioPlayer (the clip) and its
// PlaybackSettings; it starts once its clip has loaded (it may be spawned before), gets an
// AudioSink whose volume, speed and pause can change while it plays, and ends by its mode: once
// (the entity stays), loop, or despawn. Despawning a sound stops it. Spatial sounds are heard
// through the one SpatialListener, scaled per sound by its spatial scale.
//
// With no device (no sound card) the output is disabled after one warning: sounds then run
// silently on the clock for their clip's duration, so every mode still ends as it would.
//
//   app.add_plugin(audio::AudioPlugin{});
//   commands.spawn(audio::AudioPlayer{clip}, audio::PlaybackSettings{.mode = audio::PlaybackMode::Despawn});
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"

namespace quill::audio {

enum class PlaybackMode : std::uint8_t { Once, Loop, Despawn };

struct PlaybackSettings {
    PlaybackMode mode = PlaybackMode::Once;
    float volume = 1.0f;  // linear, clamped to 0..1 on the way to the device
    float speed = 1.0f;   // a non-finite or non-positive speed plays at 1
    bool paused = false;
    bool muted = false;
    bool spatial = false;  // heard from the entity's GlobalTransform (else Transform)
    glm::vec3 spatial_scale{1.0f};
};

struct AudioPlayer {
    assets::Handle<assets::AudioClip> clip;
};

// Added when the sound starts, from its settings; writes apply while it plays.
struct AudioSink {
    float volume = 1.0f;
    float speed = 1.0f;
    bool paused = false;
    bool muted = false;
};

// On the camera: the ears in its own space.
struct SpatialListener {
    glm::vec3 left_ear{-0.15f, 0.0f, 0.0f};
    glm::vec3 right_ear{0.15f, 0.0f, 0.0f};
};

// Where the mix goes. Loopback renders only when asked (tests measure it); Default is the
// system's device.
enum class OutputKind : std::uint8_t { Default, Loopback };

struct AudioSettings {
    OutputKind output = OutputKind::Default;
    std::uint32_t max_sources = 64;  // a sound started with every source busy is dropped
    std::uint32_t loopback_rate = 48000;
};

// NaN and negative give 0, above 1 gives 1.
float clamp_volume(float volume);

// The device, its source pool and the clips' buffers; disabled when no device opened.
class AudioOutput {
public:
    explicit AudioOutput(const AudioSettings& settings);
    AudioOutput(AudioOutput&&) noexcept;
    AudioOutput& operator=(AudioOutput&&) noexcept;
    ~AudioOutput();

    bool enabled() const;
    std::uint32_t busy_sources() const;
    // Loopback: renders interleaved stereo float frames, advancing every playing sound; empty
    // otherwise.
    std::vector<float> render(std::size_t frames);

    struct Device;
    Device* device() { return device_.get(); }

private:
    std::unique_ptr<Device> device_;
};

// Kept by the engine on a started sound: its device source (-1 when silent) and, for silent
// sounds, the real time left.
struct PlayingSound {
    std::int32_t source = -1;
    double seconds_left = 0.0;
    bool finished = false;
};

// PostUpdate, after transform propagation: free the sources of sounds that are gone, start the
// sounds whose clip is ready, follow the listener and the sinks, end the finished ones.
struct AudioSystems : ecs::SystemSet {};

void start_sounds(ecs::ResMut<AudioOutput> output, ecs::Res<assets::AssetServer> server,
                  ecs::Res<assets::Assets<assets::AudioClip>> clips,
                  ecs::Query<ecs::Entity, const AudioPlayer&, const PlaybackSettings&, ecs::Without<AudioSink>> sounds,
                  ecs::Query<const PlayingSound&> playing_sounds, ecs::Commands commands);
void update_sounds(ecs::ResMut<AudioOutput> output, ecs::Res<app::RealTime> time,
                   ecs::Query<const SpatialListener&, const ecs::GlobalTransform&> listeners,
                   ecs::Query<ecs::Entity, const AudioSink&, PlayingSound&, const PlaybackSettings&,
                              const ecs::GlobalTransform*, const ecs::Transform*>
                       sounds,
                   ecs::Commands commands);

struct AudioPlugin : app::Plugin {
    explicit AudioPlugin(AudioSettings audio_settings = {}) : settings(audio_settings) {}
    void build(app::App& app) override;
    AudioSettings settings;
};

}  // namespace quill::audio
