/*
 * Decodes long clips ahead of playback on one worker thread. open() fills a free slot and
 * publishes it as Opening; run() passes over the slots, work() opens the decoder, and fill() tops
 * up the ring as the voice consumes it. The slot's plain fields change hands through state_:
 * written before a release store, read after an acquire load. Releasing only lowers a count, and
 * the worker alone puts a slot back to Free. The mutex guards the worker's sleep and the pass
 * counters, not the decoding.
 */
#include "platform/audio/AudioStream.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// How often the worker looks at its rings while something streams: a small part of a ring's
// length, so a late wake-up on a loaded machine is still not heard.
constexpr auto kPeriod = std::chrono::milliseconds(20);

std::string seconds(uint64_t frame, int rate) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", rate > 0 ? static_cast<double>(frame) / rate : 0.0);
    return buf;
}

}  // namespace

AudioStreamer::~AudioStreamer() {
    if (worker_.joinable()) {
        {
            // Set under the lock, so the worker cannot miss it between testing its wait condition
            // and falling asleep; join() would then hang.
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }
}

AudioStream* AudioStreamer::open(std::shared_ptr<const AudioClip> clip, uint64_t frame) {
    if (!clip || !clip->streamed()) return nullptr;
    for (AudioStream& s : streams_) {
        // Pairs with the worker's release store of Free: its clean-up of the decoder and clip is
        // finished before the slot is written again.
        if (s.state_.load(std::memory_order_acquire) != AudioStream::State::Free) continue;
        s.channels_ = static_cast<size_t>(clip->channels());
        // Kept for the slot's next streams: one allocation per slot in a session.
        if (s.ring_.size() < AudioStream::kRingFrames * 2) s.ring_.assign(AudioStream::kRingFrames * 2, 0.0f);
        // A start at or past the clip's end falls back to frame 0. This reads the clip, so it must
        // come before the move below.
        s.start_ = frame < clip->frames() ? frame : 0;
        s.clip_ = std::move(clip);
        s.written_.store(0, std::memory_order_relaxed);
        s.consumed_.store(0, std::memory_order_relaxed);
        s.silence_ = 0;
        s.warning_.clear();
        s.error_.clear();
        s.warned_.store(false, std::memory_order_relaxed);
        s.warningReported_ = s.errorReported_ = false;
        // Must be set before Opening is published: the worker takes back any slot in use whose
        // count is 0 or less.
        s.holds_.store(2, std::memory_order_relaxed);
        s.state_.store(AudioStream::State::Opening, std::memory_order_release);
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        kick();
        return &s;
    }
    return nullptr;
}

// Closes nothing itself, as the worker may be decoding into this slot right now. The kick makes
// the worker look at the count without waiting out its period.
void AudioStreamer::release(AudioStream* stream, int holds) {
    if (!stream) return;
    stream->holds_.fetch_sub(holds, std::memory_order_acq_rel);
    kick();
}

void AudioStreamer::releaseAll() {
    for (AudioStream& s : streams_)
        if (s.state_.load(std::memory_order_acquire) != AudioStream::State::Free)
            s.holds_.store(0, std::memory_order_release);
    kick();
}

size_t AudioStreamer::inUse() const {
    return static_cast<size_t>(std::count_if(streams_.begin(), streams_.end(), [](const AudioStream& s) {
        return s.state_.load(std::memory_order_acquire) != AudioStream::State::Free;
    }));
}

void AudioStreamer::report() {
    for (AudioStream& s : streams_) {
        // The acquire load makes the worker's finished text visible before it is read; the
        // reported flag keeps it to one line per stream.
        if (!s.warningReported_ && s.warned_.load(std::memory_order_acquire)) {
            s.warningReported_ = true;
            Log::warning(s.warning_);
        }
        // Failed stays until the slot is taken back; the error was written before it.
        if (!s.errorReported_ && s.failed()) {
            s.errorReported_ = true;
            Log::error(s.error_);
        }
    }
}

void AudioStreamer::kick() {
    {
        std::lock_guard lock(mutex_);
        kicked_ = true;
    }
    wake_.notify_one();
}

void AudioStreamer::waitFilled() {
    std::unique_lock lock(mutex_);
    if (!worker_.joinable()) return;
    // A pass already under way may have gone by a slot before the caller's change, so only a later
    // one counts. With pass 7 running, after is 7; its end gives 7 > 7, false, and the kick makes
    // pass 8 follow at once.
    const uint64_t after = passStarted_;
    kicked_ = true;
    wake_.notify_one();
    filled_.wait(lock, [&] { return passFilled_ > after || quit_; });
}

void AudioStreamer::run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        const uint64_t pass = ++passStarted_;
        // Cleared before the slots are looked at, not after: a kick that arrives during the pass
        // stays set and brings on another pass instead of being lost.
        kicked_ = false;
        lock.unlock();
        bool active = false;
        for (AudioStream& s : streams_) work(s, active);
        lock.lock();
        passFilled_ = pass;
        filled_.notify_all();
        if (quit_) break;
        // While something streams, look again soon; otherwise sleep until a stream opens.
        if (active)
            wake_.wait_for(lock, kPeriod, [&] { return kicked_ || quit_; });
        else
            wake_.wait(lock, [&] { return kicked_ || quit_; });
    }
}

void AudioStreamer::work(AudioStream& s, bool& active) {
    using State = AudioStream::State;
    State state = s.state_.load(std::memory_order_acquire);
    if (state == State::Free) return;
    if (s.holds_.load(std::memory_order_acquire) <= 0) {
        // The decoder was opened on the clip's encoded bytes, so it closes before the clip is let
        // go. Free is stored last, because open() may refill the slot as soon as it sees it.
        s.decoder_.close();
        s.clip_.reset();
        s.state_.store(State::Free, std::memory_order_release);
        return;
    }
    active = true;
    const AudioClip& clip = *s.clip_;
    if (state == State::Opening) {
        const std::string label = "AudioStream: [" + clip.name() + "] ";
        std::string error;
        const auto& bytes = clip.encoded();
        bool ok = s.decoder_.open(bytes.data(), bytes.size(), error);
        // The ring's frame stride was fixed from the clip in open(); a decoder with another count
        // would put samples where frame() does not look for them.
        if (ok && static_cast<size_t>(s.decoder_.channels()) != s.channels_) {
            ok = false;
            error = "channel count differs from the clip's";
        }
        if (ok && s.start_ > 0) ok = s.decoder_.seek(s.start_, error);
        s.clipFrame_ = s.start_;
        if (!ok) {
            s.error_ = label + error + "; it is not heard";
            s.state_.store(State::Failed, std::memory_order_release);
            return;
        }
        s.state_.store(State::Playing, std::memory_order_release);
        state = State::Playing;
    }
    if (state == State::Playing) fill(s);
}

// Decodes until the ring is full: the clip's frames in order, round from its end to its start.
void AudioStreamer::fill(AudioStream& s) {
    const AudioClip& clip = *s.clip_;
    const uint64_t n = clip.frames();
    const size_t ch = s.channels_;
    auto label = [&] { return "AudioStream: [" + clip.name() + "] "; };
    std::string error;
    for (;;) {
        const uint64_t w = s.written_.load(std::memory_order_relaxed);
        // Frames from consumed_ on may still be read, so writing stops one ring length after it.
        // The acquire load ensures the voice has finished with the older frames before they are
        // overwritten.
        const uint64_t limit = s.consumed_.load(std::memory_order_acquire) + AudioStream::kRingFrames;
        if (w >= limit) return;
        if (s.clipFrame_ >= n) {
            // Round to the start. An exact seek: the frames come out as they do from the top.
            if (!s.decoder_.seek(0, error)) {
                s.error_ = label() + error + " (at the loop point); it goes silent";
                s.state_.store(AudioStream::State::Failed, std::memory_order_release);
                return;
            }
            s.clipFrame_ = 0;
            s.silence_ = 0;
            continue;
        }
        const size_t at = static_cast<size_t>(w & (AudioStream::kRingFrames - 1));
        // Bounded by the free room, the straight run to the ring's physical end and the clip's
        // remaining frames. With w 32000, consumed 10000 and 50000 clip frames left, these are
        // 10768, 768 and 50000: 768 are decoded, and the next round continues at ring index 0.
        const size_t want =
            static_cast<size_t>(std::min<uint64_t>({limit - w, AudioStream::kRingFrames - at, n - s.clipFrame_}));
        float* out = s.ring_.data() + at * ch;
        size_t got = 0;
        if (s.silence_ > 0) {
            got = static_cast<size_t>(std::min<uint64_t>(want, s.silence_));
            std::fill(out, out + got * ch, 0.0f);
            s.silence_ -= got;
        } else {
            const OggDecoder::Read r = s.decoder_.read(out, want, got, error);
            if (r == OggDecoder::Read::End) {
                s.silence_ = n - s.clipFrame_;  // shorter than it said: silence to its length
                continue;
            }
            if (r == OggDecoder::Read::Hole) {
                // What follows a hole comes out of its time: silence to the clip's end instead
                // (where a decoded clip is silent too), then round to the start.
                if (!s.warned_.load(std::memory_order_relaxed)) {
                    s.warning_ = label() + "damaged data at " + seconds(s.clipFrame_, clip.sampleRate()) +
                                 "; silent from there to the clip's end";
                    s.warned_.store(true, std::memory_order_release);
                }
                // A hole at frame 90000 of a 96000-frame clip owes 6000 silent frames; the branch
                // above writes them, then clipFrame_ reaches n and the decoder seeks back to 0.
                s.silence_ = n - s.clipFrame_;
                continue;
            }
            if (r == OggDecoder::Read::Failed) {
                s.error_ = label() + "decoding stopped at " + seconds(s.clipFrame_, clip.sampleRate()) + ": " + error +
                           "; it goes silent";
                s.state_.store(AudioStream::State::Failed, std::memory_order_release);
                return;
            }
        }
        s.clipFrame_ += got;
        // Published only after the samples are in the ring; the release store pairs with
        // decoded(), so the voice never reads a frame before it is written.
        s.written_.store(w + got, std::memory_order_release);
    }
}

}  // namespace platform
