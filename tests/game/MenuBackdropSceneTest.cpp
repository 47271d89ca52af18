// Behind the main menu: the runner idles on the track, in view of a camera that keeps drifting
// slowly around it.
#include "FrontSceneFixture.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderQueue.h"

namespace fronttest {
namespace {

using platform::Vector3;

class MenuBackdropSceneTest : public FrontSceneFixture {};

// Whether every corner of the box lands on the screen of a 540 × 960 view.
bool onScreen(const platform::Camera& camera, const platform::Bounds& b) {
    const platform::CameraView view = platform::RenderQueue::view(camera, 540.0f / 960.0f);
    const float* m = view.viewProjection;
    // The three bits of k choose min or max on each axis: k = 5 is binary 101 and gives max x, min
    // y, max z.
    for (int k = 0; k < 8; ++k) {
        const Vector3 p{k & 1 ? b.max.x : b.min.x, k & 2 ? b.max.y : b.min.y, k & 4 ? b.max.z : b.min.z};
        // The matrix is stored by columns, so a row's factors lie four apart. The depth row is not
        // computed, as only the place on the screen matters.
        const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        // A w of zero or less puts the corner at or behind the camera. It is tested first because
        // dividing by it could mirror the corner back into view.
        if (w <= 0 || std::abs(x / w) > 1 || std::abs(y / w) > 1) return false;
    }
    return true;
}

TEST_F(MenuBackdropSceneTest, TheRunnerIdlesInViewWhileTheCameraDriftsSlowly) {
    load("MenuScene");
    platform::Node* runner = node("MenuBackdrop/Prisoner");
    platform::Node* cameraNode = node("Main Camera");
    ASSERT_TRUE(runner && cameraNode);
    auto* clips = runner->getComponent<platform::ClipPlayer>();
    ASSERT_TRUE(clips);
    EXPECT_TRUE(clips->isPlaying("idle"));
    auto* body = runner->getComponentInChildren<platform::MeshRenderer>();
    ASSERT_TRUE(body && body->followsSkin());
    const auto* camera = cameraNode->getComponent<platform::Camera>();
    EXPECT_TRUE(node("MenuBackdrop")->getComponentInChildren<platform::MeshRenderer>() != nullptr);

    const Vector3 first = cameraNode->position();
    float farthest = 0, longestStep = 0;
    Vector3 last = first;
    // The camera is measured on each of the 1200 frames, the box only on every 30th, which makes
    // 40 checks.
    for (int f = 0; f < 60 * 20; ++f) {  // over half of a swing
        frame();
        if (f % 30 == 0) {
            EXPECT_TRUE(onScreen(*camera, body->worldBounds())) << "at frame " << f;
        }
        longestStep = std::max(longestStep, (cameraNode->position() - last).magnitude());
        farthest = std::max(farthest, (cameraNode->position() - first).magnitude());
        last = cameraNode->position();
    }
    EXPECT_TRUE(clips->isPlaying("idle"));
    // The two limits work together: with steps below 0.25, getting more than 10 away takes over 40
    // frames, so one sudden jump cannot pass as drifting.
    EXPECT_GT(farthest, 10.0f);     // it moves,
    EXPECT_LT(longestStep, 0.25f);  // slowly
}

}  // namespace
}  // namespace fronttest
