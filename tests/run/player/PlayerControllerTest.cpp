// The post-revive blink: see-through material while "isPlayerTrigger" is 1, for 9 s plus the
// pauses counted meanwhile, then the normal material and the key cleared.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "platform/tween/Tween.h"
#include "run/PlayerController.h"
#include "session/StatusKeys.h"

using session::PauseStatus;

namespace {

using platform::Store;

// One node carries both the renderer and the blink script, so the script finds its mesh on its own
// node. There is no session controller here, so the tests write the pause key themselves.
struct BlinkWorld {
    platform::Engine engine;
    platform::CaptureLogSink log;
    platform::Node* mesh = nullptr;
    platform::MeshRenderer* renderer = nullptr;
    run::PlayerController* blink = nullptr;
    std::shared_ptr<platform::Material> normal =
        std::make_shared<platform::Material>("Prisoner", platform::Color::white());
    std::shared_ptr<platform::Material> see =
        std::make_shared<platform::Material>("PrisonerAlpha", platform::Color::white(), platform::BlendMode::Alpha);

    BlinkWorld() {
        platform::Log::setConsoleEnabled(false);
        mesh = engine.createNode("Prisoner");
        renderer = mesh->addComponent<platform::MeshRenderer>();
        blink = mesh->addComponent<run::PlayerController>();
        blink->normalMater = normal;
        blink->alphaMater = see;
        Store::setInt(session::key::isPlayerTrigger, 1);  // start-up clears it
        engine.runFrame(0.02);
    }
    // Seconds of frames; true when the blink ended within them.
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest frame count. For 7.9 s the quotient may come out a hair
        // under 395, and a bare cast would then run 394 frames.
        for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) engine.runFrame(0.02);
    }
    bool blinking() const { return blink->isPlayerFadeInOut; }
    bool seeThrough() const { return renderer->sharedMaterial()->blendMode() == platform::BlendMode::Alpha; }
};

// The end is bracketed: after the frame that starts the blink, 0.5 + 0.5 + 7.9 = 8.9 s must still
// blink, and 0.2 s more, 9.1 s in all, must not.
TEST(PlayerBlink, BlinksForNineSecondsThenRestoresTheMaterialAndTheKey) {
    BlinkWorld w;
    // The default of -1 tells a key that start-up wrote as 0 from one that is absent.
    EXPECT_EQ(Store::getInt(session::key::isPlayerTrigger, -1), 0);
    EXPECT_EQ(w.renderer->sharedMaterial(), w.normal);
    Store::setInt(session::key::isPlayerTrigger, 1);
    w.run(0.02);
    EXPECT_TRUE(w.blinking());
    EXPECT_TRUE(w.seeThrough());
    w.run(0.5);
    EXPECT_NEAR(w.renderer->alpha(), 0.5f, 0.05f);  // faded toward half
    w.run(0.5);
    EXPECT_NEAR(w.renderer->alpha(), 1.0f, 0.05f);  // and back
    w.run(7.9);
    EXPECT_TRUE(w.blinking());
    EXPECT_EQ(Store::getInt(session::key::isPlayerTrigger), 1);
    w.run(0.2);
    EXPECT_FALSE(w.blinking());
    EXPECT_EQ(Store::getInt(session::key::isPlayerTrigger), 0);
    EXPECT_EQ(w.renderer->sharedMaterial(), w.normal);
    // The fade does not go on over the normal material.
    w.run(0.6);
    EXPECT_EQ(w.renderer->sharedMaterial(), w.normal);
    // Alpha is read from the material itself, because a fade still running after the swap would
    // leave the normal one partly transparent.
    EXPECT_EQ(w.normal->alpha(), 1.0f);
    EXPECT_EQ(platform::Tween::count(w.mesh), 0);
}

// Unpaused time is 2 + 6.9 = 8.9 s while still blinking and 9.1 s at the end. The 20 s in between
// would have outlasted the blink twice over had they counted.
TEST(PlayerBlink, PausesExtendTheInvulnerableTime) {
    BlinkWorld w;
    Store::setInt(session::key::isPlayerTrigger, 1);
    w.run(2);
    session::setPauseStatus(PauseStatus::Paused);
    w.run(20);
    EXPECT_TRUE(w.blinking());
    session::setPauseStatus(PauseStatus::None);
    w.run(6.9);
    EXPECT_TRUE(w.blinking());
    w.run(0.2);
    EXPECT_FALSE(w.blinking());
    EXPECT_EQ(Store::getInt(session::key::isPlayerTrigger), 0);
    // The collected pause time is back at zero, so it cannot lengthen the next blink.
    EXPECT_FLOAT_EQ(w.blink->pauseDelayTime, 0.0f);
}

TEST(PlayerBlink, WithoutAMeshTheInvulnerabilityStillEnds) {
    platform::Engine engine;
    platform::CaptureLogSink log;
    platform::Log::setConsoleEnabled(false);
    auto* blink = engine.createNode("Prisoner")->addComponent<run::PlayerController>();
    engine.runFrame(0.02);
    EXPECT_TRUE(log.contains("no mesh renderer"));
    Store::setInt(session::key::isPlayerTrigger, 1);
    // 460 frames are 9.2 s, just past the nine seconds. The key must clear even with nothing to
    // draw, or the runner would stay invulnerable.
    for (int i = 0; i < 460; ++i) engine.runFrame(0.02);
    EXPECT_FALSE(blink->isPlayerFadeInOut);
    EXPECT_EQ(Store::getInt(session::key::isPlayerTrigger), 0);
}

}  // namespace
