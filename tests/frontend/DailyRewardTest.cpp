// The daily reward's date rules with the date given: a streak rising to its seventh day, a day
// claimed once, a missed day starting over, and a clock set back never paying twice.
#include <gtest/gtest.h>

#include "frontend/DailyReward.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"

using frontend::DailyReward;
using platform::Store;

namespace {

// The console is silenced for each test and switched on again afterwards, as the setting outlives
// the test. The balance is read from the store of the test's own engine.
class DailyRewardTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Log::setConsoleEnabled(false); }
    void TearDown() override { platform::Log::setConsoleEnabled(true); }
    int balance() const { return Store::getInt("DiamondCount", 0); }
    platform::Engine engine;  // a fresh in-memory store for each test
};

TEST_F(DailyRewardTest, DayNumbersAreConsecutiveAcrossMonthsYearsAndLeapDays) {
    EXPECT_EQ(DailyReward::dayNumber(1970, 1, 1), 0);
    // From 1970 to the start of 2000 are 10957 days; January's 31 and February's 29 make 11017.
    // The year 2000 has a leap day, while 2100 in the list below has none.
    EXPECT_EQ(DailyReward::dayNumber(2000, 3, 1), 11017);
    const struct {
        int y0, m0, d0, y1, m1, d1;
    } nextDays[] = {
        {2024, 2, 28, 2024, 2, 29}, {2024, 2, 29, 2024, 3, 1}, {2023, 2, 28, 2023, 3, 1},
        {2026, 12, 31, 2027, 1, 1}, {2027, 4, 30, 2027, 5, 1}, {2100, 2, 28, 2100, 3, 1},
    };
    for (const auto& c : nextDays)
        EXPECT_EQ(DailyReward::dayNumber(c.y1, c.m1, c.d1), DailyReward::dayNumber(c.y0, c.m0, c.d0) + 1)
            << c.y1 << "-" << c.m1 << "-" << c.d1;
}

TEST_F(DailyRewardTest, AStreakRisesForSevenDaysAndEachDayPaysOnce) {
    const int start = DailyReward::dayNumber(2027, 1, 4);
    int paid = 0, last = 0;
    for (int day = 0; day < 7; ++day) {
        // Asking for the offer claims nothing, so the claim that follows must pay the same amount.
        // A second claim on the day returns 0 and leaves the balance alone, which the sum after
        // the loop confirms.
        const DailyReward::Offer o = DailyReward::offer(start + day);
        ASSERT_TRUE(o.due) << day;
        EXPECT_EQ(o.day, day + 1);
        EXPECT_GT(o.amount, last) << "rising";
        last = o.amount;
        EXPECT_EQ(DailyReward::claim(start + day), o.amount);
        paid += o.amount;
        EXPECT_FALSE(DailyReward::offer(start + day).due) << "claimed today";
        EXPECT_EQ(DailyReward::claim(start + day), 0);
    }
    EXPECT_EQ(balance(), paid);
    EXPECT_EQ(last, DailyReward::kAmounts.back()) << "the seventh day the largest";
    EXPECT_EQ(DailyReward::offer(start + 7).day, 1) << "after the seventh, over again";
}

TEST_F(DailyRewardTest, AMissedDayRestartsAndAClockSetBackPaysNothing) {
    const int start = DailyReward::dayNumber(2027, 3, 10);
    DailyReward::claim(start);
    DailyReward::claim(start + 1);
    DailyReward::claim(start + 2);
    const int before = balance();
    // The last claim was on start + 2 with a streak of three. That day and earlier ones are not
    // due, and trying to claim them must not move the stored day back, or start + 3 would no
    // longer be offered as day four.
    const struct {
        int day;
        bool due;
    } clockBack[] = {{start + 2, false}, {start + 1, false}, {start - 30, false}};
    for (const auto& c : clockBack) {
        EXPECT_EQ(DailyReward::offer(c.day).due, c.due) << c.day - start;
        EXPECT_EQ(DailyReward::claim(c.day), 0);
    }
    EXPECT_EQ(balance(), before);
    EXPECT_EQ(DailyReward::offer(start + 3).day, 4) << "the streak goes on from the true last claim";

    // Days start + 3 and start + 4 went unclaimed; the offer looked at above does not count as a
    // claim.
    EXPECT_EQ(DailyReward::claim(start + 5), DailyReward::kAmounts[0]) << "two days missed: day one";
    EXPECT_EQ(DailyReward::offer(start + 6).day, 2);
}

TEST_F(DailyRewardTest, DamagedStoredStreakOffersDayOne) {
    Store::setInt("DailyRewardDay", DailyReward::dayNumber(2027, 5, 1));
    // The dates follow each other, so only the streak, far beyond seven, can be the reason for
    // starting at day one.
    Store::setInt("DailyRewardStreak", 42);
    const DailyReward::Offer o = DailyReward::offer(DailyReward::dayNumber(2027, 5, 2));
    EXPECT_TRUE(o.due);
    EXPECT_EQ(o.day, 1);
}

}  // namespace
