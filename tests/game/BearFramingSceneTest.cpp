// The chasing bear never hides the road in front of the runner: seen from the game camera, all
// of the bear stays below the runner's feet on the screen, frame after frame, through the
// launch's chase (the first ten seconds of every run, when it runs closest), stumbles and the
// fall back.
#include "GameSceneFixture.h"
#include "game/AutoPlayer.h"
#include "platform/render/MeshRenderer.h"

namespace gametest {
namespace {

using platform::Vector3;

class BearFramingSceneTest : public GameSceneFixture {};

// Height on the screen of a world point in the camera's view, as the tangent of its angle above
// the view axis (the screen's vertical is this over tan(fov / 2)); NaN behind the camera.
float screenHeight(platform::Node* camera, const Vector3& p) {
    const Vector3 local = camera->rotation().inverse() * (p - camera->position());
    return local.z > 0.5f ? local.y / local.z : NAN;
}

void bearCorners(platform::Node* n, std::vector<Vector3>& out) {
    if (!n->activeInHierarchy()) return;
    if (auto* r = n->getComponent<platform::MeshRenderer>()) {
        const auto b = r->worldBounds();
        for (int i = 0; i < 8; ++i)
            out.push_back({i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z});
    }
    for (size_t i = 0; i < n->childCount(); ++i) bearCorners(n->child(i), out);
}

TEST_F(BearFramingSceneTest, TheBearStaysBelowTheRunnersFeetOnTheScreen) {
    game::AutoPlayer bot;
    engine.setInputSource(&bot);
    platform::Node* camera = engine.find("Main Camera");
    platform::Node* bear = engine.find("Enemy");
    ASSERT_TRUE(camera && bear);
    launch();
    int framesSeen = 0, framesClose = 0;
    float closest = 1e9f;
    std::vector<Vector3> corners;
    for (int f = 0; f < 60 * 40 && !over(); ++f) {
        frame();
        const float feet = screenHeight(camera, at() - Vector3(0, 0.6f, 0));
        corners.clear();
        bearCorners(bear, corners);
        float top = -1e9f;
        for (const Vector3& c : corners) {
            const float h = screenHeight(camera, c);
            if (!std::isnan(h)) top = std::max(top, h);
        }
        if (top == -1e9f) continue;  // all of it behind the camera
        ++framesSeen;
        if (enemy->isEnemyActive()) ++framesClose;
        closest = std::min(closest, feet - top);
        ASSERT_LT(top, feet) << "the bear reaches above the runner's feet at " << platform::Time::time() << " s";
    }
    EXPECT_GT(framesClose, 60 * 5);  // it did run close, and was seen doing so
    EXPECT_GT(framesSeen, framesClose / 2);
    RecordProperty("closestMargin", std::to_string(closest));
    std::printf("bear seen in %d frames (%d while close); its top stays %.3f (tangent) below the feet\n", framesSeen,
                framesClose, closest);
}

}  // namespace
}  // namespace gametest
