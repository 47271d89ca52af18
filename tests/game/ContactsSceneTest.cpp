// The physics of the real game scene keeps contacts only where someone listens: the runner's
// sensors against obstacles. Ground slabs, scenery and pooled items that touch one another made
// hundreds of silent contacts, searched and recorded again at every piece switch.
#include "GameSceneFixture.h"
#include "game/AutoPlayer.h"
#include "platform/physics/PhysicsWorld.h"

namespace gametest {
namespace {

class ContactsSceneTest : public GameSceneFixture {};

TEST_F(ContactsSceneTest, OnlyTheSensorsAndObstaclesTheyTouchAreInContact) {
    game::AutoPlayer bot;
    engine.setInputSource(&bot);
    launch();
    auto& physics = engine.system<platform::PhysicsWorld>();
    ASSERT_GT(physics.colliderCount(), 500u);
    size_t most = 0;
    for (int f = 0; f < 60 * 40 && !over(); ++f) {
        frame();
        most = std::max(most, physics.contactCount());
    }
    EXPECT_GT(at().x, 6000.0f) << "40 s of running cross two piece switches";
    // Two sensors, each against at most a couple of obstacles at once.
    EXPECT_LE(most, 4u);
}

}  // namespace
}  // namespace gametest
