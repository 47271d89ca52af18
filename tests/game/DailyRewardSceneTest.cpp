// The daily reward's dialog on the main menu: offered to a person on the day's first start, its
// button pays the day's amount and closes it, and the next start that day offers nothing; the
// bot, scripts and classic mode are never offered it.
#include "FrontSceneFixture.h"
#include "frontend/DailyReward.h"
#include "frontend/DailyRewardDialog.h"
#include "session/Classic.h"
#include "session/StatusKeys.h"

namespace fronttest {
namespace {

class DailyRewardSceneTest : public FrontSceneFixture {
protected:
    void TearDown() override {
        frontend::DailyRewardDialog::allowed = false;
        FrontSceneFixture::TearDown();
    }
};

TEST_F(DailyRewardSceneTest, TheDaysFirstMenuOffersItsRewardOnce) {
    frontend::DailyRewardDialog::allowed = true;
    set(session::key::DiamondCount, 10);
    load("MenuScene");
    frame(2);
    ASSERT_TRUE(shown("UI Root/DailyReward"));
    EXPECT_EQ(text("UI Root/DailyReward/Board/Day1/Amount"), std::to_string(frontend::DailyReward::kAmounts[0]));
    EXPECT_EQ(text("UI Root/DailyReward/Board/Day7/Day"), "Day 7");
    ASSERT_TRUE(click("UI Root/DailyReward/Board/ClaimButton"));
    EXPECT_FALSE(shown("UI Root/DailyReward"));
    EXPECT_EQ(key(session::key::DiamondCount), 10 + frontend::DailyReward::kAmounts[0]);
    ASSERT_TRUE(click("UI Root/MainMenu/StoreButton")) << "the menu takes clicks again";

    load("MenuScene");  // again the same day
    frame(2);
    EXPECT_FALSE(shown("UI Root/DailyReward"));
    EXPECT_EQ(key(session::key::DiamondCount), 10 + frontend::DailyReward::kAmounts[0]);
}

TEST_F(DailyRewardSceneTest, NoOfferToTheBotOrInClassicMode) {
    const struct { bool allowed, classic; } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classic ? "classic" : "not a person");
        frontend::DailyRewardDialog::allowed = c.allowed;
        set(session::key::ClassicMode, c.classic ? 1 : 0);
        load("MenuScene");
        frame(2);
        EXPECT_FALSE(shown("UI Root/DailyReward"));
        EXPECT_TRUE(frontend::DailyReward::offer(frontend::DailyReward::today()).due) << "still due";
    }
    set(session::key::ClassicMode, 0);
}

}  // namespace
}  // namespace fronttest
