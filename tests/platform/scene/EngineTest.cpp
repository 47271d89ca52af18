/*
 * Drives the engine's frame loop and scene switching with small scripts and checks which handlers
 * ran, in which order and on which frame. A frame starts waiting scripts, then runs the due fixed
 * steps, then update, then lateUpdate; posted work comes before the fixed steps, and deferred
 * destruction and scene switches come after update. Tests feed runFrame made-up frame lengths, so
 * clocks and step counts come out the same on each run. Most evidence goes through one shared
 * journal that scripts append to, and tests clear it just before the stretch they want to examine.
 */
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

using namespace platform;

namespace {

// Global rather than a member of the scripts, because ".destroy" entries are read after the script
// that wrote them is gone.
std::vector<std::string> journal;

// Journals its calls as "tag.event". Fixed steps and updates are journalled only while their
// counter is 0, so a frame with several fixed steps still leaves one ".fixed" entry; the counters
// themselves go on counting. Setting a counter back to 0 makes the next call show in the journal
// again.
struct Recorder : Script {
    std::string tag;
    int fixedSteps = 0, updates = 0;
    explicit Recorder(std::string t) : tag(std::move(t)) {}
    void awake() override { journal.push_back(tag + ".awake"); }
    void start() override { journal.push_back(tag + ".start"); }
    void fixedUpdate() override {
        if (fixedSteps++ == 0) journal.push_back(tag + ".fixed");
    }
    void update() override {
        if (updates++ == 0) journal.push_back(tag + ".update");
    }
    void onApplicationPause(bool paused) override { journal.push_back(tag + (paused ? ".pause" : ".resume")); }
    void onApplicationQuit() override { journal.push_back(tag + ".quit"); }
    void onDestroy() override { journal.push_back(tag + ".destroy"); }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The journal outlives a test, so entries left by the one before must go first.
        journal.clear();
        // Some tests provoke errors on purpose; the switch is static and would carry over into
        // other tests, so TearDown turns it back on.
        Log::setConsoleEnabled(false);
    }
    void TearDown() override { Log::setConsoleEnabled(true); }
};

}  // namespace

// Execution order is compared first and the order of adding breaks ties, and the same order holds
// for awake, start, fixed steps and updates.
TEST_F(EngineTest, ScriptsStartInTheOrderTheBuilderChose) {
    Engine engine;
    engine.scenes().registerScene("S", [](Engine& e) {
        Node* player = e.createNode("Player");
        player->addComponent<Recorder>("checkpoints");
        player->addComponent<Recorder>("patches");
        auto* late = e.createNode("Late")->addComponent<Recorder>("early");
        // Set after addComponent has returned, yet "early" still awakes first although it was
        // added third: awake waits until the builder is done, so a builder can still set
        // priorities.
        late->executionOrder = -1;  // an explicit priority beats the order of adding
        player->addComponent<Recorder>("elements");
    });
    engine.scenes().loadSceneNow("S");
    // Awake runs as the scene is built, before any start.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"early.awake", "checkpoints.awake", "patches.awake", "elements.awake"}));
    journal.clear();
    // One fixed step is 0.02 s, so this frame runs exactly one and the journal shows each pass
    // once. The passes do not interleave: the last start comes before the first fixed step, and
    // the last fixed step before the first update.
    engine.runFrame(0.02);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"early.start", "checkpoints.start", "patches.start", "elements.start",
                                        "early.fixed", "checkpoints.fixed", "patches.fixed", "elements.fixed",
                                        "early.update", "checkpoints.update", "patches.update", "elements.update"}));
}

TEST_F(EngineTest, FixedStepsFollowTheAccumulator) {
    struct Case {
        double frame;
        int frames;
        float timeScale;
        // Scaled time divided by the 0.02 s step, rounded down: 60 frames of 1/60 s at scale 0.5
        // make 0.5 s, hence 25 steps.
        int expectedSteps;
    } cases[] = {
        {1.0 / 60, 60, 1.0f, 50},                           // 1 s of 60 fps frames
        {1.0 / 30, 30, 1.0f, 50}, {0.05, 3, 1.0f, 7},       // 0.15 s: 7 steps, 0.01 s left over
        {1.0 / 60, 60, 0.5f, 25}, {1.0 / 60, 60, 0.0f, 0},  // a stopped clock runs no fixed step
        {2.0, 1, 1.0f, 10},  // a long stall is clamped to a third of a second, capped at 10 steps
    };
    for (const auto& c : cases) {
        // A new engine for each case, so that time left over from one case cannot add a step to
        // the next.
        Engine engine;
        auto* r = engine.createNode("N")->addComponent<Recorder>("r");
        engine.awakeNewScripts();
        engine.time().timeScale = c.timeScale;
        for (int i = 0; i < c.frames; ++i) engine.runFrame(c.frame);
        EXPECT_EQ(r->fixedSteps, c.expectedSteps) << c.frame << " x" << c.frames << " scale " << c.timeScale;
        // Updates follow frames, not the clock: they still run once per frame at time scale 0 and
        // in the stalled frame.
        EXPECT_EQ(r->updates, c.frames);
        EXPECT_EQ(engine.time().frameCount, static_cast<unsigned long long>(c.frames));
    }
}

// Time::deltaTime() answers according to the pass it is called from: the step length within
// fixedUpdate, the frame length within update.
TEST_F(EngineTest, TimeInsideAFixedStepIsTheFixedClock) {
    struct Probe : Script {
        std::vector<float> fixedDeltas;
        float frameDelta = 0;
        void fixedUpdate() override { fixedDeltas.push_back(Time::deltaTime()); }
        void update() override { frameDelta = Time::deltaTime(); }
    };
    Engine engine;
    auto* p = engine.createNode("P")->addComponent<Probe>();
    engine.awakeNewScripts();
    engine.runFrame(0.05);
    // A 0.05 s frame holds two steps of 0.02 s with 0.01 s left over, so the fixed clock stands at
    // 0.04 while the frame clock is at 0.05.
    EXPECT_EQ(p->fixedDeltas, (std::vector<float>{0.02f, 0.02f}));
    EXPECT_FLOAT_EQ(p->frameDelta, 0.05f);
    EXPECT_NEAR(Time::fixedTime(), 0.04, 1e-9);
    EXPECT_NEAR(Time::time(), 0.05, 1e-9);
}

// Node::destroy only marks the node; it can still be found for the rest of the frame and is gone
// once runFrame returns.
TEST_F(EngineTest, DestructionWaitsForTheEndOfTheFrame) {
    struct Killer : Script {
        Node* victim = nullptr;
        bool sawVictimAfterDestroy = false;
        void update() override {
            if (victim) {
                Node::destroy(victim);
                sawVictimAfterDestroy = node()->engine()->find("Victim") != nullptr;
                // Dropped at once, since the node is gone by the next update and the pointer would
                // dangle.
                victim = nullptr;
            }
        }
    };
    Engine engine;
    Node* victim = engine.createNode("Victim");
    victim->addComponent<Recorder>("parent");
    victim->createChild("Child")->addComponent<Recorder>("child");
    auto* k = engine.createNode("K")->addComponent<Killer>();
    k->victim = victim;
    engine.awakeNewScripts();
    journal.clear();
    engine.runFrame(1.0 / 60);
    EXPECT_TRUE(k->sawVictimAfterDestroy);
    EXPECT_EQ(engine.find("Victim"), nullptr);
    // Torn down in reverse: the child's script was set up last.
    std::vector<std::string> destroys;
    // The first updates of both recorders are in the journal too, so only the teardown entries are
    // picked out.
    for (auto& j : journal)
        if (j.find(".destroy") != std::string::npos) destroys.push_back(j);
    EXPECT_EQ(destroys, (std::vector<std::string>{"child.destroy", "parent.destroy"}));
    // Only the Killer is left; both recorders went with the victim and its child.
    EXPECT_EQ(engine.scriptCount(), 1u);
    engine.runFrame(1.0 / 60);  // nothing dangles
}

// One routine passes through each kind of wait and notes the frame in which it resumed, so a wait
// that ends a frame early or late shows in the log.
TEST_F(EngineTest, RoutinesResumeWhenTheirWaitIsOver) {
    struct Op : AsyncOperation {
        bool done = false;
        bool isDone() const override { return done; }
    };
    struct Waiter : Script {
        std::vector<std::string> log;
        bool flag = false;
        std::shared_ptr<Op> op = std::make_shared<Op>();
        Routine run() {
            log.push_back("begin@" + std::to_string(Time::frameCount()));
            co_await NextFrame{};
            log.push_back("frame@" + std::to_string(Time::frameCount()));
            co_await EndOfFrame{};
            log.push_back("end@" + std::to_string(Time::frameCount()));
            // Begun in frame 2 at 0.04 s, it is over at 0.14 s, which is frame 7 with frames of
            // 0.02 s.
            co_await WaitSeconds{0.1f};
            log.push_back("seconds@" + std::to_string(Time::frameCount()));
            co_await WaitUntil{[this] { return flag; }};
            log.push_back("until@" + std::to_string(Time::frameCount()));
            co_await WaitFor{op};
            log.push_back("op@" + std::to_string(Time::frameCount()));
        }
        void start() override { startRoutine(run()); }
    };
    Engine engine;
    auto* w = engine.createNode("W")->addComponent<Waiter>();
    engine.awakeNewScripts();
    for (int f = 1; f <= 20; ++f) {
        // Set well after the routine began to wait for it in frame 7, so resuming in frame 12
        // shows that the condition is asked again as frames go by. The operation in frame 15 works
        // the same way.
        if (f == 12) w->flag = true;
        if (f == 15) w->op->done = true;
        engine.runFrame(0.02);
    }
    EXPECT_EQ(w->log, (std::vector<std::string>{"begin@1", "frame@2", "end@2", "seconds@7", "until@12", "op@15"}));
    // A routine that runs to its end is dropped by the engine.
    EXPECT_EQ(engine.routineCount(), 0u);
}

// A routine ends in one of two further ways here: by an exception, which is logged and leaves its
// neighbour running, or with the node of its script.
TEST_F(EngineTest, RoutinesStopWithTheirScriptAndReportExceptions) {
    struct Looper : Script {
        int ticks = 0;
        Routine forever() {
            for (;;) {
                ++ticks;
                co_await NextFrame{};
            }
        }
        Routine broken() {
            // Waits first, so that the exception comes out of a resumed routine in frame 2 and not
            // out of the startRoutine call in start.
            co_await NextFrame{};
            throw std::runtime_error("boom");
        }
        void start() override {
            startRoutine(forever());
            startRoutine(broken());
        }
    };
    CaptureLogSink log;
    Engine engine;
    Node* n = engine.createNode("L");
    auto* l = n->addComponent<Looper>();
    engine.awakeNewScripts();
    engine.runFrame(0.02);
    engine.runFrame(0.02);
    EXPECT_TRUE(log.containsExactly(LogLevel::Exception, "Routine failed: boom"));
    EXPECT_EQ(engine.routineCount(), 1u);
    // Copied now, because the script is destroyed with its node in the next frame and the pointer
    // must not be read after that.
    int before = l->ticks;
    Node::destroy(n);
    engine.runFrame(0.02);
    EXPECT_EQ(engine.routineCount(), 0u);
    EXPECT_GE(before, 2);
}

// loadScene called from a script only files a request: the old scene stays whole until the frame
// is over, so scripts later in the pass still find their nodes.
TEST_F(EngineTest, SceneLoadTakesEffectAfterTheFrameAndKeepsSurvivors) {
    struct Loader : Script {
        bool sceneStillOld = false;
        void update() override {
            auto& scenes = node()->engine()->scenes();
            if (scenes.activeSceneName() == "A" && Time::frameCount() == 2) {
                scenes.loadScene("B");
                sceneStillOld = scenes.activeSceneName() == "A" && node()->engine()->find("OnlyInA");
            }
        }
    };
    Engine engine;
    Loader* loader = nullptr;
    engine.scenes().registerScene("A", [&](Engine& e) {
        e.createNode("OnlyInA")->addComponent<Recorder>("a");
        Node* keeper = e.createNode("Keeper");
        loader = keeper->addComponent<Loader>();
        // Without this the node would go with scene A, and the loader pointer read after the
        // switch would dangle.
        keeper->dontDestroyOnLoad();
    });
    engine.scenes().registerScene("B", [](Engine& e) { e.createNode("OnlyInB"); });
    std::vector<std::string> loaded;
    // Added before the first load so that it hears of both, the immediate one and the deferred
    // one.
    engine.scenes().addSceneLoadedListener([&](const std::string& s) { loaded.push_back(s); });
    engine.scenes().loadSceneNow("A");
    engine.runFrame(0.02);
    engine.runFrame(0.02);
    EXPECT_TRUE(loader->sceneStillOld);
    EXPECT_EQ(engine.scenes().activeSceneName(), "B");
    EXPECT_EQ(engine.find("OnlyInA"), nullptr);
    EXPECT_NE(engine.find("OnlyInB"), nullptr);
    ASSERT_NE(engine.find("Keeper"), nullptr);
    EXPECT_TRUE(engine.find("Keeper")->persistent());
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B"}));
    EXPECT_NE(std::find(journal.begin(), journal.end(), "a.destroy"), journal.end());
}

TEST_F(EngineTest, BackgroundLoadReportsProgressThenSwitches) {
    Engine engine;
    int preloaded = 0;
    engine.scenes().registerScene("Menu", [](Engine& e) { e.createNode("Menu"); });
    // The third argument is a list of preload steps. One runs per frame, and progress is the share
    // done, so three steps give thirds.
    engine.scenes().registerScene("Game", [](Engine& e) { e.createNode("Game"); },
                                  {[&] { ++preloaded; }, [&] { ++preloaded; }, [&] { ++preloaded; }});
    engine.scenes().loadSceneNow("Menu");
    auto op = engine.scenes().loadSceneAsync("Game");
    std::vector<float> progress{op->progress()};
    // The limit on the count keeps a load that never finishes from hanging the test.
    while (!op->isDone() && progress.size() < 20) {
        engine.runFrame(0.02);
        progress.push_back(op->progress());
    }
    EXPECT_EQ(preloaded, 3);
    // Full after the last step, and for one more frame before the one at whose end the switch
    // happens (a window does not draw that one), so that a loading screen is seen full.
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(engine.scenes().activeSceneName(), "Game");

    CaptureLogSink log;
    auto bad = engine.scenes().loadSceneAsync("Nope");
    engine.runFrame(0.02);
    // An unknown scene still yields an operation, but it does not report done and the active scene
    // stays, so code waiting on it must not count on it to finish.
    EXPECT_FALSE(bad->isDone());
    EXPECT_TRUE(log.contains("Nope"));
    EXPECT_EQ(engine.scenes().activeSceneName(), "Game");
}

TEST_F(EngineTest, PauseAndQuitNotificationsReachActiveScripts) {
    Engine engine;
    engine.createNode("On")->addComponent<Recorder>("on");
    Node* off = engine.createNode("Off");
    off->addComponent<Recorder>("off");
    off->setActive(false);
    // One ordinary frame first, so that "on" has started and its start and update entries can be
    // cleared away.
    engine.runFrame(0.02);
    journal.clear();
    engine.sendApplicationPause(true);
    engine.sendApplicationPause(false);
    engine.sendApplicationQuit();
    EXPECT_EQ(journal, (std::vector<std::string>{"on.pause", "on.resume", "on.quit"}));
    // sendApplicationQuit also records the request, besides notifying the scripts.
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(EngineTest, AFrameWithoutScriptsWorkHasNoSurprises) {
    // Scripts added during a frame start in the next one, never in the middle of a pass.
    struct Spawner : Script {
        // Doubles as the guard that makes update spawn just one child.
        Recorder* child = nullptr;
        void update() override {
            if (!child) child = node()->createChild("Kid")->addComponent<Recorder>("kid");
        }
    };
    Engine engine;
    auto* s = engine.createNode("S")->addComponent<Spawner>();
    engine.runFrame(0.02);
    ASSERT_NE(s->child, nullptr);
    EXPECT_EQ(s->child->updates, 0);
    engine.runFrame(0.02);
    EXPECT_EQ(s->child->updates, 1);
    EXPECT_TRUE(s->child->started());
}

// Work may be posted from other threads, but it runs inside runFrame on the thread that calls it.
// That is why the posted functions can write to the journal without a lock.
TEST_F(EngineTest, PostedWorkRunsOnTheMainLoopInOrderBeforeTheScriptsOfTheNextFrame) {
    Engine engine;
    auto* rec = engine.createNode("A")->addComponent<Recorder>("a");
    engine.runFrame(1.0 / 60);
    journal.clear();
    // Lets the next update be journalled again. The fixed counter needs no reset: the first frame
    // of 1/60 s is shorter than a step, and the first step falls due in the second frame, at 1/30
    // s in total.
    rec->updates = 0;

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&engine, t] {
            // Four threads posting 100 empty jobs each make them contend for the queue; the marker
            // from thread 0 must still come through.
            for (int i = 0; i < 100; ++i) engine.post([] {});
            if (t == 0) engine.post([] { journal.push_back("posted"); });
        });
    // Joining before anything is posted from here fixes the order: "posted" is in the queue before
    // "first".
    for (auto& th : threads) th.join();
    engine.post([&engine] {
        journal.push_back("first");
        // Work posted by running work waits for the next frame, so a job that posts itself again
        // cannot keep a frame from ending.
        engine.post([] { journal.push_back("next frame"); });
    });
    // Sits between two good jobs to show that an exception does not stop those behind it.
    engine.post([] { throw std::runtime_error("boom"); });
    engine.post([] { journal.push_back("second"); });
    EXPECT_TRUE(journal.empty()) << "nothing runs on the posting thread";

    engine.runFrame(1.0 / 60);
    EXPECT_EQ(journal, (std::vector<std::string>{"posted", "first", "second", "a.fixed", "a.update"}));
    engine.runFrame(1.0 / 60);
    // The recorder's counters are past 0 by now and it adds nothing, which leaves this as the last
    // entry.
    EXPECT_EQ(journal.back(), "next frame");
}

TEST_F(EngineTest, EachHandlerRunsForTheScriptsThatHaveItInExecutionOrderAsTheyComeAndGo) {
    // Each script notes its handlers as they run; "none" has none of them.
    struct Updates : Script {
        std::string tag;
        explicit Updates(std::string t) : tag(std::move(t)) {}
        void update() override { journal.push_back(tag + ".update"); }
    };
    struct FixedAndLate : Script {
        void fixedUpdate() override { journal.push_back("fixedLate.fixed"); }
        void lateUpdate() override { journal.push_back("fixedLate.late"); }
    };
    struct UpdateAndLate : Script {
        void update() override { journal.push_back("early.update"); }
        void lateUpdate() override { journal.push_back("early.late"); }
    };
    // Destroys the victim's node at once, in the middle of the update pass.
    struct Remover : Script {
        Node* victim = nullptr;
        void update() override {
            journal.push_back("remover.update");
            // The pointer is cleared before the node goes, so the next frame does not destroy it a
            // second time. The victim was added after the remover, so its own update is still to
            // come in this pass.
            if (victim) node()->engine()->destroyNow(std::exchange(victim, nullptr));
        }
    };
    Engine engine;
    engine.createNode("A")->addComponent<Updates>("a");
    engine.createNode("B")->addComponent<FixedAndLate>();
    // A bare Script overrides no handler; it is there to be left out of the passes.
    engine.createNode("C")->addComponent<Script>();
    auto* toggled = engine.createNode("E")->addComponent<Updates>("toggled");
    auto* remover = engine.createNode("F")->addComponent<Remover>();
    Node* victim = engine.createNode("G");
    victim->addComponent<Updates>("victim");
    engine.awakeNewScripts();

    // Each call runs one frame of exactly one fixed step and returns a copy of what that frame
    // alone journalled.
    auto frame = [&] {
        journal.clear();
        engine.runFrame(0.02);
        return journal;
    };
    using Journal = std::vector<std::string>;
    const Journal all{"a.update", "toggled.update", "remover.update", "victim.update"};
    Journal first{"fixedLate.fixed"};
    first.insert(first.end(), all.begin(), all.end());
    first.push_back("fixedLate.late");
    EXPECT_EQ(frame(), first);
    EXPECT_EQ(frame(), first);  // the script without handlers stays out of every pass

    // Added between frames with an earlier execution order: first in both of its passes.
    engine.createNode("D")->addComponent<UpdateAndLate>()->executionOrder = -1;
    Journal second{"fixedLate.fixed", "early.update"};
    second.insert(second.end(), all.begin(), all.end());
    second.insert(second.end(), {"early.late", "fixedLate.late"});
    EXPECT_EQ(frame(), second);

    // Disabled, then enabled again; a script removed mid-pass is not called after it goes.
    toggled->setEnabled(false);
    remover->victim = victim;
    EXPECT_EQ(frame(), (Journal{"fixedLate.fixed", "early.update", "a.update", "remover.update", "early.late",
                                "fixedLate.late"}));
    // Once enabled again, the script returns to its old place between "a" and "remover", not to
    // the end of the pass.
    toggled->setEnabled(true);
    EXPECT_EQ(frame(), (Journal{"fixedLate.fixed", "early.update", "a.update", "toggled.update", "remover.update",
                                "early.late", "fixedLate.late"}));
}

// Two things can hold a script back. An inactive node delays both awake and start, while a
// disabled script on an active node has its awake at once and only its start waits.
TEST_F(EngineTest, AWaitingScriptStartsInTheFrameAfterItsNodeGoesActiveOrItIsEnabled) {
    // Wakes the other node from its own update, in the middle of a frame.
    struct Waker : Script {
        Node* sleeper = nullptr;
        void update() override {
            if (sleeper) std::exchange(sleeper, nullptr)->setActive(true);
        }
    };
    Engine engine;
    Node* hidden = engine.createNode("Hidden");
    hidden->addComponent<Recorder>("hidden");
    hidden->setActive(false);
    auto* off = engine.createNode("Off")->addComponent<Recorder>("off");
    off->setEnabled(false);
    Node* later = engine.createNode("Later");
    later->addComponent<Recorder>("later");
    later->setActive(false);
    auto* waker = engine.createNode("Waker")->addComponent<Waker>();
    // "off" awakes here, before the first journal is cleared, so only its start shows up later.
    engine.awakeNewScripts();
    // Runs one frame and keeps just the awake and start entries, as updates and fixed steps would
    // clutter the comparison.
    auto starts = [&] {
        journal.clear();
        engine.runFrame(0.02);
        std::vector<std::string> out;
        for (auto& j : journal)
            if (j.find(".awake") != std::string::npos || j.find(".start") != std::string::npos) out.push_back(j);
        return out;
    };
    using Journal = std::vector<std::string>;
    EXPECT_EQ(starts(), Journal{});
    EXPECT_EQ(starts(), Journal{});
    hidden->setActive(true);
    EXPECT_EQ(starts(), (Journal{"hidden.awake", "hidden.start"}));
    off->setEnabled(true);
    EXPECT_EQ(starts(), Journal{"off.start"});
    // Hands the node to the waker, whose exchange empties the pointer, so the node is woken once.
    waker->sleeper = later;
    EXPECT_EQ(starts(), Journal{});  // woken during the frame: it starts in the next
    EXPECT_EQ(starts(), (Journal{"later.awake", "later.start"}));
    // Neither awake nor start is repeated for scripts that have already had them.
    EXPECT_EQ(starts(), Journal{});
}
