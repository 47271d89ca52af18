// RIFF/WAVE decoding for AudioClip: PCM 16-bit and IEEE float 32-bit, plain or extensible
// format chunks. Every size read from the file is checked against what is really there.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Built byte by byte, so neither the host's byte order nor the alignment of `p` matters.
uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const unsigned char* p) {
    // Widened before shifting, since a top byte of 0x80 or more shifted by 24 would not fit an
    // int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

std::shared_ptr<AudioClip> fail(const std::string& label, const std::string& what) {
    Log::error("AudioClip: [" + label + "] " + what);
    return nullptr;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::decodeWav(const std::vector<unsigned char>& bytes, const std::string& label,
                                                const std::string& name, AudioKeep keep) {
    const size_t size = bytes.size();
    const unsigned char* b = bytes.data();
    // The length test comes first, so the compares stay inside the bytes. The RIFF size in bytes 4
    // to 7 is not used.
    if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return fail(label, "not a RIFF/WAVE file");

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;

    size_t pos = 12;
    // Each turn needs a whole 8-byte chunk header, which also keeps `available` from wrapping.
    // Chunks of other kinds are stepped over.
    while (pos + 8 <= size) {
        const unsigned char* chunk = b + pos;
        size_t chunkSize = u32(chunk + 4);
        size_t body = pos + 8;
        size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || chunkSize > available) return fail(label, "truncated format chunk");
            const unsigned char* f = b + body;
            format = u16(f);
            channels = u16(f + 2);
            rate = u32(f + 4);
            blockAlign = u16(f + 12);
            bits = u16(f + 14);
            if (format == kFormatExtensible) {
                // The sub-format sits at offset 24, which the 16 bytes checked above do not reach.
                if (chunkSize < 40) return fail(label, "truncated extensible format chunk");
                format = u16(f + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = b + body;
            // Streaming writers leave the size open (0 or 0xFFFFFFFF); take what the file holds.
            if (chunkSize > available) {
                if (chunkSize != 0xFFFFFFFFu)
                    Log::warning("AudioClip: [" + label + "] data chunk shorter than declared; reading " +
                                 std::to_string(available) + " bytes");
                chunkSize = available;
            }
            dataSize = chunkSize;
            // The format chunk may come after the data. Then the place of the data is kept and the
            // walk goes on to look for it.
            if (haveFormat) break;
        }
        // A chunk cut off by the end of the file ends the walk, but what was found before it is
        // still used.
        if (chunkSize > available) break;
        // A 5-byte chunk whose body starts at 44 puts the next header at 50.
        pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
    }

    if (!haveFormat) return fail(label, "no format chunk");
    if (!data) return fail(label, "no data chunk");
    if (channels != 1 && channels != 2)
        return fail(label, "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)");
    if (rate == 0 || rate > 768000) return fail(label, "bad sample rate " + std::to_string(rate));
    // The format tag and the width must both match, so 24-bit PCM is turned away below.
    const bool pcm16 = format == kFormatPcm && bits == 16;
    const bool float32 = format == kFormatFloat && bits == 32;
    if (!pcm16 && !float32)
        return fail(label, "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) +
                               " bits (PCM 16-bit or float 32-bit only)");
    const size_t bytesPerSample = bits / 8u;
    // 16-bit stereo must declare 2 * 2 = 4 bytes a frame. The loops below step from sample to
    // sample with no gaps, so padded layouts cannot be read.
    if (blockAlign != channels * bytesPerSample) return fail(label, "inconsistent block alignment");

    // Counts samples over all channels, not frames: 400 bytes of 16-bit stereo are 200 samples, or
    // 100 frames. The division drops a partial sample at the end.
    const size_t count = dataSize / bytesPerSample;
    const unsigned char* p = data;
    // 16-bit samples stay 16-bit, half the size of floats, unless Decoded is asked for. Float
    // files become float samples whatever `keep` says.
    if (pcm16 && keep != AudioKeep::Decoded) {
        std::vector<int16_t> pcm(count);
        for (size_t i = 0; i < count; ++i, p += 2) pcm[i] = static_cast<int16_t>(u16(p));
        return std::make_shared<AudioClip>(name.empty() ? label : name, static_cast<int>(rate), channels,
                                           std::move(pcm));
    }
    std::vector<float> samples(count);
    if (pcm16) {
        for (size_t i = 0; i < count; ++i, p += 2) samples[i] = fromPcm16(static_cast<int16_t>(u16(p)));
    } else {
        for (size_t i = 0; i < count; ++i, p += 4) {
            uint32_t raw = u32(p);
            float v;
            // Copies the bit pattern; a cast would convert the integer's value instead.
            std::memcpy(&v, &raw, sizeof v);
            samples[i] = std::isfinite(v) ? v : 0.0f;  // a NaN would poison the whole mix
        }
    }
    return std::make_shared<AudioClip>(name.empty() ? label : name, static_cast<int>(rate), channels,
                                       std::move(samples));
}

}  // namespace platform
