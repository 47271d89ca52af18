// Ogg Vorbis decoding for AudioClip through libvorbisfile; the only file that sees its headers.
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/FileBytes.h"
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

// The file's bytes as the decoder's stream: content may come from inside a package.
struct Memory {
    const std::vector<unsigned char>* bytes;
    size_t at = 0;
};

size_t readMemory(void* to, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    const size_t want = size * count, left = m->bytes->size() - m->at;
    const size_t n = want < left ? want : left;
    if (n) std::memcpy(to, m->bytes->data() + m->at, n);
    m->at += n;
    return size ? n / size : 0;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    const ogg_int64_t size = static_cast<ogg_int64_t>(m->bytes->size());
    ogg_int64_t to = whence == SEEK_SET   ? offset
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at) + offset
                                          : size + offset;
    if (to < 0 || to > size) return -1;
    m->at = static_cast<size_t>(to);
    return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

}  // namespace

std::shared_ptr<AudioClip> AudioClip::loadOgg(const std::filesystem::path& file) {
    const std::string label = file.string();
    std::vector<unsigned char> bytes;
    if (!readFileBytes(file, bytes)) return fail(label, "cannot open file");

    Memory memory{&bytes};
    const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
    OggVorbis_File vf;
    int rc = ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks);
    if (rc != 0) return fail(label, std::string("cannot open Ogg Vorbis stream: ") + vorbisError(rc));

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
    if (total > 0 && total < kMaxFrames) samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(channels));

    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long frames = ov_read_float(&vf, &pcm, 4096, &section);
        if (frames == 0) break;
        if (frames == OV_HOLE) continue;  // a gap in the data: skip it, as players do
        if (frames < 0) return fail(label, std::string("decoding failed: ") + vorbisError(static_cast<int>(frames)));
        // Chained streams may change layout; we keep the first link's.
        vorbis_info* now = ov_info(&vf, section);
        if (!now || now->channels != channels) return fail(label, "channel count changes inside the stream");
        if (samples.size() / static_cast<size_t>(channels) + static_cast<size_t>(frames) >
            static_cast<size_t>(kMaxFrames))
            return fail(label, "stream too long");
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) {
                float v = pcm[c][i];
                samples.push_back(std::isfinite(v) ? v : 0.0f);
            }
    }
    if (samples.empty()) return fail(label, "no audio data");
    return std::make_shared<AudioClip>(file.stem().string(), static_cast<int>(rate), channels, std::move(samples));
}

}  // namespace platform
