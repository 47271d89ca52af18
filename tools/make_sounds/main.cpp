// Synthesises the game's sound effects and music loops deterministically, as 16-bit mono WAV:
//
//   make_sounds [OUTPUT_DIR]     (default assets/sounds)
//
// Loops (footsteps, siren, music) start and end on a zero crossing of a whole number of
// periods and have no fade at the seam, so they repeat without a click.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace {

constexpr int kRate = 22050;
constexpr float kTau = 2 * platform::kPi;

using Samples = std::vector<float>;

bool writeWav(const std::filesystem::path& file, const Samples& s) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float v : s) {
        float c = platform::clamp(v, -1.0f, 1.0f);
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32000.0f))));
    }
    return static_cast<bool>(out);
}

Samples make(float seconds, const std::function<float(float t, int i)>& f) {
    Samples s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = f(static_cast<float>(i) / kRate, static_cast<int>(i));
    return s;
}

float env(float t, float attack, float decay) { return t < attack ? t / attack : std::exp(-(t - attack) / decay); }

// A whole number of cycles of f in `seconds`, so a loop joins up.
float loopFreq(float f, float seconds) { return std::round(f * seconds) / seconds; }

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = argc > 1 ? argv[1] : "assets/sounds";
    std::filesystem::create_directories(out);
    platform::Random noise(7);
    int written = 0;
    auto save = [&](const char* name, const Samples& s) {
        if (writeWav(out / name, s)) ++written;
    };

    // Footsteps: two soft thumps per 0.5 s (a loop; the run clip's stride).
    save("footsteps.wav", make(0.5f, [&](float t, int) {
             float local = std::fmod(t, 0.25f);
             float thump = std::sin(kTau * 90 * local) * env(local, 0.004f, 0.035f);
             float grit = (noise.value() * 2 - 1) * env(local, 0.002f, 0.015f) * 0.25f;
             return (thump * 0.6f + grit) * (local < 0.2f ? 1.0f : 0.0f);
         }));
    save("land.wav", make(0.35f, [&](float t, int) {
             return (std::sin(kTau * (70 + 40 * std::exp(-t * 20)) * t) * 0.8f + (noise.value() * 2 - 1) * 0.2f) *
                    env(t, 0.003f, 0.08f);
         }));
    // Diamond: a bright two-note chime.
    save("diamond.wav", make(0.4f, [&](float t, int) {
             float f = t < 0.08f ? 1318.5f : 1975.5f;
             float tt = t < 0.08f ? t : t - 0.08f;
             return (std::sin(kTau * f * t) + 0.3f * std::sin(kTau * 2 * f * t)) * 0.45f * env(tt, 0.003f, 0.09f);
         }));
    // Power-up: a rising arpeggio.
    save("powerup.wav", make(0.6f, [&](float t, int) {
             const float notes[] = {523.3f, 659.3f, 784.0f, 1046.5f};
             int k = std::min(3, static_cast<int>(t / 0.12f));
             float tt = t - k * 0.12f;
             float ph = kTau * notes[k] * t;
             return (std::sin(ph) > 0 ? 0.3f : -0.3f) * env(tt, 0.005f, 0.12f) +
                    0.2f * std::sin(ph) * env(t, 0.01f, 0.3f);
         }));
    save("tap.wav",
         make(0.08f, [&](float t, int) { return std::sin(kTau * 880 * t) * 0.5f * env(t, 0.001f, 0.015f); }));
    // Tyre squeal: a wavering high tone with hiss.
    save("squeal.wav", make(0.9f, [&](float t, int) {
             float f = 1800 + 250 * std::sin(kTau * 9 * t);
             return (std::sin(kTau * f * t) * 0.35f + (noise.value() * 2 - 1) * 0.15f) * env(t, 0.02f, 0.35f);
         }));
    // Siren loop: two tones, 1 s each way.
    {
        const float len = 2.0f;
        float phase = 0;
        save("siren.wav", make(len, [&](float t, int) {
                 float f = 650 + 250 * (0.5f - 0.5f * std::cos(kTau * t / len));
                 phase += kTau * f / kRate;
                 return std::sin(phase) * 0.4f + std::sin(phase * 2) * 0.1f;
             }));
    }
    // Music: 8 bars at 128 bpm, bass, chords and a beat; every voice on whole cycles per loop.
    auto music = [&](const char* name, const float* roots, float bright) {
        const float beat = 60.0f / 128, bar = beat * 4, len = bar * 8;
        save(name, make(len, [&](float t, int) {
                 int b = static_cast<int>(t / bar) % 8;
                 float inBar = t - b * bar, inBeat = std::fmod(t, beat);
                 float root = loopFreq(roots[b % 4], len);
                 float bass = std::sin(kTau * root * t) * 0.28f * (0.6f + 0.4f * env(inBeat, 0.005f, 0.2f));
                 float chord = 0;
                 for (float ratio : {2.0f, 2.52f, 3.0f}) chord += std::sin(kTau * loopFreq(root * ratio, len) * t);
                 chord *= 0.06f * bright * (0.5f + 0.5f * env(std::fmod(inBar, beat * 2), 0.01f, 0.5f));
                 float kick =
                     std::sin(kTau * (55 + 80 * std::exp(-inBeat * 30)) * inBeat) * env(inBeat, 0.002f, 0.09f) * 0.35f;
                 float off = std::fmod(t + beat * 0.5f, beat);
                 float hat = (noise.value() * 2 - 1) * env(off, 0.001f, 0.02f) * 0.08f * bright;
                 return bass + chord + kick + hat;
             }));
    };
    const float gameRoots[] = {110.0f, 87.31f, 130.81f, 98.0f};
    const float menuRoots[] = {130.81f, 110.0f, 87.31f, 98.0f};
    music("music_game.wav", gameRoots, 1.0f);
    music("music_menu.wav", menuRoots, 0.6f);
    std::printf("make_sounds: %d files under %s\n", written, out.string().c_str());
    return written == 9 ? 0 : 1;
}
