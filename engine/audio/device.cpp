// The device: opened at start-up, or disabled with one warning when none opens.
#include <algorithm>
#include <cmath>

#include "engine/audio/device.hpp"
#include "engine/core/log.hpp"

namespace quill::audio {
namespace {

// Interleaved samples of any source as float frames of `out_channels` (1 or 2): a mono source is
// copied to both channels, more channels than wanted are averaged.
std::vector<float> mix_to(const assets::AudioClip& clip, int out_channels) {
    const std::size_t frames = clip.frames();
    const std::size_t in_channels = clip.channels;
    std::vector<float> out(frames * static_cast<std::size_t>(out_channels));
    // 16-bit samples are scaled to -1..1: -32768 becomes -1.0 and 16384 becomes 0.5.
    const auto sample = [&](std::size_t i) {
        return clip.format == assets::SampleFormat::I16 ? clip.samples_i16[i] / 32768.0f : clip.samples_f32[i];
    };
    for (std::size_t f = 0; f < frames; ++f) {
        const std::size_t base = f * in_channels;
        if (out_channels == 2 && in_channels >= 2) {
            out[2 * f] = sample(base);
            out[2 * f + 1] = sample(base + 1);
            continue;
        }
        // Reached for mono output, or for stereo output from a one-channel clip. The mean keeps
        // the sum within range: a stereo frame of 0.5 and -0.25 becomes 0.125 in mono.
        float sum = 0.0f;
        for (std::size_t c = 0; c < in_channels; ++c) sum += sample(base + c);
        const float mono = sum / static_cast<float>(in_channels);
        for (int c = 0; c < out_channels; ++c) out[f * static_cast<std::size_t>(out_channels) + static_cast<std::size_t>(c)] = mono;
    }
    return out;
}

// Uploads the whole clip as one float buffer. Returns 0, which is no valid buffer name, when
// OpenAL reports an error; the name is deleted first so a failed upload leaks nothing.
ALuint make_buffer(const assets::AudioClip& clip, int channels) {
    const std::vector<float> pcm = mix_to(clip, channels);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(float)), static_cast<ALsizei>(clip.sample_rate));
    if (alGetError() == AL_NO_ERROR) return buffer;
    alDeleteBuffers(1, &buffer);
    return 0;
}

// Builds the device step by step. An early return destroys the half-built Device, whose destructor
// copes with a missing context or handle, so no step needs its own clean-up.
std::unique_ptr<AudioOutput::Device> open_device(const AudioSettings& settings) {
    auto device = std::make_unique<AudioOutput::Device>();
    device->loopback = settings.output == OutputKind::Loopback;
    if (device->loopback) {
        device->device = alcLoopbackOpenDeviceSOFT(nullptr);
    } else {
        device->device = open_default_device_quietly();
    }
    if (!device->device) return nullptr;
    // Pairs of key and value, closed by a 0. Stereo and float must stay as they are: render()
    // sizes its buffer for two floats per frame.
    const ALCint loopback_attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                          ALC_FREQUENCY, static_cast<ALCint>(settings.loopback_rate), ALC_HRTF_SOFT, ALC_FALSE, 0};
    device->context = alcCreateContext(device->device, device->loopback ? loopback_attributes : nullptr);
    if (!device->context || !alcMakeContextCurrent(device->context)) return nullptr;
    for (std::uint32_t i = 0; i < settings.max_sources; ++i) {
        ALuint name = 0;
        alGenSources(1, &name);
        // The implementation may offer fewer sources than asked for; the pool then keeps those it
        // got.
        if (alGetError() != AL_NO_ERROR) break;
        AudioOutput::Device::Source source;
        source.name = name;
        device->sources.push_back(source);
    }
    return device;
}

}  // namespace

float clamp_volume(float volume) {
    // NaN fails the first test and lands on 0.
    if (!(volume > 0.0f)) return 0.0f;
    return std::min(volume, 1.0f);
}

// The order matters. Deleting sources and buffers needs the context current, and a buffer still
// attached to a source cannot be deleted, so the sources go first. The context is unbound before
// it is destroyed, and the device closes last, once no context uses it.
AudioOutput::Device::~Device() {
    if (context) {
        alcMakeContextCurrent(context);
        for (const Source& source : sources) {
            alSourceStop(source.name);
            alDeleteSources(1, &source.name);
        }
        for (const auto& [id, clip] : buffers) delete_buffers(clip);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
}

// OpenAL calls act on whichever context is current, so the systems and render() call this before
// touching sources or buffers.
void AudioOutput::Device::make_current() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
}

// Takes the first free slot. The result is an index into sources, not an OpenAL name. The clip id
// recorded here is what keeps drop_buffers() from deleting the buffer while the source is busy.
std::int32_t AudioOutput::Device::acquire(std::uint64_t clip, ecs::Entity owner) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].busy) continue;
        sources[i].busy = true;
        sources[i].clip = clip;
        sources[i].owner = owner;
        return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Needs an index from acquire(); -1 makes at() throw. Stopping comes first because the buffer of a
// playing source cannot be changed, and detaching the buffer lets drop_buffers() delete it later.
// The slot stays in the vector, so the other indices keep their meaning.
void AudioOutput::Device::release(std::int32_t source) {
    Source& s = sources.at(static_cast<std::size_t>(source));
    alSourceStop(s.name);
    alSourcei(s.name, AL_BUFFER, 0);
    s.busy = false;
    s.clip = 0;
    s.owner = {};
}

// Buffers are made on first use, one per clip and variant, so a clip played both ways holds two.
// The references point into the map, so the assignment fills the cache. An empty clip gives 0, and
// a failed upload leaves 0 in place, so the next sound of that clip tries again.
ALuint AudioOutput::Device::buffer_for(std::uint64_t clip_id, const assets::AudioClip& clip, bool spatial) {
    ClipBuffers& cached = buffers[clip_id];
    ALuint& buffer = spatial ? cached.spatial : cached.direct;
    if (buffer == 0 && clip.frames() > 0) buffer = make_buffer(clip, spatial ? 1 : 2);
    return buffer;
}

bool AudioOutput::Device::playing(std::uint64_t clip) const {
    return std::any_of(sources.begin(), sources.end(), [&](const Source& s) { return s.busy && s.clip == clip; });
}

void AudioOutput::Device::delete_buffers(const ClipBuffers& clip) {
    if (clip.spatial) alDeleteBuffers(1, &clip.spatial);
    if (clip.direct) alDeleteBuffers(1, &clip.direct);
}

AudioOutput::AudioOutput(const AudioSettings& settings) : device_(open_device(settings)) {
    if (!device_) log::warn("audio disabled: no sound device could be opened, the game plays silently");
}
AudioOutput::AudioOutput(AudioOutput&&) noexcept = default;
AudioOutput& AudioOutput::operator=(AudioOutput&&) noexcept = default;
AudioOutput::~AudioOutput() = default;

bool AudioOutput::enabled() const { return device_ != nullptr; }

std::uint32_t AudioOutput::busy_sources() const {
    if (!device_) return 0;
    return static_cast<std::uint32_t>(
        std::count_if(device_->sources.begin(), device_->sources.end(), [](const Device::Source& s) { return s.busy; }));
}

std::vector<float> AudioOutput::render(std::size_t frames) {
    if (!device_ || !device_->loopback) return {};
    device_->make_current();
    // Two floats per frame: 480 frames make 960 floats, which is 10 ms at a rate of 48000.
    std::vector<float> out(frames * 2);
    alcRenderSamplesSOFT(device_->device, out.data(), static_cast<ALCsizei>(frames));
    return out;
}

}  // namespace quill::audio
