#pragma once
// Decoded sound clips: interleaved PCM, 16-bit for integer sources and float for float sources.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/result.hpp"

namespace quill::assets {

enum class SampleFormat : std::uint8_t { I16, F32 };

struct AudioClip {
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
    SampleFormat format = SampleFormat::I16;
    std::vector<std::int16_t> samples_i16;  // when I16
    std::vector<float> samples_f32;  // when F32

    std::size_t frames() const;
    double duration_seconds() const;
};

// WAV, OGG Vorbis, FLAC: whatever libsndfile reads.
core::Result<AudioClip> decode_audio(std::span<const std::uint8_t> bytes);

}  // namespace quill::assets
