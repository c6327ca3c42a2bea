#pragma once
// The OpenAL side of AudioOutput, shared by the device set-up and the playback systems.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/assets/audio_clip.hpp"
#include "engine/audio/audio.hpp"

namespace quill::audio {

// alcOpenDevice(NULL) with the libraries' own complaints kept off standard error: without a sound
// card ALSA and OpenAL print a screen of errors for what is one warning of ours.
ALCdevice* open_default_device_quietly();

struct AudioOutput::Device {
    struct ClipBuffers {
        ALuint spatial = 0;  // mono: OpenAL places only mono sources
        ALuint direct = 0;   // stereo, played straight to the two channels
    };
    struct Source {
        ALuint name = 0;
        bool busy = false;
        std::uint64_t clip = 0;
        ecs::Entity owner;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    std::vector<Source> sources;
    std::unordered_map<std::uint64_t, ClipBuffers> buffers;

    ~Device();
    void make_current() const;
    // A free source, or -1 when all are busy.
    std::int32_t acquire(std::uint64_t clip, ecs::Entity owner);
    void release(std::int32_t source);
    // Stops the sources whose sound is gone (despawned, or its PlayingSound removed).
    template <class StillPlaying>
    void release_orphans(StillPlaying&& still_playing) {
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (sources[i].busy && !still_playing(sources[i].owner)) release(static_cast<std::int32_t>(i));
    }
    ALuint buffer_for(std::uint64_t clip_id, const assets::AudioClip& clip, bool spatial);
    // Buffers of clips that are gone from the store and that no source plays.
    template <class StillThere>
    void drop_buffers(StillThere&& still_there) {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (still_there(it->first) || playing(it->first)) {
                ++it;
                continue;
            }
            delete_buffers(it->second);
            it = buffers.erase(it);
        }
    }

private:
    bool playing(std::uint64_t clip) const;
    static void delete_buffers(const ClipBuffers& clip);
};

}  // namespace quill::audio
