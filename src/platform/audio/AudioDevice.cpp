/*
 * Turns frame times into whole output frames, carrying the remainder over to the next call.
 */
#include "platform/audio/AudioDevice.h"

#include <cmath>

namespace platform {

size_t FrameClock::advance(double seconds) {
    if (!(seconds > 0)) return 0;
    double want = seconds * rate_ + carry_;
    double whole = std::floor(want + 1e-9);  // 1/60 s × 48 kHz must give 800, not 799.99...
    carry_ = want - whole;
    // The 1e-9 can round up past `want`, which would leave a tiny negative carry.
    if (carry_ < 0) carry_ = 0;
    return static_cast<size_t>(whole);
}

}  // namespace platform
