// Diamonds and the timed power-ups: catch distances, the run's count (double diamonds' too),
// each kind's time, item flight and hiding.
#include <gtest/gtest.h>

#include <cmath>

#include "WorldFixture.h"
#include "platform/render/MeshRenderer.h"
#include "run/PowerupScript.h"
#include "session/StatusKeys.h"

namespace run::test {
namespace {

using platform::MeshRenderer;
using platform::Store;
using platform::Vector3;

// Fixed frame length for the timing tests: 50 frames make one second, so 500 frames are 10 s and
// 1000 frames cover a whole 20 s power-up.
constexpr double kStep = 0.02;

// A world with the player at the origin and sound attached, so an item's coordinates are also its
// offset from the runner until a test moves one of them. The test calls startUnfrozen() itself,
// after adding the items that have to be there at the start.
struct PickupWorld : World {
    explicit PickupWorld(int levelCurrency = -1) {
        // Stored before the player is built, because the run's count is taken from this key. A
        // negative argument leaves the key unset, which differs from storing 0.
        if (levelCurrency >= 0) Store::setInt(session::key::levelCurrency, levelCurrency);
        withPlayer().withSound();
        player->setPosition({0, 0, 0});
    }

    // An item far away; visible parts as the templates have them.
    PowerupScript* item(PowerUps type, const Vector3& at = {5000, 0, 0}) {
        // Any kind but Currency gets the name "Pickup" and a single "Center" mesh; a diamond gets
        // "A_Crystal" and "Shadow". Checks through shown() must ask for the child names of the
        // right kind.
        platform::Node* n = engine.createNode(type == PowerUps::Currency ? "Diamond" : "Pickup");
        n->setPosition(at);
        auto* s = n->addComponent<PowerupScript>(type, 1);
        if (type == PowerUps::Currency) {
            n->createChild("A_Crystal")->addComponent<MeshRenderer>();
            n->createChild("Shadow")->addComponent<MeshRenderer>();
        } else {
            n->createChild("Center")->addComponent<MeshRenderer>();
        }
        return s;
    }
};

// Reads the mesh switch rather than the node's active flag, since a hidden diamond keeps its node
// active. The child and its renderer are dereferenced unchecked, so the name must be one that
// item() created for this kind.
bool shown(PowerupScript* s, const char* child) {
    return s->node()->findDescendant(child)->getComponent<MeshRenderer>()->enabled();
}

// A missing key and a stored 0 both give a count of 0, and any other stored value is carried on.
// The radius and the activity check show the state before anything is collected.
TEST(Powerups, RunCountStartsFromTheStoredCurrency) {
    struct Case {
        int stored;  // −1: no key
        int expected;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{37, 37}}) {
        SCOPED_TRACE(c.stored);
        PickupWorld w(c.stored);
        w.startUnfrozen();
        EXPECT_EQ(w.powerups->getCurrencyUnits(), c.expected);
        EXPECT_FLOAT_EQ(w.powerups->getMagnetismRadius(), 200);
        EXPECT_EQ(w.powerups->iPowerupCount, 3);  // magnet, shield, double diamonds
        EXPECT_FALSE(w.powerups->isPowerupActive());
    }
}

// The radii are squared distances: 200 means about 14.14 units and 2500 means 50. An item is
// caught when its squared distance is below the radius, so 14 (196) is caught and 15 (225) is not;
// under the magnet 49 (2401) is caught and 51 (2601) is not.
TEST(Powerups, DiamondCatchDistance) {
    struct Case {
        const char* what;
        Vector3 at;
        bool magnet;
        bool caught;
    };
    const Case cases[] = {
        {"exactly sqrt 200 away", {10, 10, 0}, false, false},
        {"14 away", {14, 0, 0}, false, true},
        {"15 away", {0, 0, 15}, false, false},
        {"49 away under the magnet", {0, 0, 49}, true, true},
        {"51 away under the magnet", {51, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickupWorld w(5);
        PowerupScript* diamond = w.item(PowerUps::Currency);
        w.startUnfrozen();
        // Collected before the frame that measures the distance, so that frame already uses the
        // wider radius.
        if (c.magnet) w.powerups->collectedPowerup(PowerUps::Magnetism);
        // The diamond waits 5000 units away during the start and is moved in only now, so the
        // single frame below decides the catch.
        diamond->node()->setPosition(c.at);
        w.frames(1);
        EXPECT_EQ(diamond->PUState, c.caught ? 1 : 0);
        EXPECT_EQ(w.powerups->getCurrencyUnits(), c.caught ? 6 : 5);
        EXPECT_EQ(w.sound->isPlaying(PowerupSounds::CurrencyCollection), c.caught);
        EXPECT_FLOAT_EQ(diamond->fCatchRadius, c.magnet ? 2500 : 200);
    }
}

TEST(Powerups, MagnetLastsTwentyUnfrozenSeconds) {
    PickupWorld w;
    w.startUnfrozen();
    w.powerups->collectedPowerup(PowerUps::Magnetism);
    EXPECT_EQ(Store::getInt(session::key::isPowerUp), 1);
    EXPECT_TRUE(w.powerups->isPowerupActive(PowerUps::Magnetism));
    EXPECT_FALSE(w.powerups->isPowerupActive(PowerUps::Currency));
    EXPECT_FLOAT_EQ(w.powerups->getMagnetismRadius(), 2500);
    EXPECT_FALSE(w.sound->isPlaying(PowerupSounds::CurrencyCollection));

    w.frames(500, kStep);  // 10 s
    // The key holds the share of time left, not seconds: 10 of 20 s used leaves 0.5. The value is
    // kept to compare it exactly after the pause.
    const float half = Store::getFloat(session::key::PowerUpTime);
    EXPECT_NEAR(half, 0.5f, 0.01f);

    w.inGame->bGamePaused = true;  // a 10-s pause does not count
    w.frames(500, kStep);
    EXPECT_FLOAT_EQ(Store::getFloat(session::key::PowerUpTime), half);
    w.inGame->bGamePaused = false;

    // 490 frames are 9.8 s, which makes 19.8 s of running with the first 10 s. The 15 frames after
    // that reach 20.1 s, so the end is pinned between these two points.
    w.frames(490, kStep);
    EXPECT_TRUE(w.powerups->isPowerupActive());
    w.frames(15, kStep);
    EXPECT_FALSE(w.powerups->isPowerupActive());
    EXPECT_EQ(Store::getInt(session::key::isPowerUp), 0);
    EXPECT_FLOAT_EQ(w.powerups->getMagnetismRadius(), 200);

    // After the magnet a diamond 15 away stays where it is.
    PowerupScript* diamond = w.item(PowerUps::Currency);
    // One frame far away first, then the move to 15 units. The squared distance of 225 lies above
    // 200 but well below 2500, so a magnet radius left behind would show up as a catch.
    w.frames(1);
    diamond->node()->setPosition({15, 0, 0});
    w.frames(1);
    EXPECT_EQ(diamond->PUState, 0);
}

// The later kinds run on their own clocks and keys beside the magnet's, and each ends after its
// 20 unfrozen seconds without touching the others.
TEST(Powerups, ShieldAndDoubleDiamondsLastTwentyUnfrozenSecondsEach) {
    // Ties a kind to its own two store keys, so the same steps can check that neither kind writes
    // to the magnet's keys or loses its own.
    struct Kind {
        PowerUps type;
        const platform::StoreKey& active;
        const platform::StoreKey& timeLeft;
    };
    const Kind kinds[] = {
        {PowerUps::Shield, session::key::isShield, session::key::ShieldTime},
        {PowerUps::DoubleDiamonds, session::key::isDoubleDiamonds, session::key::DoubleDiamondsTime},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(static_cast<int>(k.type));
        PickupWorld w;
        w.startUnfrozen();
        w.powerups->collectedPowerup(PowerUps::Magnetism);
        w.frames(250, kStep);  // the magnet has 5 s on the new kind
        w.powerups->collectedPowerup(k.type);
        EXPECT_TRUE(w.powerups->isPowerupActive(k.type));
        EXPECT_EQ(Store::getInt(k.active), 1);
        // Starting another kind leaves the magnet's wide radius in force.
        EXPECT_FLOAT_EQ(w.powerups->getMagnetismRadius(), 2500);

        // 10 s more: the new kind has used 10 of 20 s (0.5 left), the magnet 15 of 20 s (0.25
        // left). The pause that follows must cost neither of them any time.
        w.frames(500, kStep);
        EXPECT_NEAR(Store::getFloat(k.timeLeft), 0.5f, 0.01f);
        EXPECT_NEAR(Store::getFloat(session::key::PowerUpTime), 0.25f, 0.01f);
        w.inGame->bGamePaused = true;
        w.frames(500, kStep);
        w.inGame->bGamePaused = false;

        // 5.2 s more brings the magnet to 20.2 s and the new kind to 15.2 s.
        w.frames(260, kStep);  // the magnet ends; the new kind and its keys stay
        EXPECT_FALSE(w.powerups->isPowerupActive(PowerUps::Magnetism));
        EXPECT_EQ(Store::getInt(session::key::isPowerUp), 0);
        EXPECT_TRUE(w.powerups->isPowerupActive(k.type));
        EXPECT_EQ(Store::getInt(k.active), 1);
        // 4.6 s more puts the new kind at 19.8 s, still on; the next 0.3 s takes it to 20.1 s and
        // ends it.
        w.frames(230, kStep);
        EXPECT_TRUE(w.powerups->isPowerupActive(k.type));
        w.frames(15, kStep);
        EXPECT_FALSE(w.powerups->isPowerupActive(k.type));
        EXPECT_FALSE(w.powerups->isPowerupActive());
        EXPECT_EQ(Store::getInt(k.active), 0);
    }
}

// The count runs 10, 11 with a plain catch, 15 after two doubled ones, and 16 once the time is
// over. Doubling applies at the moment of the catch and does not change what was counted before.
TEST(Powerups, DoubleDiamondsCountEachCaughtDiamondTwiceWhileOn) {
    PickupWorld w(10);
    w.startUnfrozen();
    // Brings in a fresh diamond, lets it pass one frame out of reach, then puts it 5 units from
    // the runner (25 against 200), so it is caught even without the magnet. Each call therefore
    // takes two frames of power-up time.
    auto catchOne = [&] {
        PowerupScript* diamond = w.item(PowerUps::Currency);
        w.frames(1, kStep);
        diamond->node()->setPosition({5, 0, 0});
        w.frames(1, kStep);
        EXPECT_EQ(diamond->PUState, 1);
    };
    catchOne();
    EXPECT_EQ(w.powerups->getCurrencyUnits(), 11);

    // Caught as an item on the track, as the runner does.
    PowerupScript* pickup = w.item(PowerUps::DoubleDiamonds);
    w.frames(1, kStep);
    pickup->node()->setPosition({5, 0, 0});
    w.frames(1, kStep);
    ASSERT_TRUE(w.powerups->isPowerupActive(PowerUps::DoubleDiamonds));
    EXPECT_EQ(w.powerups->getCurrencyUnits(), 11);  // the pickup itself is no diamond
    EXPECT_FLOAT_EQ(w.powerups->getMagnetismRadius(), 200);
    catchOne();
    catchOne();
    EXPECT_EQ(w.powerups->getCurrencyUnits(), 15);

    // 20 s on top of the four frames spent in the two catches, so the time is surely over.
    w.frames(1000, kStep);
    ASSERT_FALSE(w.powerups->isPowerupActive(PowerUps::DoubleDiamonds));
    catchOne();
    EXPECT_EQ(w.powerups->getCurrencyUnits(), 16);
}

// 30 s pass in all, more than one magnet lasts, yet it is still on: the second pickup sets the
// clock back to the full 20 s. It does not add to the rest, as 15 s later 0.25 is left.
TEST(Powerups, CollectingTheMagnetAgainRestartsItsTime) {
    PickupWorld w;
    w.startUnfrozen();
    w.powerups->collectedPowerup(PowerUps::Magnetism);
    w.frames(750, kStep);  // 15 s
    w.powerups->collectedPowerup(PowerUps::Magnetism);
    w.frames(750, kStep);
    EXPECT_TRUE(w.powerups->isPowerupActive());
    EXPECT_NEAR(Store::getFloat(session::key::PowerUpTime), 0.25f, 0.01f);
}

TEST(Powerups, TheReviveDialogKeepsTheMagnet) {
    PickupWorld w;
    w.startUnfrozen();
    w.powerups->collectedPowerup(PowerUps::Magnetism);
    w.frames(250, kStep);
    w.inGame->bGamePaused = true;
    // Despite its name this call spares the magnet: it stays active, its key stays 1, and its
    // clock merely stands still during the pause.
    w.powerups->deactivateAllPowerups();
    w.frames(250, kStep);
    EXPECT_TRUE(w.powerups->isPowerupActive(PowerUps::Magnetism));
    EXPECT_EQ(Store::getInt(session::key::isPowerUp), 1);
    w.inGame->bGamePaused = false;
    // 5 s before the dialog plus 14 s now; the 5 paused seconds are not counted. The final 60
    // frames reach 20.2 s and end it.
    w.frames(700, kStep);  // 19 s of running in all
    EXPECT_TRUE(w.powerups->isPowerupActive());
    w.frames(60, kStep);
    EXPECT_FALSE(w.powerups->isPowerupActive());
}

// The shield and double diamonds do not outlast a death: the revive dialog ends them, while the
// magnet keeps its time.
TEST(Powerups, TheReviveDialogEndsTheShieldAndDoubleDiamonds) {
    PickupWorld w;
    w.startUnfrozen();
    for (PowerUps k : {PowerUps::Magnetism, PowerUps::Shield, PowerUps::DoubleDiamonds})
        w.powerups->collectedPowerup(k);
    w.inGame->bGamePaused = true;
    w.powerups->deactivateAllPowerups();
    EXPECT_TRUE(w.powerups->isPowerupActive(PowerUps::Magnetism));
    EXPECT_FALSE(w.powerups->isPowerupActive(PowerUps::Shield));
    EXPECT_FALSE(w.powerups->isPowerupActive(PowerUps::DoubleDiamonds));
    EXPECT_EQ(Store::getInt(session::key::isPowerUp), 1);
    EXPECT_EQ(Store::getInt(session::key::isShield), 0);
    EXPECT_EQ(Store::getInt(session::key::isDoubleDiamonds), 0);
}

// Numbers outside the known kinds must neither start a power-up nor write the magnet's key, and
// switching off an unknown kind must be harmless too. The log message carries the refused number.
TEST(Powerups, UnknownKindsAreRefused) {
    PickupWorld w;
    w.startUnfrozen();
    w.powerups->collectedPowerup(7);
    w.powerups->collectedPowerup(-1);
    w.powerups->deactivatePowerup(7);
    EXPECT_FALSE(w.powerups->isPowerupActive());
    EXPECT_EQ(Store::getInt(session::key::isPowerUp), 0);
    EXPECT_TRUE(w.log.contains("PowerupsMainController: collected an unknown power-up 7"));
}

TEST(Powerups, CollectedDiamondFliesIntoTheRunnerAndIsHidden) {
    PickupWorld w;
    PowerupScript* diamond = w.item(PowerUps::Currency);
    w.startUnfrozen();
    w.player->setPosition({100, 0, 0});
    // 10 units from the runner, a squared distance of 100, so the first frame catches it. That
    // frame only changes the state; the flight begins with the next one.
    diamond->node()->setPosition({110, 0, 0});
    w.frames(1, kStep);
    ASSERT_EQ(diamond->PUState, 1);
    w.frames(1, kStep);
    // e = 0.02: a tenth of the way, and the scale is down to the target at once.
    EXPECT_NEAR(diamond->node()->position().x, 109, 1e-3f);
    EXPECT_NEAR(diamond->node()->localScale().x, 0.01f, 1e-6f);
    // Eleven flight frames in all, 0.22 s, enough for the flight to finish. Hiding switches off
    // both meshes but leaves the node active.
    w.frames(10, kStep);
    EXPECT_FALSE(shown(diamond, "A_Crystal"));
    EXPECT_FALSE(shown(diamond, "Shadow"));
    EXPECT_TRUE(diamond->node()->activeSelf());

    // Makes a used item fresh again: waiting state, meshes on, and the scale back from 0.01 to 1.
    diamond->initPowerupScript();
    EXPECT_EQ(diamond->PUState, 0);
    EXPECT_TRUE(shown(diamond, "A_Crystal"));
    EXPECT_TRUE(shown(diamond, "Shadow"));
    EXPECT_FLOAT_EQ(diamond->node()->localScale().x, 1);
}

TEST(Powerups, CollectedMagnetFliesAheadAndAboveAndOnlyHidesItsCentre) {
    PickupWorld w;
    PowerupScript* magnet = w.item(PowerUps::Magnetism);
    w.startUnfrozen();
    magnet->node()->setPosition({10, 0, 0});
    w.frames(1, kStep);
    ASSERT_EQ(magnet->PUState, 1);
    EXPECT_TRUE(w.powerups->isPowerupActive(PowerUps::Magnetism));
    w.frames(1, kStep);
    // e = 0.02 of 0.8: 2.5 % of the way to (2, 5, 0).
    EXPECT_NEAR(magnet->node()->position().x, 10 + (2 - 10) * 0.025f, 1e-4f);
    EXPECT_NEAR(magnet->node()->position().y, 5 * 0.025f, 1e-4f);
    EXPECT_EQ(magnet->v3CurrencyLerpPosition.y, 5);
    // The flight is at about 0.22 of its 0.8 here, so the centre goes dark long before the end of
    // the way.
    w.frames(10, kStep);
    EXPECT_FALSE(shown(magnet, "Center"));
    EXPECT_TRUE(magnet->node()->activeSelf());
}

// A hidden diamond is left where it was hidden (a hundred of them would otherwise be moved onto
// the runner every frame), whatever the magnet does meanwhile, and comes back whole when placed.
TEST(Powerups, AHiddenDiamondRestsUntilPlacedAgain) {
    PickupWorld w;
    PowerupScript* diamond = w.item(PowerUps::Currency);
    platform::Node* n = diamond->node();
    w.startUnfrozen();
    w.player->setPosition({100, 0, 0});
    n->setPosition({110, 0, 0});
    w.frames(15, kStep);
    ASSERT_FALSE(shown(diamond, "A_Crystal"));
    // Taken after the diamond is hidden, so the flight's own moves are not counted. From here on
    // the transform must not change at all.
    const uint32_t version = n->transformVersion();
    const Vector3 at = n->position(), scale = n->localScale();

    w.player->setPosition({400, 0, 0});
    w.frames(20, kStep);
    w.powerups->collectedPowerup(PowerUps::Magnetism);  // its own flight would go ahead and above
    w.frames(20, kStep);
    EXPECT_EQ(n->transformVersion(), version);
    EXPECT_EQ(n->position(), at);
    EXPECT_EQ(n->localScale(), scale);
    EXPECT_FALSE(shown(diamond, "Shadow"));
    EXPECT_EQ(w.powerups->getCurrencyUnits(), 1);

    // Placed again, as the generator does: waiting, shown, full size, and caught as before.
    n->setPosition({1000, 0, 0});
    // Called after the new position is set. At 600 units from the runner the diamond is out of
    // reach even for the magnet, so the frame below must leave it waiting.
    diamond->initPowerupScript();
    w.frames(1, kStep);
    EXPECT_EQ(diamond->PUState, 0);
    EXPECT_TRUE(shown(diamond, "A_Crystal"));
    EXPECT_EQ(n->localScale(), Vector3(1, 1, 1));
    // A squared distance of 1600 is under the magnet's 2500 but far over the plain 200, so this
    // catch depends on the magnet still running.
    w.player->setPosition({960, 0, 0});  // 40 away: within reach under the magnet
    w.frames(1, kStep);
    ASSERT_EQ(diamond->PUState, 1);
    EXPECT_EQ(w.powerups->getCurrencyUnits(), 2);
    w.frames(1, kStep);
    // With the magnet on, a diamond takes the magnet's flight: toward 2 ahead of the runner (962)
    // and 5 up, at 2.5 % a frame instead of 10 %. After one frame x is 999.05.
    EXPECT_NEAR(n->position().x, 1000 + (962 - 1000) * 0.025f, 1e-3f);  // 2.5 % of the way in
    EXPECT_NEAR(n->position().y, 5 * 0.025f, 1e-4f);
    w.frames(15, kStep);
    EXPECT_FALSE(shown(diamond, "A_Crystal"));
}

// An item must first come near before being left behind can hide it. The diamond (about 153 away)
// and the first magnet (150) are near enough to be marked; the one at 250 is not.
TEST(Powerups, PassedItemsAreHiddenOnlyAfterComingNear) {
    PickupWorld w;
    PowerupScript* diamond = w.item(PowerUps::Currency, {150, 0, 30});
    PowerupScript* magnet = w.item(PowerUps::Magnetism, {0, 0, 150});
    PowerupScript* farAway = w.item(PowerUps::Magnetism, {0, 0, 250});
    w.startUnfrozen();
    w.frames(1);
    EXPECT_TRUE(diamond->bDestroyWhenFarFlag);
    EXPECT_FALSE(farAway->bDestroyWhenFarFlag);
    // All three are now more than 400 away, so only the earlier mark tells them apart. A marked
    // diamond loses its meshes while its node stays active; a marked magnet has its whole node
    // switched off.
    w.player->setPosition({-400, 0, 0});
    w.frames(1);
    EXPECT_FALSE(shown(diamond, "A_Crystal"));
    EXPECT_TRUE(diamond->node()->activeSelf());
    EXPECT_FALSE(magnet->node()->activeSelf());
    EXPECT_TRUE(farAway->node()->activeSelf());

    // Placed again by the generator: collectable again.
    magnet->initPowerupScript();
    EXPECT_TRUE(magnet->node()->activeSelf());
    EXPECT_FALSE(magnet->bDestroyWhenFarFlag);
}

// A diamond 3 units away is well within reach, yet five paused frames leave it waiting. The first
// frame after the pause catches it, so the pause delays the catch and does not lose it.
TEST(Powerups, NothingMovesWhileFrozen) {
    PickupWorld w;
    PowerupScript* diamond = w.item(PowerUps::Currency);
    w.startUnfrozen();
    w.inGame->bGamePaused = true;
    diamond->node()->setPosition({3, 0, 0});
    w.frames(5);
    EXPECT_EQ(diamond->PUState, 0);
    w.inGame->bGamePaused = false;
    w.frames(1);
    EXPECT_EQ(diamond->PUState, 1);
}

// Uses the plain World, without a player or any meshes. Updating and resetting the item must both
// cope with that, and the absent runner is reported in the log.
TEST(Powerups, ItemsWithoutARunnerDoNothing) {
    World w;
    platform::Node* n = w.engine.createNode("Diamond");
    auto* diamond = n->addComponent<PowerupScript>(PowerUps::Currency, 1);
    w.frames(3);
    diamond->initPowerupScript();  // no meshes: nothing to switch
    EXPECT_EQ(diamond->PUState, 0);
    EXPECT_TRUE(w.log.contains("PowerupScript: no \"Player\" node"));
}

}  // namespace
}  // namespace run::test
