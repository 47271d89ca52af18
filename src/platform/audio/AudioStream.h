#pragma once
// Streamed clips (long Ogg music kept encoded, AudioClip::streamed()): each playing one has an
// AudioStream, a ring of decoded frames that a worker thread of the AudioStreamer keeps filled
// ahead of the voice that reads it on the device's thread. The voice never waits: it starts once
// kStartFrames are there, a ring that has run dry is a hold (the voice stays where it is until
// frames come), a stream that cannot be decoded further is the voice's end.
//
// The ring is counted in stream frames, from the clip frame the stream opened at, and runs on
// across the clip's end into its start, so a looping voice goes round without a seam (a voice
// that does not loop stops at the end and leaves the rest unread).
//
// Each stream is held twice when it is opened, by the main thread (AudioMixer) and by the voice
// it is sent to; each lets go once (release) and the worker takes it back when both have. The
// device's thread only reads the ring and a few atomics: no lock, no allocation. The worker
// logs nothing itself (the log is the main thread's): report() writes what it found.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/OggDecoder.h"

namespace platform {

class AudioClip;

class AudioStream {
public:
    static constexpr size_t kRingFrames = size_t{1} << 15;  // 0.68 s at 48 kHz
    // A voice starts once this much is decoded, so the first blocks do not outrun the worker.
    static constexpr uint64_t kStartFrames = 8192;

    // Device thread.
    // Stream frames decoded so far.
    uint64_t decoded() const { return written_.load(std::memory_order_acquire); }
    // Stream frame `k`'s samples (one per channel); valid for k < decoded() from the last
    // consumed() on.
    const float* frame(uint64_t k) const { return ring_.data() + (k & (kRingFrames - 1)) * channels_; }
    // Frames before `k` are not needed any more.
    void consumed(uint64_t k) { consumed_.store(k, std::memory_order_release); }
    // Nothing more will be decoded (the data is damaged beyond what can be skipped).
    bool failed() const { return state_.load(std::memory_order_acquire) == State::Failed; }
    // The voice is done with it (also the main thread's way, through AudioStreamer::release).
    void release() { holds_.fetch_sub(1, std::memory_order_acq_rel); }

private:
    friend class AudioStreamer;
    enum class State : uint8_t { Free, Opening, Playing, Failed };

    // Set by the main thread while Free, read by the worker.
    std::shared_ptr<const AudioClip> clip_;
    uint64_t start_ = 0;  // clip frame of stream frame 0
    size_t channels_ = 1;
    std::vector<float> ring_;

    std::atomic<State> state_{State::Free};
    std::atomic<int> holds_{0};
    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> consumed_{0};

    // The worker's.
    OggDecoder decoder_;
    uint64_t clipFrame_ = 0;  // the clip frame the next decoded frame is
    uint64_t silence_ = 0;    // frames of silence owed (for skipped damage) before decoding on

    // Written by the worker before it sets the flag or the Failed state; read by the main thread.
    std::string warning_, error_;
    std::atomic<bool> warned_{false};
    bool warningReported_ = false, errorReported_ = false;  // main thread
};

class AudioStreamer {
public:
    static constexpr size_t kMaxStreams = 8;

    AudioStreamer() = default;
    ~AudioStreamer();
    AudioStreamer(const AudioStreamer&) = delete;
    AudioStreamer& operator=(const AudioStreamer&) = delete;

    // Main thread. A stream of `clip` (streamed) from clip frame `frame`, held by the caller and
    // by the voice it is sent to; null when all are in use. The worker starts with the first.
    AudioStream* open(std::shared_ptr<const AudioClip> clip, uint64_t frame);
    // The caller lets go; `holds` 2 when the stream never reached a voice.
    void release(AudioStream* stream, int holds = 1);
    // Only while no device renders (every voice is gone): every stream goes.
    void releaseAll();
    // Logs what decoding found since the last call (damage skipped, a stream that stopped).
    void report();
    // Streams not yet taken back.
    size_t inUse() const;

    // Blocks until the worker has been round once since the call with nothing left to decode
    // (every ring full or stopped). For tests and tools that need the rings full before they
    // render; returns at once while nothing streams.
    void waitFilled();

private:
    void run();
    void work(AudioStream& s, bool& active);
    void fill(AudioStream& s);
    void kick();

    std::array<AudioStream, kMaxStreams> streams_;
    std::thread worker_;
    std::mutex mutex_;  // the worker's sleep and the counters below; never held while decoding
    std::condition_variable wake_, filled_;
    bool kicked_ = false;
    bool quit_ = false;
    uint64_t passStarted_ = 0;
    uint64_t passFilled_ = 0;
};

}  // namespace platform
