// A small sequencer: songs of sections of bars, one chord a bar, and instruments that play
// patterns over the chords. Notes are written into a circular buffer one loop long, so what
// rings past the end (pads, echoes) comes round at the start and the loop has no seam.
#include "Music.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "Synth.h"

namespace sounds {

namespace {

enum Part : unsigned {
    Kick = 1,
    Snare = 2,
    Hats = 4,
    Bass = 8,
    Pad = 16,
    Arp = 32,
    Lead = 64,
    Fill = 128,        // a drum fill in the section's last bar
    HalfKick = 256,    // kick on 1 and 3 only
    Sixteenths = 512,  // busier hats and arp
    Bell = 1024,       // a bell answers the lead
};

struct Chord {
    int root;  // MIDI note of the bass
    bool minor;
};

struct Section {
    int bars;
    std::vector<Chord> chords;  // cycled through the bars
    unsigned parts;
    uint64_t melodySeed;
    int leadOctave;  // added to the chord's root for the lead
};

struct Song {
    float bpm;
    float swing;  // of the off-beat eighths, in beats
    std::vector<Section> sections;
};

class Mix {
public:
    explicit Mix(size_t frames) : buf_(frames * 2, 0.0f), frames_(frames) {}
    size_t frames() const { return frames_; }
    // Adds the mono signal f(t) from `start` seconds for `length` seconds, at a constant-power pan.
    template <class F>
    void add(double start, double length, float pan, F f) {
        const float a = (pan + 1) * 0.25f * platform::kPi;
        const float gl = std::cos(a) * 1.41421f, gr = std::sin(a) * 1.41421f;
        const auto s0 = static_cast<size_t>(start * kMusicRate);
        const auto n = static_cast<size_t>(length * kMusicRate);
        for (size_t i = 0; i < n; ++i) {
            const float v = f(static_cast<float>(i) / kMusicRate);
            const size_t at = (s0 + i) % frames_;
            buf_[2 * at] += v * gl;
            buf_[2 * at + 1] += v * gr;
        }
    }
    std::vector<float>& samples() { return buf_; }

private:
    std::vector<float> buf_;
    size_t frames_;
};

// --- instruments: each a function of the time since the note began ---

float kick(float t) {
    const float phase = kTau * (48 * t + 95.0f / 32 * (1 - std::exp(-32 * t)));
    return std::sin(phase) * env(t, 0.002f, 0.16f) + std::sin(kTau * 1500 * t) * env(t, 0.0005f, 0.004f) * 0.3f;
}

class Instruments {
public:
    explicit Instruments(uint64_t seed) : noise_(seed) {}

    void snare(Mix& m, double at, float vel) {
        float hp = 0, last = 0;
        m.add(at, 0.35, 0.05f, [&](float t) {
            const float n = noise_.next();
            hp = 0.6f * (hp + n - last);
            last = n;
            return vel * (hp * env(t, 0.001f, 0.09f) * 0.8f + std::sin(kTau * 185 * t) * env(t, 0.001f, 0.05f) * 0.5f);
        });
    }
    void hat(Mix& m, double at, float vel, bool open, float pan) {
        float last = 0, hp = 0;
        m.add(at, open ? 0.4 : 0.08, pan, [&](float t) {
            const float n = noise_.next();
            hp = 0.3f * (hp + n - last);
            last = n;
            return vel * hp * env(t, 0.0005f, open ? 0.11f : 0.022f);
        });
    }
    void shaker(Mix& m, double at, float vel, float pan) {
        float lp = 0;
        m.add(at, 0.12, pan, [&](float t) {
            lp += (noise_.next() - lp) * 0.5f;
            return vel * (noise_.next() - lp) * env(t, 0.012f, 0.03f);
        });
    }

private:
    Noise noise_;
};

void bass(Mix& m, double at, double length, int note, float vel) {
    const float f = midiHz(static_cast<float>(note));
    const float len = static_cast<float>(length);
    m.add(at, length + 0.05, 0, [=](float t) {
        const float gate = t < len ? 1.0f : std::exp(-(t - len) / 0.012f);
        const float tone = sawTable().at(f * t) * 0.45f + std::sin(kTau * f * t) * 0.7f;
        return vel * tone * std::min(1.0f, t / 0.004f) * gate * (0.75f + 0.25f * std::exp(-t * 8));
    });
}

// A pad voice: two detuned saws, softened, with a slow swell; one voice per side.
void pad(Mix& m, double at, double length, int note, float vel, float pan, float detune) {
    const float f = midiHz(static_cast<float>(note));
    const float len = static_cast<float>(length);
    m.add(at, length + 1.2, pan, [=](float t) {
        const float swell = std::min(1.0f, t / 0.5f) * (t < len ? 1.0f : std::exp(-(t - len) / 0.45f));
        const float v = sawTable().at(f * (1 + detune) * t) * 0.35f + softTable().at(f * (1 - detune) * t) * 0.65f;
        return vel * v * swell;
    });
}

void pluck(Mix& m, double at, int note, float vel, float pan, float decay) {
    const float f = midiHz(static_cast<float>(note));
    m.add(at, decay * 5, pan, [=](float t) {
        const float bright = std::exp(-t * 14);
        return vel * (squareTable().at(f * t) * bright * 0.5f + softTable().at(f * t) * 0.7f) * env(t, 0.002f, decay);
    });
}

void lead(Mix& m, double at, double length, int note, float vel, float pan) {
    const float f = midiHz(static_cast<float>(note));
    const float len = static_cast<float>(length);
    m.add(at, length + 0.25, pan, [=](float t) {
        const float vib = 1 + 0.004f * std::sin(kTau * 5.2f * t) * std::min(1.0f, std::max(0.0f, t - 0.12f) * 4);
        const float gate = t < len ? 1.0f : std::exp(-(t - len) / 0.07f);
        const float v = softTable().at(f * vib * t) * 0.8f + squareTable().at(f * vib * t) * 0.15f;
        return vel * v * std::min(1.0f, t / 0.012f) * gate;
    });
}

void bell(Mix& m, double at, int note, float vel, float pan) {
    const float f = midiHz(static_cast<float>(note));
    m.add(at, 2.0, pan, [=](float t) {
        const float mod = 1.6f * std::exp(-t * 5) * std::sin(kTau * f * 3.5f * t);
        return vel * std::sin(kTau * f * t + mod) * env(t, 0.002f, 0.6f);
    });
}

std::vector<int> chordNotes(const Chord& c, int octaveUp) {
    const int base = c.root + 12 * octaveUp;
    return {base, base + (c.minor ? 3 : 4), base + 7, base + 12};
}

// A melody for a section: a two-bar motif answered by a varied copy, rhythms from a small set,
// pitches from the chord with passing steps of the scale.
struct Note {
    double beat;  // from the section's start
    double beats;
    int midi;
};

std::vector<Note> melody(const Section& s, int beatsPerBar) {
    platform::Random r(s.melodySeed);
    static const std::vector<std::vector<double>> rhythms = {
        {0, 1, 1.5, 2, 3},         {0, 0.5, 1, 2, 2.5, 3.5}, {0, 1.5, 2, 3},
        {0, 0.75, 1.5, 2, 3, 3.5}, {0, 2, 2.5, 3},           {0.5, 1, 1.5, 2.5, 3},
    };
    std::vector<int> motifRhythm = {r.range(0, 6), r.range(0, 6)};
    std::vector<int> motifSteps;
    for (int i = 0; i < 12; ++i) motifSteps.push_back(r.range(0, 4));
    std::vector<Note> out;
    for (int bar = 0; bar < s.bars; ++bar) {
        const Chord& c = s.chords[static_cast<size_t>(bar) % s.chords.size()];
        const std::vector<int> tones = chordNotes(c, s.leadOctave);
        const bool answer = (bar / 2) % 2 == 1;
        const std::vector<double>& rh = rhythms[static_cast<size_t>(motifRhythm[static_cast<size_t>(bar % 2)])];
        for (size_t i = 0; i < rh.size(); ++i) {
            int step = motifSteps[(i + static_cast<size_t>(bar % 2) * 5) % motifSteps.size()];
            if (answer && i + 1 == rh.size()) step = r.range(0, 3);  // the answer ends elsewhere
            int midi = tones[static_cast<size_t>(step)];
            if (answer && i == 1) midi += r.value() < 0.5f ? 2 : -1;  // a passing note
            const double next = i + 1 < rh.size() ? rh[i + 1] : beatsPerBar;
            out.push_back({bar * beatsPerBar + rh[i], std::max(0.25, (next - rh[i]) * 0.85), midi});
        }
    }
    return out;
}

std::vector<float> render(const Song& song, uint64_t seed, float targetPeak) {
    const double beat = 60.0 / song.bpm;
    constexpr int kBeats = 4;
    int bars = 0;
    for (const Section& s : song.sections) bars += s.bars;
    Mix mix(static_cast<size_t>(std::lround(bars * kBeats * beat * kMusicRate)));
    Instruments drums(seed);
    platform::Random groove(seed + 1);

    int barAt = 0;
    for (const Section& s : song.sections) {
        const double sectionStart = barAt * kBeats * beat;
        auto time = [&](int bar, double b) {
            // Swing the off-beat eighths.
            const double frac = b - std::floor(b);
            if (std::fabs(frac - 0.5) < 1e-6) b += song.swing;
            return sectionStart + (bar * kBeats + b) * beat;
        };
        for (int bar = 0; bar < s.bars; ++bar) {
            const Chord& c = s.chords[static_cast<size_t>(bar) % s.chords.size()];
            const bool lastBar = bar == s.bars - 1;
            const bool fill = (s.parts & Fill) && lastBar;
            // Drums.
            for (int b = 0; b < kBeats; ++b) {
                if ((s.parts & Kick) && !(fill && b == 3) && (!(s.parts & HalfKick) || b % 2 == 0))
                    mix.add(time(bar, b), 0.6, 0, [](float t) { return kick(t) * 0.8f; });
                if ((s.parts & Snare) && b % 2 == 1) drums.snare(mix, time(bar, b), 0.55f);
                if (s.parts & Hats) {
                    drums.hat(mix, time(bar, b + 0.5), 0.28f, bar % 4 == 3 && b == 3, 0.35f);
                    if (s.parts & Sixteenths)
                        for (double q : {0.25, 0.75}) drums.hat(mix, time(bar, b + q), 0.13f, false, -0.3f);
                }
                if (!(s.parts & Hats) && (s.parts & (Kick | HalfKick)))
                    drums.shaker(mix, time(bar, b + 0.5), 0.2f, 0.3f);
            }
            if (fill)
                for (double q : {3.0, 3.25, 3.5, 3.75})
                    drums.snare(mix, time(bar, q), 0.3f + 0.12f * static_cast<float>(q - 3) * 4);
            // Bass: eighths with an octave jump now and then, or long notes when sparse.
            if (s.parts & Bass) {
                if (s.parts & Kick) {
                    for (int e = 0; e < 8; ++e) {
                        const int note = c.root - 12 + ((e % 4 == 3 && groove.value() < 0.5f) ? 12 : 0);
                        bass(mix, time(bar, e * 0.5), beat * 0.42, note, 0.5f);
                    }
                } else {
                    bass(mix, time(bar, 0), beat * 3.6, c.root - 12, 0.5f);
                }
            }
            // Pad: the chord held through the bar, one voice per side.
            if (s.parts & Pad) {
                const std::vector<int> notes = chordNotes(c, 1);
                for (size_t i = 0; i < 3; ++i) {
                    pad(mix, time(bar, 0), kBeats * beat, notes[i], 0.09f, -0.6f, 0.004f);
                    pad(mix, time(bar, 0), kBeats * beat, notes[i], 0.09f, 0.6f, -0.005f);
                }
            }
            // Arpeggio: up the chord, ping-ponging across the stereo field.
            if (s.parts & Arp) {
                const std::vector<int> notes = chordNotes(c, 2);
                const int steps = (s.parts & Sixteenths) ? 16 : 8;
                for (int k = 0; k < steps; ++k) {
                    const double b = k * (static_cast<double>(kBeats) / steps);
                    const int idx = (k % 6 < 4) ? k % 4 : 4 - k % 6 + 2;
                    pluck(mix, time(bar, b), notes[static_cast<size_t>(std::clamp(idx, 0, 3))], 0.16f,
                          k % 2 ? 0.55f : -0.55f, 0.12f);
                }
            }
        }
        // Lead, with an echo three eighths later on the other side; a bell answers where asked.
        if (s.parts & Lead) {
            for (const Note& n : melody(s, kBeats)) {
                const double at = sectionStart + n.beat * beat;
                lead(mix, at, n.beats * beat, n.midi, 0.28f, -0.2f);
                lead(mix, at + 1.5 * beat, n.beats * beat, n.midi, 0.09f, 0.6f);
            }
        }
        if (s.parts & Bell) {
            for (int bar = 1; bar < s.bars; bar += 2) {
                const Chord& c = s.chords[static_cast<size_t>(bar) % s.chords.size()];
                bell(mix, time(bar, 2), chordNotes(c, 3)[static_cast<size_t>(bar / 2 % 3)], 0.14f, 0.45f);
            }
        }
        barAt += s.bars;
    }
    // A gentle soft-knee so the busiest moments do not poke out, then the level.
    std::vector<float>& out = mix.samples();
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    const float g = peak > 0 ? targetPeak / peak : 1.0f;
    for (float& v : out) v *= g;
    return out;
}

}  // namespace

std::vector<float> runMusic() {
    const Chord Am{57, true}, F{53, false}, C{48, false}, G{55, false}, Em{52, true}, Dm{50, true}, E{52, false};
    Song song{128, 0.04f, {}};
    song.sections = {
        {4, {Am, F, C, G}, Pad | Arp | Hats | HalfKick | Kick, 0, 0},
        {8, {Am, F, C, G}, Kick | Snare | Hats | Bass | Arp | Lead | Fill, 101, 1},
        {8, {F, G, Em, Am, F, G, C, E}, Kick | Snare | Hats | Sixteenths | Bass | Pad | Lead | Fill, 202, 1},
        {4, {Dm, Am, Dm, E}, Pad | Bass | Lead | Bell, 303, 1},
        {8, {Am, F, C, G, Am, F, G, G}, Kick | Snare | Hats | Sixteenths | Bass | Arp | Pad | Lead | Fill, 404, 2},
        {4, {F, G, Am, Am}, Kick | Hats | Bass | Arp | Fill, 0, 0},
    };
    return render(song, 2027, 0.8f);
}

std::vector<float> menuMusic() {
    const Chord C{48, false}, Am{57, true}, F{53, false}, G{55, false}, Em{52, true}, Dm{50, true};
    Song song{100, 0.06f, {}};
    song.sections = {
        {4, {C, Am, F, G}, Pad | Arp, 0, 0},
        {8, {C, Am, F, G}, Kick | HalfKick | Bass | Pad | Arp | Lead, 11, 1},
        {8, {F, G, Em, Am, Dm, G, C, C}, Kick | HalfKick | Bass | Pad | Lead | Bell, 22, 1},
        {8, {Am, F, C, G, Am, F, G, G}, Kick | Snare | Hats | Bass | Arp | Pad | Lead, 33, 2},
    };
    return render(song, 1999, 0.8f);
}

}  // namespace sounds
