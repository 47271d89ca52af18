#pragma once
// Wall-clock times of the executable's own frames, for --frame-stats: each frame as the loop
// around the engine measures it (the engine's frame with the bot and the menu pilot polled in
// it; in a window the whole step: drawing, the swap and any wait for the display's pace), and
// the time from the runner's start (engine, store and first scene made) to the end of its
// first frame. Printed once at exit, as one line of name=value pairs that a script can read.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace game {

class FrameStats {
public:
    using Clock = std::chrono::steady_clock;

    // Starts the start-up clock.
    FrameStats();
    // Room for this many frames, so that recording them does not allocate.
    void reserve(size_t frames) { times_.reserve(frames); }

    // Around one frame.
    void frameBegins() { frameStart_ = Clock::now(); }
    void frameEnds();
    // Or a frame measured elsewhere, in seconds.
    void add(double seconds);

    size_t frames() const { return times_.size(); }
    // The nearest-rank percentile (0 < p <= 100) of the frame times, in seconds; 0 without frames.
    double percentile(double p) const;
    double maxSeconds() const;
    double totalSeconds() const { return total_; }
    // From construction to the end of the first frame; 0 before it.
    double startupSeconds() const { return startup_; }

    // "frames=N startup_ms=S total_s=T mean_us=M p50_us=A p99_us=B max_us=C first_frame_us=F
    // minute_p50_us=D minute_max_us=E": the last three of the first frame and of the frames in
    // the minute after it, where first-time work shows as hitches.
    std::string line() const;

private:
    Clock::time_point created_;
    Clock::time_point frameStart_;
    std::vector<double> times_;
    mutable std::vector<double> sorted_;
    mutable bool sortedValid_ = false;
    double total_ = 0;
    double startup_ = 0;
};

}  // namespace game
