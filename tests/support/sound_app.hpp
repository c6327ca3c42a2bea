#pragma once
// Sound tests: clips written with libsndfile, and a headless app whose audio goes to OpenAL
// Soft's loopback device, rendered frame by frame so the test hears what a speaker would.
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio.hpp"

namespace support {

// A mono 16-bit WAV of a square wave with the given peak.
inline void write_square_wav(const std::filesystem::path& path, float peak, double seconds, int rate = 48000) {
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error(sf_strerror(nullptr));
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 24) % 2 == 0 ? peak : -peak;
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

struct Peaks {
    float left = 0.0f;
    float right = 0.0f;
};

// OpenAL Soft reads its driver list once per process: with none, no device can open.
inline void hide_sound_devices() { ::setenv("ALSOFT_DRIVERS", "none", 1); }

class SoundApp {
public:
    static constexpr double FRAME = 1.0 / 60.0;
    static constexpr std::uint32_t RATE = 48000;

    SoundApp(const std::filesystem::path& root, quill::audio::OutputKind output) {
        app_.add_plugin(quill::assets::AssetsPlugin(root, 2));
        app_.add_plugin(quill::audio::AudioPlugin({.output = output, .max_sources = 4, .loopback_rate = RATE}));
    }

    quill::app::App& app() { return app_; }
    quill::ecs::World& world() { return app_.world(); }
    quill::assets::Handle<quill::assets::AudioClip> load(const char* path) {
        return world().resource<quill::assets::AssetServer>().load<quill::assets::AudioClip>(path);
    }

    // One frame, then a frame's worth of sound; the loudest sample per channel.
    Peaks frame() {
        world().resource<quill::assets::AssetServer>().wait_idle();
        app_.update(FRAME);
        const auto samples = world().resource_mut<quill::audio::AudioOutput>().render(RATE / 60);
        Peaks peaks;
        for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
            peaks.left = std::max(peaks.left, std::fabs(samples[i]));
            peaks.right = std::max(peaks.right, std::fabs(samples[i + 1]));
        }
        return peaks;
    }
    // The loudest of several frames.
    Peaks frames(int count) {
        Peaks most;
        for (int i = 0; i < count; ++i) {
            const Peaks p = frame();
            most.left = std::max(most.left, p.left);
            most.right = std::max(most.right, p.right);
        }
        return most;
    }

private:
    quill::app::App app_ = quill::app::App::headless();
};

}  // namespace support
