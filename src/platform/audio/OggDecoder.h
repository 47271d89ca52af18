#pragma once
// An Ogg Vorbis decoder over encoded bytes held in memory, a block at a time: for whole clips at
// load and for clips streamed while they play (AudioStream). The caller keeps the bytes alive while
// the decoder lives. Not for two threads at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class OggDecoder {
public:
    OggDecoder();
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // Reads the stream's headers; false with the reason in `error`. Mono or stereo only.
    bool open(const unsigned char* data, size_t size, std::string& error);
    // Lets go of the decoder's state (open() may follow).
    void close();
    int channels() const { return channels_; }
    long sampleRate() const { return rate_; }
    // Frames in the whole stream, from its last page (0 when it does not say).
    uint64_t totalFrames() const { return total_; }

    // Goes to `frame`, exactly.
    bool seek(uint64_t frame, std::string& error);

    enum class Read : uint8_t {
        Frames,  // `got` frames were written
        End,     // the stream is over
        Hole,    // damaged or missing data was skipped: what follows is out of its time
        Failed,  // no more can be decoded; the reason is in `error`
    };
    // Up to `max` frames, channel-interleaved, into `out` (non-finite values as 0).
    Read read(float* out, size_t max, size_t& got, std::string& error);

private:
    struct State;
    std::unique_ptr<State> state_;
    int channels_ = 0;
    long rate_ = 0;
    uint64_t total_ = 0;
};

}  // namespace platform
