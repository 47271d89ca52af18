// The run's tally as the game scene counts it, from a run played with keys: jumps, slides under
// a bar, a car dodged by a lane change, the distance, the longest stretch without a stumble, and
// a side hit's stumble; a car passed in another lane from the start is no dodge.
#include "GameSceneFixture.h"
#include "session/RunTally.h"

namespace gametest {
namespace {

using platform::Key;

class RunTallySceneTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        startOn("Patch_Straight");
        firstFrame();
        clearTrack();
        launch();
        fullSpeed();
    }
    const session::RunTally& tally() const { return session::runTally(); }
};

TEST_F(RunTallySceneTest, CountsWhatTheRunnerDoesAndWhatItGetsPast) {
    const unsigned serial = tally().serial;
    EXPECT_EQ(tally().jumps, 0);
    press(Key::Up);
    ASSERT_TRUE(runUntil([&] { return !runner->isInAir(); }, 3));
    runFor(0.5);
    EXPECT_EQ(tally().jumps, 1);

    meet("SlideBar", 0, Key::Down, 55);
    EXPECT_EQ(tally().slidesUnderBars, 1);
    press(Key::Down);  // a slide with no bar over it counts for nothing
    runFor(1.5);
    EXPECT_EQ(tally().slidesUnderBars, 1);

    meet("PoliceCar", 0, Key::Right, 90);
    EXPECT_EQ(tally().carsDodged, 1);
    press(Key::Left);
    runFor(1.0);
    meet("PoliceCar", -15, Key::Unknown, 0);  // in the next lane all along
    EXPECT_EQ(tally().carsDodged, 1);

    EXPECT_GT(tally().metres, 50.0f);
    EXPECT_FLOAT_EQ(tally().longestClean, tally().metres);
    EXPECT_EQ(tally().stumbles, 0);
    EXPECT_EQ(tally().serial, serial) << "one run";
}

}  // namespace
}  // namespace gametest
