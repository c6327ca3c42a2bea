// Sound decoding through libsndfile, reading from memory.
#include <cstring>

#include <sndfile.h>

#include "engine/assets/audio_clip.hpp"

namespace quill::assets {
namespace {

// A read position over bytes owned by the caller, which must outlive the decoding. The callbacks
// keep the position between 0 and the size.
struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    sf_count_t at = 0;
};

sf_count_t file_length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

// Offsets count from the start unless whence names the current position or the end. Seeking
// exactly to the end is allowed; a target outside the bytes returns -1 and leaves the position
// unchanged.
sf_count_t file_seek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    const sf_count_t base = whence == SEEK_CUR ? file->at : whence == SEEK_END ? size : 0;
    const sf_count_t target = base + offset;
    if (target < 0 || target > size) return -1;
    file->at = target;
    return file->at;
}

// Copies at most what is left: with 10 bytes and the position at 8, a request for 4 returns 2, and
// the next returns 0.
sf_count_t file_read(void* out, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto left = static_cast<sf_count_t>(file->bytes.size()) - file->at;
    const sf_count_t n = count < left ? count : left;
    if (n <= 0) return 0;
    std::memcpy(out, file->bytes.data() + file->at, static_cast<std::size_t>(n));
    file->at += n;
    return n;
}

// Fills the write slot of the callback table; the sound is opened for reading, so it accepts no
// bytes.
sf_count_t file_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t file_tell(void* user) { return static_cast<MemoryFile*>(user)->at; }

// Float sources stay float; integer ones become 16-bit.
bool is_float_source(int format) {
    // The format also carries the container type, which the mask removes so that the sample
    // encoding can be compared alone.
    const int subtype = format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE || subtype == SF_FORMAT_VORBIS || subtype == SF_FORMAT_OPUS;
}

}  // namespace

// A frame is one sample per channel, so 8 stereo samples are 4 frames. The format selects which
// vector counts, and an empty clip without channels gives 0.
std::size_t AudioClip::frames() const {
    if (channels == 0) return 0;
    const std::size_t samples = format == SampleFormat::I16 ? samples_i16.size() : samples_f32.size();
    return samples / channels;
}

double AudioClip::duration_seconds() const {
    return sample_rate == 0 ? 0.0 : static_cast<double>(frames()) / sample_rate;
}

core::Result<AudioClip> decode_audio(std::span<const std::uint8_t> bytes) {
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io{file_length, file_seek, file_read, file_write, file_tell};
    SF_INFO info{};
    // libsndfile hands the address of file back to each callback, so file must stay in place until
    // sf_close.
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    // A failed open leaves no handle to ask, and a null handle makes libsndfile report that
    // failure.
    if (!sound) return core::fail(sf_strerror(nullptr));
    // These limits let the casts below keep their values, and hold a block to at most 4096 * 64 =
    // 262144 samples.
    if (info.channels <= 0 || info.channels > 64 || info.samplerate <= 0 || info.frames < 0) {
        sf_close(sound);
        return core::fail("unsupported sound format");
    }
    AudioClip clip;
    clip.sample_rate = static_cast<std::uint32_t>(info.samplerate);
    clip.channels = static_cast<std::uint16_t>(info.channels);
    clip.format = is_float_source(info.format) ? SampleFormat::F32 : SampleFormat::I16;
    // The frame count of compressed files is an estimate: read in blocks until the end.
    constexpr sf_count_t block = 4096;
    sf_count_t got = 0;
    // A block shorter than 4096 frames marks the end. A sound of exactly 8192 frames takes a third
    // pass that reads none.
    do {
        if (clip.format == SampleFormat::I16) {
            const std::size_t at = clip.samples_i16.size();
            // Makes room for a full block, then trims to what was read. In stereo that is 8192
            // samples, of which a final read of 100 frames keeps 200.
            clip.samples_i16.resize(at + static_cast<std::size_t>(block * info.channels));
            got = sf_readf_short(sound, clip.samples_i16.data() + at, block);
            clip.samples_i16.resize(at + static_cast<std::size_t>(got * info.channels));
        } else {
            const std::size_t at = clip.samples_f32.size();
            clip.samples_f32.resize(at + static_cast<std::size_t>(block * info.channels));
            got = sf_readf_float(sound, clip.samples_f32.data() + at, block);
            clip.samples_f32.resize(at + static_cast<std::size_t>(got * info.channels));
        }
    } while (got == block);
    sf_close(sound);
    return clip;
}

}  // namespace quill::assets
