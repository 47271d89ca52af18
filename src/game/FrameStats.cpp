#include "game/FrameStats.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace game {

FrameStats::FrameStats() : created_(Clock::now()), frameStart_(created_) {}

void FrameStats::frameEnds() {
    const auto now = Clock::now();
    // Has to run before add(), which makes the list non-empty and so ends the start-up
    // measurement.
    if (times_.empty()) startup_ = std::chrono::duration<double>(now - created_).count();
    add(std::chrono::duration<double>(now - frameStart_).count());
}

void FrameStats::add(double seconds) {
    times_.push_back(seconds);
    total_ += seconds;
    sortedValid_ = false;
}

double FrameStats::percentile(double p) const {
    if (times_.empty()) return 0;
    if (!sortedValid_) {
        sorted_ = times_;
        std::sort(sorted_.begin(), sorted_.end());
        sortedValid_ = true;
    }
    // Nearest rank: the smallest time that at least p percent of the frames do not exceed.
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(sorted_.size()));
    // With 5 frames, p = 50 gives rank 3 (2.5 rounded up) and index 2. At p = 0 the rank is 0, and
    // the guard keeps the subtraction from going below zero.
    const size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    return sorted_[std::min(index, sorted_.size() - 1)];
}

double FrameStats::maxSeconds() const { return times_.empty() ? 0 : *std::max_element(times_.begin(), times_.end()); }

namespace {

// Whatever the process locale, a script reads a point as the decimal separator.
void appendField(std::string& out, const char* name, double value, int decimals) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (!out.empty()) out += ' ';
    out += name;
    out += '=';
    // If the number does not fit the buffer, the field is written with an empty value.
    out.append(buf, ec == std::errc() ? end : buf);
}

}  // namespace

std::string FrameStats::line() const {
    const double mean = times_.empty() ? 0 : total_ / static_cast<double>(times_.size());
    std::string out = "frames=" + std::to_string(times_.size());
    appendField(out, "startup_ms", startup_ * 1e3, 3);
    appendField(out, "total_s", total_, 6);
    appendField(out, "mean_us", mean * 1e6, 3);
    appendField(out, "p50_us", percentile(50) * 1e6, 3);
    appendField(out, "p99_us", percentile(99) * 1e6, 3);
    appendField(out, "max_us", maxSeconds() * 1e6, 3);
    // The first minute after the first frame (the start-up's own): where first-time work of the
    // GPU and of content coming into view would show as hitches.
    double minuteMax = 0, clock = 0;
    std::vector<double> minute;
    for (size_t i = 1; i < times_.size() && clock < 60.0; ++i) {
        minute.push_back(times_[i]);
        minuteMax = std::max(minuteMax, times_[i]);
        clock += times_[i];
    }
    double minuteMedian = 0;
    if (!minute.empty()) {
        std::nth_element(minute.begin(), minute.begin() + static_cast<std::ptrdiff_t>(minute.size() / 2), minute.end());
        minuteMedian = minute[minute.size() / 2];
    }
    appendField(out, "first_frame_us", times_.empty() ? 0 : times_[0] * 1e6, 3);
    appendField(out, "minute_p50_us", minuteMedian * 1e6, 3);
    appendField(out, "minute_max_us", minuteMax * 1e6, 3);
    return out;
}

}  // namespace game
