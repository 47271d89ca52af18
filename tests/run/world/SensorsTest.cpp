// The runner's front and sides sensors with real contacts from the physics step, the game's
// layer matrix, and the runner's real stumble logic.
#include <gtest/gtest.h>

#include "WorldFixture.h"

namespace run::test {
namespace {

using platform::Vector3;

const Vector3 kOnFront{7, 5, 0};
const Vector3 kOnSidesOnly{0, 5, 4};
const Vector3 kAway{500, 500, 500};

struct SensorWorld : World {
    SensorWorld() {
        withPlayer().withEnemy().withCamera().withSensors();
        startUnfrozen();
    }
    // Runs frames until one fixed step (with its contact reports) has passed.
    void step() {
        const double before = engine.time().fixedTime;
        for (int i = 0; i < 4 && engine.time().fixedTime == before; ++i) engine.runFrame(kFrame60);
    }
    void touch(platform::Node* n, const Vector3& at) {
        n->setPosition(at);
        step();
    }
    void separate(platform::Node* n) { touch(n, kAway); }
};

TEST(Sensors, FrontContactEndsTheRunAndDisarmsTheSides) {
    SensorWorld w;
    platform::Node* obstacle = w.box("Obstacle", RunLayers::kObstacle);
    w.touch(obstacle, kOnFront);
    EXPECT_EQ(w.inGame->getCurrentEnergy(), 0);
    EXPECT_TRUE(w.inGame->isEnergyZero());
    EXPECT_FALSE(w.sidesScript->isSidesColliderActive());
    EXPECT_TRUE(w.frontScript->isFrontColliderActive());
    EXPECT_FLOAT_EQ(w.cameraController->fCamShakeImpulse, 1.3f);
    EXPECT_FALSE(w.enemyController->isEnemyActive());

    // Each front contact of a step counts: two obstacles at once leave the energy at −100.
    SensorWorld two;
    platform::Node* a = two.box("A", RunLayers::kObstacle);
    platform::Node* b = two.box("B", RunLayers::kObstacle);
    a->setPosition({7, 5, -2});
    two.touch(b, {7, 5, 2});
    EXPECT_EQ(two.inGame->getCurrentEnergy(), -100);
}

// The obstacle a shield took trips nobody on the way through; another one still does.
TEST(Sensors, AShieldTakesAFrontHitAndItsObstacleThenPassesTheSides) {
    SensorWorld w;
    w.powerups->collectedPowerup(PowerUps::Shield);
    platform::Node* taken = w.box("Obstacle", RunLayers::kObstacle);
    w.touch(taken, kOnFront);
    EXPECT_EQ(w.inGame->getCurrentEnergy(), 100);
    EXPECT_FALSE(w.powerups->isPowerupActive(PowerUps::Shield));
    w.touch(taken, kOnSidesOnly);
    EXPECT_EQ(w.enemyController->iEnemyState, 0);
    EXPECT_EQ(w.inGame->getCurrentEnergy(), 100);

    w.separate(taken);
    w.touch(w.box("Other", RunLayers::kObstacle), kOnSidesOnly);
    EXPECT_EQ(w.enemyController->iEnemyState, 2);
}

TEST(Sensors, SideContactStumblesAndASecondOneWhileChasedEndsTheRun) {
    SensorWorld w;
    platform::Node* obstacle = w.box("Obstacle", RunLayers::kObstacle);
    w.controller->iLanePosition = 1;
    w.controller->iLastLanePosition = 0;

    w.touch(obstacle, kOnSidesOnly);
    EXPECT_EQ(w.inGame->getCurrentEnergy(), 100);
    EXPECT_EQ(w.enemyController->iEnemyState, 2);  // closing in
    EXPECT_EQ(w.controller->iLanePosition, 0);     // back toward the previous lane
    EXPECT_TRUE(w.frontScript->isFrontColliderActive());
    EXPECT_TRUE(w.sidesScript->isSidesColliderActive());
    EXPECT_FLOAT_EQ(w.cameraController->fCamShakeImpulse, 1.0f);

    w.separate(obstacle);
    w.touch(obstacle, kOnSidesOnly);
    EXPECT_TRUE(w.inGame->isEnergyZero());
    EXPECT_EQ(w.enemyController->iEnemyState, 0);  // caught
    // The catching contact disarmed the front sensor, and nothing re-armed it.
    EXPECT_FALSE(w.frontScript->isFrontColliderActive());
}

TEST(Sensors, OnlyObstaclesCount) {
    struct Case {
        const char* what;
        int layer;
        bool counts;
    };
    const Case cases[] = {
        {"obstacle", RunLayers::kObstacle, true},      {"ground", RunLayers::kGround, false},
        {"pickup", RunLayers::kPickup, false},         {"enemy", RunLayers::kEnemy, false},
        {"default layer", RunLayers::kDefault, false}, {"another sensor", RunLayers::kPlayerSensor, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SensorWorld atFront;
        atFront.touch(atFront.box("Thing", c.layer), kOnFront);
        EXPECT_EQ(atFront.inGame->isEnergyZero(), c.counts);
        SensorWorld atSide;
        atSide.touch(atSide.box("Thing", c.layer), kOnSidesOnly);
        EXPECT_EQ(atSide.enemyController->iEnemyState, c.counts ? 2 : 0);
    }
    EXPECT_TRUE(RunLayers::layersTouch(RunLayers::kObstacle, RunLayers::kPlayerSensor));
    EXPECT_FALSE(RunLayers::layersTouch(RunLayers::kPlayerSensor, RunLayers::kPlayerSensor));
    EXPECT_FALSE(RunLayers::layersTouch(RunLayers::kObstacle, 40));
}

TEST(Sensors, SideContactsOfADeadRunnerChangeNothing) {
    for (int energy : {0, -100}) {
        SCOPED_TRACE(energy);
        SensorWorld w;
        w.inGame->CurrentEnergy = energy;
        w.touch(w.box("Obstacle", RunLayers::kObstacle), kOnSidesOnly);
        EXPECT_EQ(w.inGame->getCurrentEnergy(), energy);
        EXPECT_EQ(w.enemyController->iEnemyState, 0);
        EXPECT_TRUE(w.frontScript->isFrontColliderActive());
        EXPECT_FLOAT_EQ(w.cameraController->fCamShakeImpulse, 0.0f);
    }
}

TEST(Sensors, ARevivedRunnerMeetsObstaclesAgain) {
    struct Case {
        const char* what;
        Vector3 fatal;
        int enemyState;  // 2: chasing, so a side contact is a catch
    };
    const Case cases[] = {{"after a front hit", kOnFront, 0}, {"after a catch", kOnSidesOnly, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SensorWorld w;
        platform::Node* obstacle = w.box("Obstacle", RunLayers::kObstacle);
        w.enemyController->iEnemyState = c.enemyState;
        w.touch(obstacle, c.fatal);
        ASSERT_TRUE(w.inGame->isEnergyZero());
        w.separate(obstacle);
        w.frames(5);
        EXPECT_FALSE(w.frontScript->isFrontColliderActive() && w.sidesScript->isSidesColliderActive());

        // Revived, and the enemy has fallen back.
        w.inGame->CurrentEnergy = 100;
        w.enemyController->iEnemyState = 0;
        w.frames(1);
        EXPECT_TRUE(w.frontScript->isFrontColliderActive());
        EXPECT_TRUE(w.sidesScript->isSidesColliderActive());
        w.touch(obstacle, kOnSidesOnly);
        EXPECT_EQ(w.enemyController->iEnemyState, 2);
        EXPECT_EQ(w.inGame->getCurrentEnergy(), 100);
        w.separate(obstacle);
        w.touch(obstacle, kOnFront);
        EXPECT_TRUE(w.inGame->isEnergyZero());
    }
}

TEST(Sensors, PassThroughSensorsReportNothing) {
    SensorWorld w;
    w.controller->setColliderTrigger(true);  // as after a paid revive
    platform::Node* obstacle = w.box("Obstacle", RunLayers::kObstacle);
    w.touch(obstacle, kOnSidesOnly);
    w.separate(obstacle);
    w.touch(obstacle, kOnFront);
    w.step();
    EXPECT_EQ(w.inGame->getCurrentEnergy(), 100);
    EXPECT_EQ(w.enemyController->iEnemyState, 0);
    EXPECT_TRUE(w.frontScript->isFrontColliderActive());
    EXPECT_TRUE(w.sidesScript->isSidesColliderActive());

    // Turned solid while still inside: nothing until the runner leaves and touches again.
    w.controller->setColliderTrigger(false);
    w.step();
    EXPECT_EQ(w.inGame->getCurrentEnergy(), 100);
    w.separate(obstacle);
    w.touch(obstacle, kOnFront);
    EXPECT_TRUE(w.inGame->isEnergyZero());
}

TEST(Sensors, SameStepContactsFollowTheReportOrder) {
    // One obstacle over both boxes. The front box was added first, so it hears first: the run
    // ends and the side contact finds the energy at zero.
    {
        SensorWorld w;
        platform::Node* wall = w.engine.createNode("Wall");
        wall->setPosition(kAway);
        wall->addComponent<platform::BoxCollider>(Vector3{20, 4, 20})->setLayer(RunLayers::kObstacle);
        w.touch(wall, {3, 5, 0});
        EXPECT_EQ(w.inGame->getCurrentEnergy(), 0);
        EXPECT_EQ(w.enemyController->iEnemyState, 0);
    }
    // Sides first: the harmless stumble re-arms the front, whose contact still ends the run.
    {
        World w;
        w.withPlayer().withEnemy().withCamera();
        RunLayers::applyCollisionMatrix(w.engine.system<platform::PhysicsWorld>());
        w.sides = w.engine.createNode("PlayerSidesCollider");
        w.sides->setPosition({0, 5, 0});
        w.sidesBox = w.sides->addComponent<platform::BoxCollider>(Vector3{4, 4, 10});
        w.sidesBox->setLayer(RunLayers::kPlayerSensor);
        w.sidesScript = w.sides->addComponent<PlayerSidesColliderScript>();
        w.front = w.engine.createNode("PlayerFrontCollider");
        w.front->setPosition(kOnFront);
        w.frontBox = w.front->addComponent<platform::BoxCollider>(Vector3{2, 4, 8});
        w.frontBox->setLayer(RunLayers::kPlayerSensor);
        w.frontScript = w.front->addComponent<PlayerFrontColliderScript>();
        w.startUnfrozen();
        platform::Node* wall = w.engine.createNode("Wall");
        wall->setPosition({3, 5, 0});
        wall->addComponent<platform::BoxCollider>(Vector3{20, 4, 20})->setLayer(RunLayers::kObstacle);
        w.frames(3);
        EXPECT_EQ(w.inGame->getCurrentEnergy(), 0);
        EXPECT_EQ(w.enemyController->iEnemyState, 2);
    }
}

TEST(Sensors, MissingPeersAreReportedAndContactsDoNotCrash) {
    World w;
    w.withSensors();
    w.startUnfrozen();
    platform::Node* obstacle = w.box("Obstacle", RunLayers::kObstacle);
    obstacle->setPosition(kOnSidesOnly);
    w.frames(3);
    EXPECT_TRUE(w.log.contains("PlayerFrontColliderScript: no InGameScript"));
    EXPECT_TRUE(w.log.contains("PlayerSidesColliderScript: no ControllerScript"));
    // The side contact still disarms the front sensor; with no runner nothing re-arms it.
    EXPECT_FALSE(w.frontScript->isFrontColliderActive());
    EXPECT_TRUE(w.sidesScript->isSidesColliderActive());
}

}  // namespace
}  // namespace run::test
