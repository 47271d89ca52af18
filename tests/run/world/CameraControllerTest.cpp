// Camera follow, death view and shake, stepped in whole fixed steps of 0.02 s.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "WorldFixture.h"

namespace run::test {
namespace {

using platform::Vector3;

// Each frame of this length runs one fixed step, so the easing and decay per step can be worked
// out by hand.
constexpr double kStep = 0.02;

struct CameraWorld : World {
    CameraWorld() {
        withPlayer().withCamera({20, 0, 5});
        camera->setPosition({1, 2, 3});
        player->setPosition({100, 10, 20});
        // The controller takes its pitch of 20 and roll of 5 from the scene during the start, so
        // the camera is built with them beforehand.
        startUnfrozen();
        // The pose and the easing state are set again after the start, so each test begins from
        // known values whatever the first frames did to them.
        camera->setPosition({1, 2, 3});
        camera->setLocalEulerAngles({20, 90, 5});
        cameraController->fCurrentCamDir = 90;
        cameraController->fCameraDistance = 30;
        cameraController->fCamShakeImpulse = 0;
    }
};

void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(CameraController, StartTakesPitchAndRollFromTheScene) {
    CameraWorld w;
    EXPECT_FLOAT_EQ(w.cameraController->fCameraRotationX, 20);
    EXPECT_FLOAT_EQ(w.cameraController->fCameraRotationZ, 5);
    EXPECT_EQ(w.cameraController->iCameraState, 0);
    EXPECT_EQ(w.cameraController->tPlayerMesh, w.playerMesh);
}

TEST(CameraController, BeforeLaunchItOnlyTurns) {
    CameraWorld w;
    w.controller->tCurrentAngle = 30;
    w.engine.runFrame(kStep);
    expectNear(w.camera->position(), {1, 2, 3});
    // The target yaw is 90 minus the heading, here 60. One step covers 8 percent of the gap: 90 -
    // 30 * 0.08 = 87.6.
    EXPECT_NEAR(w.camera->localEulerAngles().y, 90 + (60 - 90) * 0.08f, 1e-4f);
    EXPECT_FLOAT_EQ(w.camera->localEulerAngles().x, 20);
}

TEST(CameraController, FollowsBehindAndAboveTheMesh) {
    CameraWorld w;
    w.cameraController->launchGame();
    w.engine.runFrame(kStep);
    // Distance eases from 30 toward 35 by 0.03; x follows at once, z and y with weights 1.
    const float d = 30 + 5 * 0.03f;
    // With the player at (100, 10, 20) and d = 30.15, the camera stands at x = 100 - 30.15 - 10 =
    // 59.85, y = 45 and z = 20. It gets there in one step, as only the distance is eased.
    expectNear(w.camera->position(), {-10 + 100 - d, 10 + 35, 20});
    EXPECT_FLOAT_EQ(w.cameraController->fCameraDistance, d);

    // A heading of 90 puts the camera behind along −z.
    w.controller->tCurrentAngle = 90;
    w.engine.runFrame(kStep);
    const Vector3 dir = w.cameraController->v3CamDirection;
    EXPECT_NEAR(dir.z, -1, 1e-6f);
    // The x part is about -0.0001 instead of 0 because the rotation divides degrees by 57.3.
    EXPECT_NEAR(dir.x, -std::cos(90 / 57.3f), 1e-7f);
}

TEST(CameraController, DeathViewIsHigherFartherAndSteeper) {
    CameraWorld w;
    w.cameraController->launchGame();
    w.engine.runFrame(kStep);
    w.inGame->CurrentEnergy = 0;
    w.engine.runFrame(kStep);  // the frame's check switches the view
    EXPECT_EQ(w.cameraController->iCameraState, 2);
    // The view switched in the frame before, and this one is the first placed by its rules:
    // distance easing toward 60, a height of 30 over the player and no further 10 units back.
    w.engine.runFrame(kStep);
    EXPECT_FLOAT_EQ(w.cameraController->fCameraLerpValue, 60);
    const float d = w.cameraController->fCameraDistance;
    expectNear(w.camera->position(), {100 - d, 10 + 30, 20});
    // Half of the way from the scene's pitch toward 40, every step, not a creep.
    EXPECT_NEAR(w.camera->localEulerAngles().x, 30, 1e-4f);
    w.engine.runFrame(kStep);
    // Each step starts again from the scene's pitch: 20 + (40 - 20) / 2 = 30. Starting from the
    // current pitch would give 35 here.
    EXPECT_NEAR(w.camera->localEulerAngles().x, 30, 1e-4f);
    EXPECT_GT(w.cameraController->fCameraDistance, d);

    // A frozen death (the revive dialog) does not switch; the revive's launch follows again.
    w.cameraController->launchGame();
    // The energy is still 0, so the pause alone keeps the check from switching back to the death
    // view.
    w.inGame->bGamePaused = true;
    w.engine.runFrame(kStep);
    EXPECT_EQ(w.cameraController->iCameraState, 1);
    EXPECT_FLOAT_EQ(w.camera->localEulerAngles().x, 20);
    EXPECT_FLOAT_EQ(w.cameraController->fCameraLerpValue, 35);
}

TEST(CameraController, ShakeImpulseTable) {
    struct Case {
        int value;
        float impulse;  // starting from 0.7
    };
    // Starting from 0.7 tells an ignored value apart from one that sets the impulse: 0, 6 and -1
    // must leave the 0.7 alone.
    const Case cases[] = {{1, 1.0f}, {2, 2.0f}, {3, 1.3f}, {4, 1.5f}, {5, 1.3f}, {0, 0.7f}, {6, 0.7f}, {-1, 0.7f}};
    CameraController c;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        // One controller serves all cases, so the start value is restored each time.
        c.fCamShakeImpulse = 0.7f;
        c.setCameraShakeImpulseValue(k.value);
        EXPECT_FLOAT_EQ(c.fCamShakeImpulse, k.impulse);
    }
}

TEST(CameraController, ShakeDisplacesWithinTheImpulseAndDiesOut) {
    CameraWorld w;
    w.cameraController->setCameraShakeImpulseValue(5);
    w.engine.runFrame(kStep);
    const Vector3 p = w.camera->position();
    EXPECT_FLOAT_EQ(p.x, 1);
    // The impulse bounds the offset on y and z, and x is not shaken. The bound is the full 1.3,
    // because the impulse shrinks only after it has been used.
    EXPECT_LE(std::fabs(p.y - 2), 1.3f);
    EXPECT_LE(std::fabs(p.z - 3), 1.3f);
    EXPECT_NE(p.y, 2);
    // Each step takes off 4 * 0.02 = 8 percent, which leaves 1.196 after the first.
    EXPECT_FLOAT_EQ(w.cameraController->fCamShakeImpulse, 1.3f * (1 - 4 * 0.02f));

    w.frames(53, kStep);  // 1.08 s in all
    EXPECT_GT(w.cameraController->fCamShakeImpulse, 0);
    w.frames(7, kStep);  // 1.2 s
    // Shrinking by 8 percent never reaches zero by itself: 1.3 * 0.92^61 is still about 0.008. The
    // exact 0 shows that a small remainder is cut off, while the 0.014 left after 54 steps was
    // still kept.
    EXPECT_EQ(w.cameraController->fCamShakeImpulse, 0);
    const Vector3 still = w.camera->position();
    w.frames(5, kStep);
    // A tolerance of 0 demands that the camera stand perfectly still once the impulse is gone.
    expectNear(w.camera->position(), still, 0);
}

TEST(CameraController, ShakeReplaysWithTheSameSeed) {
    auto shake = [](uint64_t seed) {
        CameraWorld w;
        // The seed is set after the world has started, so numbers drawn during the start cannot
        // shift the sequence.
        w.engine.random().setSeed(seed);
        w.cameraController->setCameraShakeImpulseValue(2);
        std::vector<float> ys;
        for (int i = 0; i < 10; ++i) {
            w.engine.runFrame(kStep);
            ys.push_back(w.camera->position().y);
        }
        return ys;
    };
    EXPECT_EQ(shake(11), shake(11));
    // Different seeds must give different offsets, or the equality above would also hold for a
    // shake that ignored the generator.
    EXPECT_NE(shake(11), shake(12));
}

TEST(CameraController, RotateAlongYUsesItsOwnDegreeFactor) {
    struct Case {
        Vector3 v;
        float angle;
        Vector3 expected;
    };
    // About 1.57068, slightly less than a true quarter turn, so the expected values are built with
    // the same factor as the code.
    const float r90 = 90 / 57.3f;
    const Case cases[] = {
        {{-1, 0, 0}, 0, {-1, 0, 0}},
        {{-1, 7, 0}, -90, {-std::cos(r90), 0, -std::sin(r90)}},
        {{0, 5, 1}, 90, {std::sin(r90), 0, std::cos(r90)}},
        {{-1, 0, 0}, -180, {-std::cos(2 * r90), 0, -std::sin(2 * r90)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // The cases with a height of 7 and 5 expect y = 0, as the rotation drops the height
        // instead of passing it on.
        expectNear(CameraController::rotateAlongY(c.v, c.angle), c.expected, 1e-6f);
    }
    // 57.3 rather than 180/π: a quarter turn leaves a trace of the other axis.
    EXPECT_NEAR(CameraController::rotateAlongY({0, 0, 1}, 90).z, 1.157e-4f, 1e-6f);
}

TEST(CameraController, WithoutPlayerItStillTurnsAndShakes) {
    World w;
    w.withCamera();
    w.startUnfrozen();
    w.cameraController->launchGame();
    w.cameraController->setCameraShakeImpulseValue(1);
    w.frames(5, kStep);
    EXPECT_TRUE(w.log.contains("CameraController: no \"PlayerRotation/PlayerMesh\""));
    // Five steps bring the impulse from 1 to about 0.66, so the missing player is logged but does
    // not stop the update before the shake.
    EXPECT_LT(w.cameraController->fCamShakeImpulse, 1.0f);
}

}  // namespace
}  // namespace run::test
