// HUD scripts on their own: the record banner's single drop-in and the countdown image's rule.
#include <gtest/gtest.h>

#include <limits>

#include "frontend/FrontUi.h"
#include "frontend/HudLabels.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "platform/ui/Sprite.h"
#include "session/StatusKeys.h"

namespace {

using platform::Store;

// Tests put a widget script on a bare node, write the values it reads into the shared store, step
// the engine by hand and then check the node. Scripts act only when a frame runs, so each
// expectation about one comes after a call to frames. Number grouping is tested apart from this,
// as a plain function without an engine.
class HudScriptsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Log::setConsoleEnabled(false); }
    // The console switch is static, so it would stay off for later tests if not restored here.
    void TearDown() override { platform::Log::setConsoleEnabled(true); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(1.0 / 60);
    }
    // The test framework builds a new fixture for each test, so nodes and the engine's in-memory
    // store do not carry over.
    platform::Engine engine;
};

TEST_F(HudScriptsTest, AMissingWidgetIsLoggedOncePerNodeAndAgainForEachLaterNode) {
    platform::CaptureLogSink log;
    // Two calls on one node add a single error, so the total equals the round number.
    for (size_t round = 1; round <= 3; ++round) {
        // Each node is freed before the next is made, which may well take its memory.
        platform::Node* n = engine.createNode("Plain");
        frontend::ui::setText(n, "a");
        frontend::ui::setText(n, "b");
        EXPECT_EQ(log.count(platform::LogLevel::Error), round);
        platform::Node::destroy(n);
        frames(1);
    }
}

TEST_F(HudScriptsTest, TheRecordBannerPlaysOnceWhenTheScoreBeatsTheBestAndOneHundredFifty) {
    const struct {
        int best, score;
        bool plays;
    } cases[] = {{0, 150, false}, {0, 151, true}, {200, 200, false}, {200, 201, true}, {1000, 400, false}};
    // The score must exceed both limits: 151 against 0 plays, 150 does not, 200 only ties its
    // best, and 400 passes 150 but not 1000.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.score << " against " << c.best);
        platform::Node* n = engine.createNode("NewRecord");
        auto* banner = n->addComponent<frontend::NewRecordEvent>();
        Store::setInt(session::key::longestRun, c.best);
        Store::setInt(session::key::levelScore, 0);
        // The banner settles at its hidden height with a zero score before the score under test
        // arrives.
        frames(2);
        // Without a laid-out canvas the screen is 1920 reference units tall: the top edge is at 960.
        const float hidden = frontend::NewRecordEvent::kHiddenY * 960,
                    shownAt = frontend::NewRecordEvent::kShownY * 960;
        EXPECT_FLOAT_EQ(n->localPosition().y, hidden);
        Store::setInt(session::key::levelScore, c.score);
        frames(1);
        EXPECT_EQ(banner->isPlayEvent, c.plays);
        // With the frame above this makes 62 frames, just over a second, enough for the drop to
        // finish.
        frames(61);
        EXPECT_NEAR(n->localPosition().y, c.plays ? shownAt : hidden, 0.5f);
        frames(125);  // a second's wait, then a second back up
        EXPECT_NEAR(n->localPosition().y, hidden, 0.5f);
        if (c.plays) {
            Store::setInt(session::key::levelScore, c.score + 500);  // a higher score later: not again
            frames(30);
            EXPECT_NEAR(n->localPosition().y, hidden, 0.5f);
        }
        platform::Node::destroy(n);
        frames(1);
    }
}

TEST_F(HudScriptsTest, TheCountdownImageShowsItsNumberOnlyWhileACountdownRuns) {
    platform::Node* n = engine.createNode("CountDown");
    n->addComponent<platform::Sprite>("none");
    auto* count = n->addComponent<frontend::ResumeCountDownEvent>();
    count->CountDownTexture = {"one", "two", "three"};
    using session::ResumeStatus;
    const struct {
        ResumeStatus status;
        int time;
        const char* sprite;
        bool visible;
    } cases[] = {{ResumeStatus::CountingDown, 3, "three", true}, {ResumeStatus::CountingDown, 1, "one", true},
                 {ResumeStatus::CountingDown, 4, "one", true},   {ResumeStatus::CountingDown, 0, "one", true},
                 {ResumeStatus::CountingDown, 2, "two", true},   {ResumeStatus::Idle, 2, "two", false}};
    // The rows share one node, so their order matters: times 4 and 0 follow 1 and expect "one",
    // and the idle row follows 2 and expects "two".
    for (const auto& c : cases) {
        // Visibility is reset so that the check below sees what this row's frame did.
        n->setActive(true);
        session::setResumeStatus(c.status);
        Store::setInt(session::key::resumeCountDownTime, c.time);
        frames(1);
        EXPECT_EQ(frontend::ui::sprite(n), c.sprite) << c.status << " " << c.time;
        EXPECT_EQ(n->activeSelf(), c.visible);
    }
}

}  // namespace

namespace {

// The minus sign takes no part in the grouping, so -999 gets no comma. The smallest value has no
// positive counterpart in its type, so plain negation would overflow.
TEST(FrontText, CountsReadWithTheirThousandsGrouped) {
    const struct {
        long long value;
        const char* text;
    } cases[] = {
        {0, "0"},          {999, "999"},      {1000, "1,000"},
        {15000, "15,000"}, {50000, "50,000"}, {1234567, "1,234,567"},
        {-1000, "-1,000"}, {-999, "-999"},    {std::numeric_limits<long long>::min(), "-9,223,372,036,854,775,808"}};
    for (const auto& c : cases) EXPECT_EQ(frontend::ui::grouped(c.value), c.text) << c.value;
}

}  // namespace
