// Measures loudness (ITU-R BS.1770 K-weighting and gating, true peak by 4× oversampling) of WAV,
// Ogg Vorbis or raw float recordings, such as SDL's disk audio driver writes:
//
//   loudness [--raw RATE CHANNELS] [--from SECONDS] [--to SECONDS] [--gain G] [--clip] FILE...
//
// --raw reads 32-bit float interleaved samples without a header; --from/--to measure a part;
// --gain scales the samples first (a clip at the volume the game plays it); --clip measures an
// effect as the mixer plays it in the middle (mono on both sides) with 0.4 s of silence after,
// so that even a short one fills a momentary block: its momentary max is how loud it is heard.
// One line per file.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Loudness.h"
#include "platform/core/Log.h"

namespace {

struct Options {
    int rawRate = 0, rawChannels = 2;
    double from = 0, to = -1, gain = 1;
    bool clip = false;
    std::vector<std::string> files;
};

bool readRaw(const std::string& file, std::vector<float>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const auto bytes = static_cast<size_t>(in.tellg());
    in.seekg(0);
    out.resize(bytes / sizeof(float));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * sizeof(float)));
    return static_cast<bool>(in);
}

std::string level(double v, const char* unit) {
    char buf[32];
    if (std::isinf(v))
        std::snprintf(buf, sizeof buf, "-inf %s", unit);
    else
        std::snprintf(buf, sizeof buf, "%.1f %s", v, unit);
    return buf;
}

int measure(const Options& o, const std::string& file) {
    std::vector<float> samples;
    int rate = o.rawRate, channels = o.rawChannels;
    if (o.rawRate > 0) {
        if (!readRaw(file, samples)) {
            std::fprintf(stderr, "loudness: cannot read %s\n", file.c_str());
            return 1;
        }
    } else {
        std::shared_ptr<platform::AudioClip> clip = platform::AudioClip::load(file, platform::AudioKeep::Decoded);
        if (!clip) return 1;  // the reason is in the log
        samples = clip->samples();
        rate = clip->sampleRate();
        channels = clip->channels();
    }
    if (o.gain != 1)
        for (float& s : samples) s = static_cast<float>(s * o.gain);
    if (o.clip) {
        if (channels == 1) {
            std::vector<float> both(samples.size() * 2);
            for (size_t i = 0; i < samples.size(); ++i) both[2 * i] = both[2 * i + 1] = samples[i];
            samples.swap(both);
            channels = 2;
        }
        samples.resize(samples.size() + static_cast<size_t>(0.4 * rate) * 2, 0.0f);
    }
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    const size_t from = std::min(frames, static_cast<size_t>(std::max(0.0, o.from) * rate));
    const size_t to = o.to < 0 ? frames : std::min(frames, static_cast<size_t>(o.to * rate));
    platform::LoudnessMeter meter(rate, channels);
    if (to > from) meter.add(samples.data() + from * static_cast<size_t>(channels), to - from);
    const platform::LoudnessReport r = meter.report();
    std::printf(
        "%s: integrated %s, true peak %s, sample peak %s, momentary max %s, short-term max %s, "
        "range %.1f LU, %.1f s\n",
        file.c_str(), level(r.integrated, "LUFS").c_str(), level(r.truePeak, "dBTP").c_str(),
        level(r.samplePeak, "dBFS").c_str(), level(r.momentaryMax, "LUFS").c_str(),
        level(r.shortTermMax, "LUFS").c_str(), r.range, r.seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--raw" && (v = next())) {
            o.rawRate = std::atoi(v);
            const char* c = next();
            o.rawChannels = c ? std::atoi(c) : 0;
            if (o.rawRate <= 0 || o.rawChannels <= 0) {
                std::fprintf(stderr, "loudness: --raw RATE CHANNELS\n");
                return 2;
            }
        } else if (a == "--from" && (v = next())) {
            o.from = std::atof(v);
        } else if (a == "--to" && (v = next())) {
            o.to = std::atof(v);
        } else if (a == "--gain" && (v = next())) {
            o.gain = std::atof(v);
        } else if (a == "--clip") {
            o.clip = true;
        } else if (!a.empty() && a[0] != '-') {
            o.files.push_back(a);
        } else {
            std::fprintf(stderr,
                         "usage: loudness [--raw RATE CHANNELS] [--from S] [--to S] [--gain G] [--clip] FILE...\n");
            return 2;
        }
    }
    if (o.files.empty()) {
        std::fprintf(stderr, "usage: loudness [--raw RATE CHANNELS] [--from S] [--to S] [--gain G] [--clip] FILE...\n");
        return 2;
    }
    int rc = 0;
    for (const std::string& f : o.files) rc |= measure(o, f);
    return rc;
}
