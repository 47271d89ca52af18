// The diamond arithmetic: revive prices, paying a revive, crediting packs.
#include <gtest/gtest.h>

#include <limits>

#include "frontend/Economy.h"
#include "frontend/PlayMenuController.h"
#include "frontend/StoreScripts.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "session/StatusKeys.h"

using session::ReviveStatus;

namespace {

using platform::Store;

class EconomyTest : public ::testing::Test {
protected:
    // Only the console is silenced; a capturing sink still receives the warnings that the purchase
    // test looks for.
    void SetUp() override { platform::Log::setConsoleEnabled(false); }
    void TearDown() override { platform::Log::setConsoleEnabled(true); }
    platform::Engine engine;  // a fresh in-memory store for each test
};

TEST_F(EconomyTest, RevivePriceDoublesPerReviveOfTheRun) {
    // The price is 100 times two to the number of revives: 24 gives 1677721600, while 25 would
    // give 3355443200, more than an int32_t holds, and is capped. A count of 1000 must reach the
    // cap without being used as a shift, which would be undefined.
    const struct {
        int saveCount;
        int32_t price;
    } cases[] = {{0, 100},
                 {1, 200},
                 {2, 400},
                 {3, 800},
                 {10, 102400},
                 {24, 1677721600},
                 {25, std::numeric_limits<int32_t>::max()},
                 {1000, std::numeric_limits<int32_t>::max()}};
    for (const auto& c : cases) EXPECT_EQ(frontend::revivePrice(c.saveCount), c.price) << c.saveCount;
}

TEST_F(EconomyTest, PayingSpendsTheBalanceFirstThenTheRunsDiamonds) {
    // The price comes from "SaveCount" alone (100, 200, ...): "NeedDiamondNum" holds a stale 0 in
    // every case, as a dialog's first frame or an earlier run can leave it.
    const struct {
        // In the third case the price is 200: the balance gives its 150 and the run's diamonds the
        // other 50, leaving 30. In the last case the two amounts together exceed an int32_t, so
        // whether they suffice must not be decided by a plain 32-bit sum.
        int balance, run, saveCount;
        bool paid;
        int balanceAfter, runAfter;
    } cases[] = {
        {300, 5, 1, true, 100, 5},     // 200 from the balance alone
        {200, 0, 1, true, 0, 0},       // exactly
        {150, 80, 1, true, 0, 30},     // the balance, then the run's diamonds
        {0, 100, 0, true, 0, 0},       // the run's diamonds alone
        {50, 100, 1, false, 50, 100},  // short: nothing changes
        {0, 0, 0, false, 0, 0},
        {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 0, true,
         std::numeric_limits<int32_t>::max() - 100, std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases) {
        Store::setInt(session::key::DiamondCount, c.balance);
        Store::setInt(session::key::levelCurrency, c.run);
        Store::setInt("NeedDiamondNum", 0);
        Store::setInt(session::key::SaveCount, c.saveCount);
        // Set anew for each case because a paid one leaves Paid behind; a refused payment must
        // keep the dialog's state.
        session::setReviveStatus(ReviveStatus::DialogShown);
        EXPECT_EQ(frontend::payRevive(nullptr), c.paid) << c.balance << " " << c.run << " " << c.saveCount;
        EXPECT_EQ(Store::getInt(session::key::DiamondCount), c.balanceAfter);
        EXPECT_EQ(Store::getInt(session::key::levelCurrency), c.runAfter);
        // A paid revive raises the count, and with it the next price: from 1 to 2 means from 200
        // to 400. A refused one leaves the price as it was.
        EXPECT_EQ(Store::getInt(session::key::SaveCount), c.saveCount + (c.paid ? 1 : 0));
        EXPECT_EQ(session::reviveStatus(), c.paid ? ReviveStatus::Paid : ReviveStatus::DialogShown);
    }
}

TEST_F(EconomyTest, APurchaseCreditsThePackChosenLast) {
    platform::CaptureLogSink log;
    auto* node = engine.createNode("StoreKitManager");
    auto* kit = node->addComponent<frontend::StoreKitManager>();
    // Types 1 to 5 add 500, 5000, 15000, 25000 and 50000 diamonds, held at the largest int. Any
    // other type here adds nothing, yet the purchase is still marked as done and the chosen type
    // is cleared.
    const struct {
        int productType;
        int balance;
        int after;
    } cases[] = {{1, 0, 500},
                 {2, 7, 5007},
                 {3, 120, 15120},
                 {4, 0, 25000},
                 {5, 1, 50001},
                 {0, 40, 40},
                 {6, 40, 40},
                 {-1, 40, 40},
                 {5, std::numeric_limits<int32_t>::max() - 10, std::numeric_limits<int32_t>::max()}};
    for (const auto& c : cases) {
        Store::setInt(session::key::productType, c.productType);
        Store::setInt(session::key::DiamondCount, c.balance);
        // The case before has left a 1 here, which would hide a purchase that sets nothing.
        Store::setInt(session::key::BuySuccess, 0);
        kit->BuyProductSuccess();
        EXPECT_EQ(Store::getInt(session::key::DiamondCount), c.after) << c.productType;
        // The default of -9 tells a type that was written back as 0 from an entry that is missing.
        EXPECT_EQ(Store::getInt(session::key::productType, -9), 0);
        EXPECT_EQ(Store::getInt(session::key::BuySuccess), 1);
    }
    EXPECT_TRUE(log.containsExactly(platform::LogLevel::Warning, "No Such Product : 6"));
    EXPECT_TRUE(log.containsExactly(platform::LogLevel::Warning, "No Such Product : 0"));
}

TEST_F(EconomyTest, OneKeptPurchaseReceiverAcrossSceneVisits) {
    int built = 0;
    engine.scenes().registerScene("A", [&](platform::Engine& e) {
        ++built;
        // The receiver outlives its scene, so the builder must look for it first; without the test
        // a second visit would add another one.
        if (!frontend::StoreKitManager::find(e))
            e.createNode("StoreKitManager")->addComponent<frontend::StoreKitManager>();
    });
    ASSERT_TRUE(engine.scenes().loadSceneNow("A"));
    frontend::StoreKitManager* first = frontend::StoreKitManager::find(engine);
    ASSERT_NE(first, nullptr);
    // Unlike the first load, this one is only requested, and the two frames after it let it take
    // place.
    engine.scenes().loadScene("A");
    engine.runFrame(0.02);
    engine.runFrame(0.02);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(frontend::StoreKitManager::find(engine), first);
    // One child under the persistent root shows that the second visit made no further receiver
    // there.
    EXPECT_EQ(engine.scenes().persistentRoot()->childCount(), 1u);
}

}  // namespace
