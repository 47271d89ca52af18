#include "game/FrameStats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FrameStats, PercentilesAreNearestRankOverTheRecordedFrames) {
    game::FrameStats stats;
    EXPECT_EQ(stats.percentile(50), 0.0);
    EXPECT_EQ(stats.maxSeconds(), 0.0);
    // 1..100 ms in a shuffled order, and one slow frame of a second.
    for (int i = 0; i < 100; ++i) stats.add(((i * 37) % 100 + 1) * 1e-3);
    stats.add(1.0);
    struct Case {
        double p, seconds;
    };
    for (const Case c : {Case{50, 0.051}, Case{99, 0.100}, Case{100, 1.0}, Case{1, 0.002}, Case{0.1, 0.001}}) {
        SCOPED_TRACE(c.p);
        EXPECT_DOUBLE_EQ(stats.percentile(c.p), c.seconds);
    }
    EXPECT_DOUBLE_EQ(stats.maxSeconds(), 1.0);
    EXPECT_EQ(stats.frames(), 101u);
    // Recording after a percentile was read counts the new frame.
    stats.add(2.0);
    EXPECT_DOUBLE_EQ(stats.percentile(100), 2.0);
    const std::string line = stats.line();
    EXPECT_NE(line.find("frames=102 "), std::string::npos) << line;
    EXPECT_NE(line.find(" p50_us=51000.000 "), std::string::npos) << line;
    EXPECT_NE(line.find(" max_us=2000000.000"), std::string::npos) << line;
}

}  // namespace
