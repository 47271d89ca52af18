// The effects: short mono clips (the mixer places them between the speakers).
#include "Effects.h"

#include <algorithm>

namespace sounds {

namespace {

// A sweep's phase: the integral of a frequency going exponentially from f0 to f1 over `length`.
float sweepPhase(float t, float f0, float f1, float length) {
    const float k = std::log(f1 / f0) / length;
    return kTau * f0 * (std::exp(k * t) - 1) / k;
}

// Noise through a one-pole low-pass whose corner follows `cutoff(t)` (Hz).
struct Swish {
    Noise noise;
    float y = 0;
    explicit Swish(uint64_t seed) : noise(seed) {}
    float next(float cutoff) {
        const float a = 1 - std::exp(-kTau * cutoff / kEffectRate);
        y += (noise.next() - y) * a;
        return y;
    }
};

}  // namespace

void makeEffects(const SaveFn& save) {
    Noise noise(7);

    // --- the sounds the run had from the start ---
    // Footsteps: two soft thumps per 0.5 s (a loop; the run clip's stride).
    save("footsteps.wav", make(0.5f, [&](float t) {
             float local = std::fmod(t, 0.25f);
             float thump = std::sin(kTau * 90 * local) * env(local, 0.004f, 0.035f);
             float grit = noise.next() * env(local, 0.002f, 0.015f) * 0.25f;
             return (thump * 0.6f + grit) * (local < 0.2f ? 1.0f : 0.0f);
         }));
    save("land.wav", make(0.35f, [&](float t) {
             return (std::sin(kTau * (70 + 40 * std::exp(-t * 20)) * t) * 0.8f + noise.next() * 0.2f) *
                    env(t, 0.003f, 0.08f);
         }));
    // Diamond: a bright two-note chime.
    save("diamond.wav", make(0.4f, [&](float t) {
             float f = t < 0.08f ? 1318.5f : 1975.5f;
             float tt = t < 0.08f ? t : t - 0.08f;
             return (std::sin(kTau * f * t) + 0.3f * std::sin(kTau * 2 * f * t)) * 0.45f * env(tt, 0.003f, 0.09f);
         }));
    // Power-up: a rising arpeggio.
    save("powerup.wav", make(0.6f, [&](float t) {
             const float notes[] = {523.3f, 659.3f, 784.0f, 1046.5f};
             int k = std::min(3, static_cast<int>(t / 0.12f));
             float tt = t - static_cast<float>(k) * 0.12f;
             float ph = kTau * notes[k] * t;
             return (std::sin(ph) > 0 ? 0.3f : -0.3f) * env(tt, 0.005f, 0.12f) +
                    0.2f * std::sin(ph) * env(t, 0.01f, 0.3f);
         }));
    save("tap.wav", make(0.08f, [&](float t) { return std::sin(kTau * 880 * t) * 0.5f * env(t, 0.001f, 0.015f); }));
    // Tyre squeal: a wavering high tone with hiss.
    save("squeal.wav", make(0.9f, [&](float t) {
             float f = 1800 + 250 * std::sin(kTau * 9 * t);
             return (std::sin(kTau * f * t) * 0.35f + noise.next() * 0.15f) * env(t, 0.02f, 0.35f);
         }));
    // Siren loop: two tones, 1 s each way.
    {
        const float len = 2.0f;
        float phase = 0;
        save("siren.wav", make(len, [&](float t) {
                 float f = 650 + 250 * (0.5f - 0.5f * std::cos(kTau * t / len));
                 phase += kTau * f / kEffectRate;
                 return std::sin(phase) * 0.4f + std::sin(phase * 2) * 0.1f;
             }));
    }

    // --- the runner ---
    // Jump: a quick upward whoosh with a springy rising tone.
    {
        Swish air(11);
        Samples s = make(0.32f, [&](float t) {
            const float tone = std::sin(sweepPhase(t, 260, 720, 0.18f)) * env(t, 0.004f, 0.07f);
            const float whoosh = air.next(600 + 5000 * t) * env(t, 0.03f, 0.08f);
            return tone * 0.55f + whoosh * 0.9f;
        });
        normalize(s, 0.8f);
        save("jump.wav", s);
    }
    // Slide: a scrape of filtered noise that falls away, with a little grit.
    {
        Swish scrape(12);
        Samples s = make(0.5f, [&](float t) {
            const float body = scrape.next(2400 - 3000 * t) * env(t, 0.02f, 0.22f);
            const float grit = noise.next() * (noise.next() > 0.7f ? 1.0f : 0.0f) * env(t, 0.01f, 0.12f);
            return body * 1.4f + grit * 0.12f;
        });
        normalize(s, 0.6f);
        save("slide.wav", s);
    }
    // Stumble: a dull knock and a short falling "oof" of a tone.
    {
        Swish thud(13);
        Samples s = make(0.45f, [&](float t) {
            const float knock = std::sin(kTau * (85 + 60 * std::exp(-t * 30)) * t) * env(t, 0.002f, 0.06f);
            const float scuff = thud.next(1800) * env(t, 0.001f, 0.04f);
            const float oof = softTable().at(sweepPhase(t, 330, 180, 0.3f) / kTau) * env(t - 0.03f, 0.02f, 0.09f);
            return knock * 0.8f + scuff * 1.2f + oof * 0.35f;
        });
        normalize(s, 0.9f);
        save("stumble.wav", s);
    }
    // Crash: a heavy hit, a low boom and a metal clang that rings out.
    {
        Swish debris(14);
        Samples s = make(1.2f, [&](float t) {
            const float boom = std::sin(kTau * (45 + 70 * std::exp(-t * 18)) * t) * env(t, 0.002f, 0.22f);
            const float hit = debris.next(5000 - 3500 * std::min(t, 1.0f)) * env(t, 0.001f, 0.12f);
            float clang = 0;
            const float partials[] = {317, 581, 894, 1263, 1742};
            for (int i = 0; i < 5; ++i)
                clang += std::sin(kTau * partials[i] * t) * env(t, 0.001f, 0.35f / (1 + 0.4f * static_cast<float>(i)));
            return boom * 0.9f + hit * 1.3f + clang * 0.12f;
        });
        normalize(s, 0.8f);
        save("crash.wav", s);
    }
    // Fall: a long whistle downward, then a soft thump far below.
    {
        Samples s = make(1.3f, [&](float t) {
            const float whistle = std::sin(sweepPhase(std::min(t, 1.0f), 1100, 160, 1.0f)) * env(t, 0.03f, 0.6f) *
                                  (t < 1.0f ? 1.0f : 0.0f);
            const float far = std::sin(kTau * 60 * (t - 1.0f)) * env(t - 1.0f, 0.004f, 0.08f);
            return whistle * 0.45f + far * 0.5f;
        });
        normalize(s, 0.65f);
        save("fall.wav", s);
    }
    // Revive: a shimmering rise (a chord swept up, with a soft chorus), then a bright ring.
    {
        Samples s = make(1.1f, [&](float t) {
            float v = 0;
            const float notes[] = {60, 64, 67, 72, 76};
            for (int i = 0; i < 5; ++i) {
                const float start = 0.09f * static_cast<float>(i);
                const float f = midiHz(notes[i] + 12);
                const float tt = t - start;
                v += (std::sin(kTau * f * tt) + 0.5f * std::sin(kTau * f * 1.004f * tt)) * env(tt, 0.01f, 0.45f);
            }
            return v * 0.2f;
        });
        normalize(s, 0.7f);
        save("revive.wav", s);
    }

    // --- the countdown ---
    save("countdown.wav", make(0.2f, [&](float t) {
             return squareTable().at(880.0f * t) * 0.6f * env(t, 0.003f, 0.06f) * (t < 0.16f ? 1.0f : 0.0f);
         }));
    save("go.wav", make(0.55f, [&](float t) {
             const float a = squareTable().at(1760.0f * t) * 0.4f, b = std::sin(kTau * 1318.5f * t) * 0.3f;
             return (a + b) * env(t, 0.004f, 0.18f);
         }));

    // --- the front end ---
    // New record: a short fanfare, up the major chord and a held top note.
    {
        Samples s = make(1.4f, [&](float t) {
            const float notes[] = {67, 72, 76, 79};
            float v = 0;
            for (int i = 0; i < 4; ++i) {
                const float start = 0.11f * static_cast<float>(i);
                const float tt = t - start;
                const float decay = i == 3 ? 0.55f : 0.16f;
                v += squareTable().at(midiHz(notes[i]) * tt) * env(tt, 0.006f, decay) * (tt >= 0 ? 1.0f : 0.0f);
            }
            const float shimmer = std::sin(kTau * midiHz(91) * t) * env(t - 0.33f, 0.02f, 0.4f) * 0.3f;
            return v * 0.3f + shimmer;
        });
        normalize(s, 0.7f);
        save("record.wav", s);
    }
    // Purchase: a cash-register ring, two bright notes over a coin's jingle.
    {
        Swish jingle(15);
        Samples s = make(0.7f, [&](float t) {
            const float n1 = std::sin(kTau * 1568 * t) * env(t, 0.002f, 0.08f);
            const float n2 = std::sin(kTau * 2093 * (t - 0.09f)) * env(t - 0.09f, 0.002f, 0.25f);
            const float coins =
                (noise.next() - jingle.next(3000)) * env(t, 0.005f, 0.12f) * (0.5f + 0.5f * std::sin(kTau * 31 * t));
            return n1 * 0.5f + n2 * 0.6f + coins * 0.25f;
        });
        normalize(s, 0.65f);
        save("purchase.wav", s);
    }
    // Dialogs: a soft blip up when one opens, down when it closes.
    save("dialog_open.wav", make(0.14f, [&](float t) {
             const float f = t < 0.05f ? 660.0f : 990.0f;
             return softTable().at(f * t) * 0.7f * env(t < 0.05f ? t : t - 0.05f, 0.004f, 0.035f);
         }));
    save("dialog_close.wav", make(0.14f, [&](float t) {
             const float f = t < 0.05f ? 990.0f : 660.0f;
             return softTable().at(f * t) * 0.65f * env(t < 0.05f ? t : t - 0.05f, 0.004f, 0.035f);
         }));

    // --- the later power-ups ---
    // Shield up: a swelling hum that rises as the bubble closes around the runner.
    {
        Samples s = make(0.55f, [&](float t) {
            const float ph = sweepPhase(t, 220, 660, 0.55f);
            const float body = std::sin(ph) + 0.35f * std::sin(2 * ph) + 0.2f * std::sin(3.01f * ph);
            return body * 0.35f * std::min(1.0f, t / 0.15f) * env(t, 0.01f, 0.3f);
        });
        normalize(s, 0.6f);
        save("shield.wav", s);
    }
    // Shield break: a glassy crack, bright partials over a burst of hiss.
    {
        Swish crack(21);
        Samples s = make(0.6f, [&](float t) {
            float glass = 0;
            for (float f : {2350.0f, 3120.0f, 4480.0f, 5270.0f})
                glass += std::sin(kTau * f * t) * env(t, 0.001f, 0.12f);
            const float hiss = crack.next(6000 * std::exp(-t * 6)) * env(t, 0.001f, 0.18f);
            return glass * 0.2f + hiss * 0.9f;
        });
        normalize(s, 0.7f);
        save("shield_break.wav", s);
    }
    // Double diamonds: the diamond's chime twice over, the second an octave up.
    save("double.wav", make(0.6f, [&](float t) {
             const float notes[] = {1318.5f, 1975.5f, 2637.0f, 3951.0f};
             const int k = std::min(3, static_cast<int>(t / 0.07f));
             const float tt = t - static_cast<float>(k) * 0.07f;
             const float f = notes[k];
             return (std::sin(kTau * f * t) + 0.3f * std::sin(kTau * 2 * f * t)) * 0.4f *
                    env(tt, 0.003f, k == 3 ? 0.2f : 0.06f);
         }));
}

}  // namespace sounds
