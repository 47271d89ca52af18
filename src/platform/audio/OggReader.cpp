// Ogg Vorbis decoding for AudioClip through libvorbisfile; the only file that sees its headers.
#include <vorbis/vorbisfile.h>

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// A clip longer than this is a sign of a broken header, not of music we ship.
constexpr ogg_int64_t kMaxFrames = 48000LL * 60 * 30;

std::shared_ptr<AudioClip> fail(const std::string& label, const std::string& what) {
    Log::error("AudioClip: [" + label + "] " + what);
    return nullptr;
}

const char* vorbisError(int code) {
    switch (code) {
        case OV_EREAD: return "read error";
        case OV_ENOTVORBIS: return "not Vorbis data";
        case OV_EVERSION: return "unsupported Vorbis version";
        case OV_EBADHEADER: return "bad Vorbis header";
        case OV_EFAULT: return "decoder fault";
        case OV_EBADLINK: return "corrupt stream link";
        default: return "decode error";
    }
}

}  // namespace

// Decodes the whole stream up front into one interleaved vector and names the clip after the
// file's stem. Each failure goes through fail(), which logs and returns null, so a partly decoded
// clip never gets out.
std::shared_ptr<AudioClip> AudioClip::loadOgg(const std::filesystem::path& file) {
    const std::string label = file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return fail(label, "cannot open file");

    OggVorbis_File vf;
    int rc = ov_fopen(label.c_str(), &vf);
    if (rc != 0) return fail(label, std::string("cannot open Ogg Vorbis stream: ") + vorbisError(rc));

    // Declared only once the open has succeeded; from here on every return path clears the
    // decoder, which also closes the file.
    struct Closer {
        OggVorbis_File* f;
        ~Closer() { ov_clear(f); }
    } closer{&vf};

    vorbis_info* info = ov_info(&vf, -1);
    if (!info) return fail(label, "no stream information");
    const int channels = info->channels;
    const long rate = info->rate;
    if (channels != 1 && channels != 2)
        return fail(label, "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)");
    if (rate <= 0 || rate > 768000) return fail(label, "bad sample rate " + std::to_string(rate));

    std::vector<float> samples;
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    // The total only saves reallocations. It can be negative when the length is unknown, and a
    // huge one must not reserve memory; the loop below does its own counting.
    if (total > 0 && total < kMaxFrames) samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(channels));

    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // Returns frames per channel, 0 at the end or a negative code. OV_HOLE is negative too, so
        // it has to be tested before the general failure check.
        long frames = ov_read_float(&vf, &pcm, 4096, &section);
        if (frames == 0) break;
        if (frames == OV_HOLE) continue;  // a gap in the data: skip it, as players do
        if (frames < 0) return fail(label, std::string("decoding failed: ") + vorbisError(static_cast<int>(frames)));
        // Chained streams may change layout; we keep the first link's.
        vorbis_info* now = ov_info(&vf, section);
        if (!now || now->channels != channels) return fail(label, "channel count changes inside the stream");
        // Checked before appending, so the vector never passes the limit. The limit counts frames,
        // not time: 86,400,000 frames are 30 minutes at 48 kHz but 15 at 96 kHz.
        if (samples.size() / static_cast<size_t>(channels) + static_cast<size_t>(frames) >
            static_cast<size_t>(kMaxFrames))
            return fail(label, "stream too long");
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) {
                // The decoder hands out one array per channel; the inner loop over channels
                // interleaves them, left then right for each stereo frame.
                float v = pcm[c][i];
                samples.push_back(std::isfinite(v) ? v : 0.0f);
            }
    }
    if (samples.empty()) return fail(label, "no audio data");
    return std::make_shared<AudioClip>(file.stem().string(), static_cast<int>(rate), channels, std::move(samples));
}

}  // namespace platform
