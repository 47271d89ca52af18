// Touch-only play, as on a phone: the bot gets through the game scene with one finger's swipes
// and never a key, and the first-run hints speak of swipes alone.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "common/TestDir.h"
#include "game/AutoPlayer.h"
#include "game/HeadlessRunner.h"
#include "game/RunnerOptions.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Label.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"

namespace {

// Sees every frame's input after the bot has written it.
class KeyWatch : public platform::InputSource {
public:
    // Keeps a plain pointer and deletes nothing, so the wrapped source must outlive this watch.
    // The test declares the bot before it.
    explicit KeyWatch(platform::InputSource* inner) : inner_(inner) {}
    void poll(platform::Engine& engine, platform::InputState& state) override {
        inner_->poll(engine, state);
        // Counting comes after the inner poll because that call fills the state; counted earlier,
        // this frame's input would be missed. Keys add up per key pressed, while a held pointer
        // adds one for every frame it is down.
        keys += state.keysPressed.count();
        presses += state.pointerDown ? 1 : 0;
    }
    size_t keys = 0, presses = 0;

private:
    platform::InputSource* inner_;
};

}  // namespace

TEST(TouchPlaySceneTest, TheBotPlaysWithSwipesAloneAndTheHintsSpeakOfSwipes) {
    platform::Log::setConsoleEnabled(false);
    platform::Engine engine;
    engine.input().touchOnly = true;
    game::AutoPlayer bot;
    bot.touch = true;
    KeyWatch watch(&bot);
    engine.random().setSeed(5);
    // The engine polls the watch, which passes each poll on to the bot, so no input of the bot's
    // reaches the game uncounted.
    engine.setInputSource(&watch);
    game::registerScenes(engine);
    engine.scenes().loadSceneNow(game::kGameScene);
    platform::Node* player = engine.find("Player");
    ASSERT_NE(player, nullptr);
    auto* session = player->getComponent<run::InGameScript>();
    auto* runner = player->getComponent<run::ControllerScript>();
    platform::Node* guide = engine.find("HUD/PlayMenu/Guide");
    std::set<std::string> hints;
    std::set<int> lanes;
    bool keysShown = false, orShown = false;
    // Stops at 94 seconds of engine time, or as soon as energy runs out. An early end is caught
    // afterwards by the energy check, not here.
    while (engine.time().time < 94 && !session->isEnergyZero()) {
        engine.runFrame(1.0 / 60);
        lanes.insert(runner->iLanePosition);
        // The guide is sampled only in frames where it is really on screen. A missing guide is
        // skipped here and fails at the assertion after the loop.
        if (guide && guide->activeInHierarchy()) {
            hints.insert(guide->find("Text")->getComponent<platform::Label>()->text());
            keysShown = keysShown || guide->find("Keys/Key1")->activeSelf() || guide->find("Keys/Key2")->activeSelf();
            orShown = orShown || guide->find("Or")->activeSelf();
        }
    }
    platform::Log::setConsoleEnabled(true);
    EXPECT_FALSE(session->isEnergyZero()) << "the bot lasts 90 s on swipes";
    EXPECT_EQ(watch.keys, 0u) << "not one key";
    EXPECT_GT(bot.swipes, 20);
    // A swipe needs the pointer down in at least one frame, so there can't be fewer such frames
    // than swipes.
    EXPECT_GE(watch.presses, static_cast<size_t>(bot.swipes));
    EXPECT_GT(bot.jumps, 0);
    EXPECT_GT(bot.dodges, 0);
    EXPECT_GE(lanes.size(), 2u) << "the swipes change lanes";
    ASSERT_NE(guide, nullptr);
    EXPECT_FALSE(hints.empty()) << "a first run shows its hints";
    for (const std::string& h : hints) {
        EXPECT_NE(h.find("Swipe"), std::string::npos) << h;
        EXPECT_EQ(h.find("press"), std::string::npos) << h;
    }
    EXPECT_FALSE(keysShown);
    EXPECT_FALSE(orShown);
}

// The loading screen's tip, through the menus as a player goes: the swipe's words, no keys.
TEST(TouchPlaySceneTest, TheLoadingTipSpeaksOfSwipes) {
    const auto dir = test_support::freshTestDir("runaway-touch-tip");
    for (bool touch : {false, true}) {
        game::RunnerOptions o;
        o.headless = true;
        o.autoplay = true;
        o.touch = touch;
        o.seed = 3;
        o.seedGiven = true;
        o.duration = 4;
        // Each pass has its own data folder and trace, so nothing the keys pass stores is there
        // for the touch pass.
        o.dataDir = (dir / (touch ? "touch" : "keys")).string();
        o.traceFile = (dir / (touch ? "touch.jsonl" : "keys.jsonl")).string();
        std::string summary;
        platform::Log::setConsoleEnabled(false);
        ASSERT_EQ(game::runHeadless(o, summary), 0) << summary;
        platform::Log::setConsoleEnabled(true);
        std::ifstream in(o.traceFile);
        const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Comparing with the flag checks both directions: the swipe wording must be in the touch
        // trace and absent from the keys trace, and the next check is its mirror image.
        EXPECT_EQ(trace.find("swipe that way") != std::string::npos, touch);
        EXPECT_EQ(trace.find("arrow keys on a keyboard") != std::string::npos, !touch);
    }
    std::filesystem::remove_all(dir);
}
