// Ogg Vorbis through libvorbisfile, over bytes in memory (content may come from inside a
// package): OggDecoder, and AudioClip's Ogg loading. The only file that sees its headers.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/OggDecoder.h"
#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// A clip longer than this is a sign of a broken header, not of music we ship.
constexpr uint64_t kMaxFrames = 48000ULL * 60 * 30;

const char* vorbisError(long code) {
    switch (code) {
        case OV_EREAD: return "read error";
        case OV_ENOTVORBIS: return "not Vorbis data";
        case OV_EVERSION: return "unsupported Vorbis version";
        case OV_EBADHEADER: return "bad Vorbis header";
        case OV_EFAULT: return "decoder fault";
        case OV_EBADLINK: return "corrupt stream link";
        case OV_ENOSEEK: return "stream not seekable";
        case OV_EINVAL: return "invalid position";
        default: return "decode error";
    }
}

// The cursor that the three callbacks share over the caller's bytes, which it does not own. `at`
// stays between 0 and `size`, so the subtraction in readMemory cannot wrap.
struct Memory {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t at = 0;
};

// Works like fread: near the end it copies what is left and returns the count of whole items, not
// bytes. A return of 0 tells vorbisfile that the data is over.
size_t readMemory(void* to, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    const size_t want = size * count, left = m->size - m->at;
    const size_t n = want < left ? want : left;
    if (n) std::memcpy(to, m->data + m->at, n);
    m->at += n;
    return size ? n / size : 0;
}

// SEEK_END counts from the size, so -100 in 1000 bytes goes to 900. The end itself is a valid
// target, as vorbisfile seeks there to learn the length; a target outside the bytes leaves `at`
// alone.
int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    const ogg_int64_t size = static_cast<ogg_int64_t>(m->size);
    ogg_int64_t to = whence == SEEK_SET   ? offset
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at) + offset
                                          : size + offset;
    if (to < 0 || to > size) return -1;
    m->at = static_cast<size_t>(to);
    return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

std::shared_ptr<AudioClip> fail(const std::string& label, const std::string& what) {
    Log::error("AudioClip: [" + label + "] " + what);
    return nullptr;
}

}  // namespace

// vorbisfile keeps the address of `memory` for its callbacks, so State lives on the heap and must
// not be copied or moved while the file is open.
struct OggDecoder::State {
    Memory memory;
    OggVorbis_File file{};
    // Set only after a successful open: ov_open_callbacks cleans up after its own failure, so
    // ov_clear is for opened files alone.
    bool open = false;
    ~State() {
        if (open) ov_clear(&file);
    }
};

OggDecoder::OggDecoder() = default;
OggDecoder::~OggDecoder() = default;

void OggDecoder::close() {
    state_.reset();
    channels_ = 0;
    rate_ = 0;
    total_ = 0;
}

bool OggDecoder::open(const unsigned char* data, size_t size, std::string& error) {
    close();
    state_ = std::make_unique<State>();
    state_->memory = Memory{data, size, 0};
    // The close callback is null because the bytes stay the caller's. Giving seek and tell makes
    // the stream seekable, which ov_pcm_total and ov_pcm_seek need.
    const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
    const int rc = ov_open_callbacks(&state_->memory, &state_->file, nullptr, 0, callbacks);
    if (rc != 0) {
        state_.reset();
        error = std::string("cannot open Ogg Vorbis stream: ") + vorbisError(rc);
        return false;
    }
    state_->open = true;
    vorbis_info* info = ov_info(&state_->file, -1);
    if (!info) {
        error = "no stream information";
        return false;
    }
    channels_ = info->channels;
    rate_ = info->rate;
    if (channels_ != 1 && channels_ != 2) {
        error = "unsupported channel count " + std::to_string(channels_) + " (mono or stereo only)";
        return false;
    }
    if (rate_ <= 0 || rate_ > 768000) {
        error = "bad sample rate " + std::to_string(rate_);
        return false;
    }
    const ogg_int64_t total = ov_pcm_total(&state_->file, -1);
    // ov_pcm_total returns a negative code when it cannot tell; cast directly, that would become
    // an enormous frame count.
    total_ = total > 0 ? static_cast<uint64_t>(total) : 0;
    return true;
}

bool OggDecoder::seek(uint64_t frame, std::string& error) {
    if (!state_) {
        error = "not open";
        return false;
    }
    // ov_pcm_seek lands on the exact frame, where ov_pcm_seek_page may stop earlier. A frame past
    // the end comes back as OV_EINVAL.
    const int rc = ov_pcm_seek(&state_->file, static_cast<ogg_int64_t>(frame));
    if (rc != 0) {
        error = std::string("cannot seek to frame ") + std::to_string(frame) + ": " + vorbisError(rc);
        return false;
    }
    return true;
}

OggDecoder::Read OggDecoder::read(float* out, size_t max, size_t& got, std::string& error) {
    got = 0;
    if (!state_) {
        error = "not open";
        return Read::Failed;
    }
    float** pcm = nullptr;
    int section = 0;
    // One call gives at most 4096 frames and may give fewer, so callers loop and go by `got`.
    const int want = max < 4096 ? static_cast<int>(max) : 4096;
    const long frames = ov_read_float(&state_->file, &pcm, want, &section);
    if (frames == 0) return Read::End;
    // OV_HOLE is negative too, so it must be tested before the general error case. Decoding can go
    // on after it; the caller decides.
    if (frames == OV_HOLE) return Read::Hole;
    if (frames < 0) {
        error = std::string("decoding failed: ") + vorbisError(frames);
        return Read::Failed;
    }
    // Chained streams may change layout; we keep the first link's.
    vorbis_info* now = ov_info(&state_->file, section);
    // The copy below indexes pcm by channels_, so a link with fewer channels would be read past
    // its last channel pointer.
    if (!now || now->channels != channels_) {
        error = "channel count changes inside the stream";
        return Read::Failed;
    }
    const size_t ch = static_cast<size_t>(channels_);
    for (long i = 0; i < frames; ++i)
        for (size_t c = 0; c < ch; ++c) {
            // pcm holds one array per channel, in the decoder's own memory. In stereo, frame 3
            // goes to out[6] and out[7].
            const float v = pcm[c][i];
            out[static_cast<size_t>(i) * ch + c] = std::isfinite(v) ? v : 0.0f;
        }
    got = static_cast<size_t>(frames);
    return Read::Frames;
}

std::shared_ptr<AudioClip> AudioClip::loadOgg(const std::filesystem::path& file, AudioKeep keep) {
    const std::string label = file.string();
    std::vector<unsigned char> bytes;
    if (!readFileBytes(file, bytes)) return fail(label, "cannot open file");

    // Reads straight from `bytes`, which is declared first so that it outlives the decoder.
    OggDecoder decoder;
    std::string error;
    if (!decoder.open(bytes.data(), bytes.size(), error)) return fail(label, error);
    const int channels = decoder.channels();
    const uint64_t total = decoder.totalFrames();
    // Tested before the length sizes an allocation, and again while decoding, as a stream may run
    // longer than it says.
    if (total > kMaxFrames) return fail(label, "stream too long");
    // With Auto, an unknown length counts as 0 and so takes the decoding path, which can do
    // without it.
    const bool stream =
        keep == AudioKeep::Encoded ||
        (keep == AudioKeep::Auto && total > static_cast<uint64_t>(kStreamSeconds * decoder.sampleRate()));
    if (stream) {
        // Played from the bytes: the stream's length must be known up front.
        if (total == 0) return fail(label, "no audio data");
        return std::make_shared<AudioClip>(file.stem().string(), static_cast<int>(decoder.sampleRate()), channels,
                                           static_cast<size_t>(total), std::move(bytes));
    }

    // Decoded into the length the stream gives, so the samples are allocated once. Damaged data
    // ends what is heard, as it does for a streamed clip: silence from there to that length.
    const size_t ch = static_cast<size_t>(channels);
    std::vector<float> samples(static_cast<size_t>(total) * ch);
    size_t frames = 0;
    for (;;) {
        // read() needs room for at least one frame, as zero frames would look like End. A stream
        // of unknown length starts here with an empty buffer, and one that has just filled its
        // stated length gets room for the read that finds the end.
        if (frames * ch == samples.size()) samples.resize((frames + 4096) * ch);  // longer than it said
        size_t got = 0;
        const OggDecoder::Read r = decoder.read(samples.data() + frames * ch, samples.size() / ch - frames, got, error);
        if (r == OggDecoder::Read::End) break;
        if (r == OggDecoder::Read::Failed) return fail(label, error);
        if (r == OggDecoder::Read::Hole) {
            char at[32];
            std::snprintf(at, sizeof at, "%.2f s", static_cast<double>(frames) / decoder.sampleRate());
            Log::warning("AudioClip: [" + label + "] damaged data at " + at + "; silence from there");
            break;
        }
        frames += got;
        if (frames > kMaxFrames) return fail(label, "stream too long");
    }
    // An early End is padded just like a hole: with 48000 frames stated and 30000 decoded, the
    // last 18000 are silence.
    if (frames < total) {
        std::fill(samples.begin() + static_cast<std::ptrdiff_t>(frames * ch), samples.end(), 0.0f);
        frames = static_cast<size_t>(total);
    }
    // After the padding, 0 means that no length was stated and nothing was decoded.
    if (frames == 0) return fail(label, "no audio data");
    samples.resize(frames * ch);
    return std::make_shared<AudioClip>(file.stem().string(), static_cast<int>(decoder.sampleRate()), channels,
                                       std::move(samples));
}

}  // namespace platform
