/*
 * Writes small WAV and Ogg Vorbis files, loads them through AudioClip and compares the clip's
 * rate, channels, length and samples with what went in. Broken or missing files must give a null
 * clip and a logged error with the path in brackets, while a WAV that overstates its data size
 * still loads. The fuzz test skips the disk and hands damaged bytes straight to decodeWav. Where
 * messages matter, the log capture is set up before the load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/audio/OggTestUtil.h"
#include "platform/core/Log.h"

using namespace platform;
using audiotest::encodeOgg;
using audiotest::makeWav;
using audiotest::WavLayout;
using audiotest::writeFile;

TEST(AudioClip, ReadsWavSamplesInBothFormats) {
    const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f};
    struct Case {
        const char* file;
        WavLayout layout;
        // 1/16384 is two steps of a 16-bit sample (1/32768 each), which leaves room for rounding;
        // float data gets 0 and must match exactly.
        float tolerance;
    } cases[] = {
        {"pcm16_mono.wav", {1, 1, 22050, 16}, 1.0f / 16384},
        {"float_stereo.wav", {3, 2, 44100, 32}, 0.0f},
        {"pcm16_with_list.wav", {1, 2, 48000, 16, true, true, true}, 1.0f / 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto clip = AudioClip::load(writeFile(c.file, makeWav(samples, c.layout)));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->sampleRate(), static_cast<int>(c.layout.rate));
        EXPECT_EQ(clip->channels(), c.layout.channels);
        // Six samples make 6 frames in mono and 3 in stereo, so the list's length must stay
        // divisible by each case's channel count.
        EXPECT_EQ(clip->frames(), samples.size() / c.layout.channels);
        EXPECT_EQ(clip->name(), std::string(c.file).substr(0, std::string(c.file).size() - 4));
        for (size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(clip->sample(i), samples[i], c.tolerance);
        // 16-bit data stays 16-bit unless floats are asked for; both read the same.
        const bool pcm16 = c.layout.bits == 16;
        EXPECT_EQ(clip->bytes(), samples.size() * (pcm16 ? 2 : 4));
        // Compared without tolerance below, so sample(i) and the decoded array must convert 16-bit
        // values to float identically.
        auto decoded = AudioClip::load(writeFile(c.file, makeWav(samples, c.layout)), AudioKeep::Decoded);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->samples().size(), samples.size());
        for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(decoded->samples()[i], clip->sample(i));
    }
}

TEST(AudioClip, BadWavFilesGiveNullAndAnErrorNamingTheFile) {
    std::vector<unsigned char> truncatedFormat = makeWav({0.1f});
    // Twenty bytes hold the 12-byte RIFF header and the format chunk's 8-byte id and size, so the
    // chunk is announced but its body is missing.
    truncatedFormat.resize(20);
    std::vector<unsigned char> hugeData = makeWav({0.1f, 0.2f});
    // The size field at offsets 40 to 43 is little-endian: byte 43 is the highest, and clearing
    // byte 40 removes the low part of the real size.
    hugeData[40] = 0x00;  // claims 0x7F000000 bytes of data
    hugeData[43] = 0x7F;
    // WAVE stands in its proper place at offset 8, so the wrong first tag has to be what gets this
    // refused.
    std::vector<unsigned char> notRiff = {'O', 'g', 'g', 'S', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    struct Case {
        const char* file;
        std::vector<unsigned char> bytes;
        const char* what;
    } cases[] = {
        {"empty.wav", {}, "not a RIFF/WAVE file"},
        {"not_riff.wav", notRiff, "not a RIFF/WAVE file"},
        {"no_format.wav", makeWav({0.1f}, {1, 1, 48000, 16, false}), "no format chunk"},
        {"no_data.wav", makeWav({0.1f}, {1, 1, 48000, 16, true, false}), "no data chunk"},
        {"pcm8.wav", makeWav({0.1f}, {1, 1, 48000, 8}), "unsupported sample format"},
        {"float64.wav", makeWav({0.1f}, {3, 1, 48000, 64}), "unsupported sample format"},
        {"surround.wav", makeWav(std::vector<float>(6, 0.1f), {1, 6, 48000, 16}), "unsupported channel count 6"},
        {"zero_rate.wav", makeWav({0.1f}, {1, 1, 0, 16}), "bad sample rate"},
        {"truncated_format.wav", truncatedFormat, "truncated format chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new capture per case keeps an earlier case's message from satisfying this check.
        CaptureLogSink log;
        auto path = writeFile(c.file, c.bytes);
        EXPECT_FALSE(AudioClip::load(path));
        EXPECT_TRUE(log.contains("[" + path.string() + "] " + c.what))
            << (log.entries.empty() ? "" : log.entries[0].text);
    }
    // A data chunk longer than the file is read as far as it goes, with a warning.
    CaptureLogSink log;
    auto clip = AudioClip::load(writeFile("huge_data.wav", hugeData));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 2u);
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

TEST(AudioClip, FuzzedWavHeadersNeverCrash) {
    std::vector<unsigned char> good = makeWav(std::vector<float>(64, 0.3f), {1, 2, 48000, 16, true, true, true});
    // A fixed seed repeats the same damage on every run with the same C library.
    std::srand(7);
    CaptureLogSink log;
    for (int round = 0; round < 500; ++round) {
        std::vector<unsigned char> bytes = good;
        for (int k = 0; k < 4; ++k)
            bytes[static_cast<size_t>(std::rand()) % 60] = static_cast<unsigned char>(std::rand());
        // Every third round also cuts the file to between 0 and size - 1 bytes, so chunks can end
        // anywhere.
        if (round % 3 == 0) bytes.resize(static_cast<size_t>(std::rand()) % bytes.size());
        auto clip = AudioClip::decodeWav(bytes, "fuzz");
        if (clip) {
            // A sample takes at least two bytes, so a clip claiming more than half the input's
            // size in samples would have read past its end. Null is an equally good result.
            EXPECT_LE(clip->frames() * static_cast<size_t>(clip->channels()), bytes.size() / 2);
        }
    }
}

TEST(AudioClip, ReadsOggVorbis) {
    struct Case {
        int channels;
        int rate;
    } cases[] = {{1, 44100}, {2, 22050}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        auto bytes = encodeOgg(c.channels, c.rate, 0.5f, 0.5f);
        ASSERT_FALSE(bytes.empty());
        auto clip = AudioClip::load(writeFile("tone" + std::to_string(c.channels) + ".ogg", bytes));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), "tone" + std::to_string(c.channels));
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->sampleRate(), c.rate);
        EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
        float peak = 0;
        // An empty samples() would leave the peak at 0 and fail, so Ogg clips must offer floats
        // without asking for AudioKeep::Decoded.
        for (float s : clip->samples()) peak = std::max(peak, std::fabs(s));
        EXPECT_NEAR(peak, 0.5f, 0.05f);  // lossy, but the level survives
    }
}

TEST(AudioClip, BadOggFilesGiveNullAndAnErrorNamingTheFile) {
    auto good = encodeOgg(1, 44100, 0.2f, 0.5f);
    // 58 bytes is exactly the first Ogg page: 27 of header, 1 segment length and the 30-byte
    // Vorbis identification packet. The comment and setup headers that decoding needs are gone.
    std::vector<unsigned char> headerOnly(good.begin(), good.begin() + 58);
    std::vector<unsigned char> garbage(4000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<unsigned char>(i * 37 + 11);
    struct Case {
        const char* file;
        std::vector<unsigned char> bytes;
    } cases[] = {{"garbage.ogg", garbage}, {"empty.ogg", {}}, {"cut.ogg", headerOnly}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CaptureLogSink log;
        auto path = writeFile(c.file, c.bytes);
        EXPECT_FALSE(AudioClip::load(path));
        EXPECT_TRUE(log.contains("[" + path.string() + "]"));
    }
    // Just the bracketed path is checked, so the .mp3 may be refused for its type or its absence.
    for (const char* missing : {"/nonexistent/music.ogg", "/nonexistent/step.wav", "/nonexistent/x.mp3"}) {
        CaptureLogSink log;
        EXPECT_FALSE(AudioClip::load(missing));
        EXPECT_TRUE(log.contains(std::string("[") + missing + "]"));
    }
}
