/*
 * Gives the asset tests a common setup. A test writes its files, builds AssetApp on their folder,
 * starts loads through server(), calls settle() so that the results land in the stores, and then
 * looks at store() or events().
 */
#pragma once
// A headless app with the asset server on a folder, stepped until the loads are stored, and
// sound files written by libsndfile itself.
#include <sndfile.h>

#include <filesystem>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"

namespace assets_test {

namespace assets = quill::assets;
namespace ecs = quill::ecs;

// Writes one second of a rising ramp.
inline void write_sound(const std::filesystem::path& path, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16, int channels = 1) {
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failed assertion leaves just this helper, so the calling test runs on without the file.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples(static_cast<std::size_t>(8000 * channels));
    // The ramp climbs from 0 to 0.495 and restarts every 100 values; value 50 is 0.25. With two
    // channels, neighbouring values go to different channels.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 100) / 200.0f;
    // The count is in frames, not samples: 8000 frames take 8000 * channels floats.
    sf_writef_float(file, samples.data(), 8000);
    sf_close(file);
}

struct AssetApp {
    quill::app::App app = quill::app::App::headless();

    explicit AssetApp(const std::filesystem::path& root) { app.add_plugin(assets::AssetsPlugin(root, 2)); }

    ecs::World& world() { return app.world(); }
    const assets::AssetServer& server() { return world().resource<assets::AssetServer>(); }
    template <class T>
    assets::Assets<T>& store() {
        return world().resource_mut<assets::Assets<T>>();
    }
    void settle(int frames = 2) {
        for (int i = 0; i < frames; ++i) {
            // Waiting comes before the update because the update is what puts finished loads into
            // the stores.
            server().wait_idle();
            app.update(1.0 / 60.0);
        }
    }
    // The events of T written since the last call.
    template <class T>
    std::vector<assets::AssetEvent<T>> events() {
        auto& messages = world().resource<ecs::Messages<assets::AssetEvent<T>>>();
        auto [older, newer] = messages.since(cursor<T>());
        // Copied out, since the two ranges point into message buffers that later updates reuse.
        std::vector<assets::AssetEvent<T>> out(older.begin(), older.end());
        out.insert(out.end(), newer.begin(), newer.end());
        // Moves past everything copied, so the next call starts with newer events.
        cursor<T>() = messages.next_id();
        return out;
    }

private:
    template <class T>
    ecs::MessageId& cursor() {
        // A type asked for the first time gets a zero cursor, so its first call returns whatever
        // is still buffered.
        return cursors_[typeid(T)];
    }
    std::unordered_map<std::type_index, ecs::MessageId> cursors_;
};

}  // namespace assets_test
