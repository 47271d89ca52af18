// The best-distance marker stands across the road ahead at the best distance, and passing it
// plays the record sound once.
#include "game/BestMarker.h"

#include "GameSceneFixture.h"
#include "platform/audio/AudioSource.h"
#include "session/StatusKeys.h"

namespace {

class BestMarkerSceneTest : public gametest::GameSceneFixture {
protected:
    game::BestMarker* marker() {
        platform::Node* n = engine.find("BestMarker");
        return n ? n->getComponent<game::BestMarker>() : nullptr;
    }
};

}  // namespace

TEST_F(BestMarkerSceneTest, StandsAheadAtTheBestDistanceAndPassingItPlaysTheRecordSoundOnce) {
    platform::Store::setInt(session::key::longestRun, 30);  // 360 world units along the track
    loadGameScene();
    game::BestMarker* m = marker();
    ASSERT_NE(m, nullptr);
    launch();
    EXPECT_FLOAT_EQ(m->distance(), 360.0f);
    platform::Node* arch = m->arch;
    auto* runner = playerNode->getComponent<run::ControllerScript>();
    ASSERT_TRUE(runUntil([&] { return arch->activeSelf(); }, 2.0));
    // Ahead of the runner, across the road at the distance (the start piece runs straight).
    EXPECT_NEAR(arch->position().x - playerNode->position().x, 360.0f - runner->fCurrentDistance, 2.0f);
    EXPECT_FALSE(m->passed());
    EXPECT_FALSE(m->sound->isPlaying());
    ASSERT_TRUE(runUntil([&] { return runner->fCurrentDistance >= 360.0f; }, 10.0));
    EXPECT_TRUE(m->passed());
    EXPECT_TRUE(m->sound->isPlaying());
    ASSERT_TRUE(runUntil([&] { return !arch->activeSelf(); }, 5.0)) << "gone a little way past it";
    EXPECT_GE(runner->fCurrentDistance, 360.0f + 200.0f);
}

TEST_F(BestMarkerSceneTest, AFirstRunHasNone) {
    loadGameScene();
    launch();
    runFor(3);
    EXPECT_FALSE(marker()->arch->activeSelf());
    EXPECT_FALSE(marker()->passed());
}
