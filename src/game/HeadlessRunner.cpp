/*
 * Runs the game for a set number of frames with nothing drawn, or plays one recorded run to its
 * end, and reports the outcome as an exit code and a summary line. Both ways mount the assets,
 * make an engine, load a scene and then step frames in a loop that a quit request or signal can
 * end. An ordinary run takes its input from a script or the automatic player and records itself; a
 * replay takes input and step lengths from the record. Trace fields are registered outside the
 * engine, so they are cleared once a run has begun tracing and ends.
 */
#include "game/HeadlessRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>

#include <stdlib.h>

#include "game/AutoPlayer.h"
#include "game/FrameStats.h"
#include "game/GameEngine.h"
#include "game/MenuPilot.h"
#include "game/QuitSignals.h"
#include "game/RunRecords.h"
#include "game/Scenes.h"
#include "game/Trace.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiSystem.h"

namespace game {
namespace {

// Nothing draws the skeletons here, and nothing of the game reads their joints: the clips go on
// (scripts read them) but no joint is posed, unless a traced node may sit on a skeleton.
void poseOnlyWhatIsTraced(platform::Engine& engine, const RunnerOptions& o) {
    if (o.traceNodes.empty() && o.traceDrawn.empty()) engine.system<platform::AnimationSystem>().setPosing(false);
}

// A record plays in a session of its own: settings in a folder that goes at the end, the client
// started as a session starts it, then the record's run from its first frame to its last, traced.
int replayHeadless(const RunnerOptions& options, RunRecord record, std::string& summary) {
    // A writable array, because mkdtemp puts the name it chose in place of the X characters.
    char pattern[] = "/tmp/runaway-replay-XXXXXX";
    const char* temp = ::mkdtemp(pattern);
    if (!temp) {
        summary = "cannot make a folder for the replay's settings";
        return 1;
    }
    // Declared before the engine, so it is destroyed after it: the folder goes only once the
    // engine that uses it is gone, on early returns and exceptions too. The error_code overload
    // keeps a failed removal from throwing out of the destructor.
    struct Remove {
        std::filesystem::path dir;
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } remove{temp};
    // A copy, since the caller's options are const and the data folder must point at the temporary
    // one.
    RunnerOptions o = options;
    o.dataDir = temp;
    std::ofstream trace;
    if (!o.traceFile.empty()) {
        trace.open(o.traceFile, std::ios::binary | std::ios::trunc);
        if (!trace) {
            summary = "cannot write trace " + o.traceFile;
            return 2;
        }
    }
    std::string assetsError;
    if (!mountAssets(o, assetsError)) {
        summary = "assets: " + assetsError;
        return 1;
    }
    std::string dataDir;
    auto owned = makeGameEngine(o, dataDir);
    platform::Engine& engine = *owned;
    poseOnlyWhatIsTraced(engine, o);
    auto& records = engine.system<RunRecords>();
    engine.scenes().loadSceneNow(kStartScene);
    constexpr int kStartFrames = 1200;  // the client is up in a few frames
    for (int i = 0; i < kStartFrames && engine.scenes().activeSceneName() != kMenuScene; ++i)
        engine.runFrame(o.frameTime);
    // The loop above ends either on arrival or at its frame limit, so the scene is checked again
    // to tell the two apart.
    if (engine.scenes().activeSceneName() != kMenuScene) {
        summary = "failed: the session did not reach the menu";
        return 1;
    }
    if (auto* ui = engine.findSystem<platform::UiSystem>()) {
        ui->setDrawing(false);
        if (trace)
            registerTraceField("ui", [](platform::Engine& e, std::string& out) {
                if (auto* u = e.findSystem<platform::UiSystem>()) u->appendTrace(out);
            });
    }
    // Both values are read now because the record is moved away below, and the summary still needs
    // them.
    const int recordedScore = record.score;
    const uint64_t frames = record.frames;
    records.setReturnToMenu(false);
    records.setShowBanner(false);
    // The record is handed over before the game scene loads, and the check after the load tells
    // whether a playback really began.
    records.playNext(std::move(record));
    engine.scenes().loadSceneNow(kGameScene);
    if (!records.playback()) {
        summary = "failed: the record cannot be played";
        clearTraceFields();
        return 1;
    }
    // Asked anew each frame: a scene load at the end of a frame (the run's end) ends the replay
    // and frees its playback.
    uint64_t played = 0;
    for (platform::InputPlayback* playback; (playback = records.playback()) && !playback->finished() &&
                                            !engine.quitRequested() && !QuitSignals::received();) {
        // Kept from before the frame, as the playback may no longer exist after it. If it held 41
        // frames and the run ended in this one, the count becomes 41 + 1 = 42.
        const uint64_t before = playback->framesPlayed();
        // The step length comes from the record and not from the frame time in the options, so the
        // run advances by the steps it was recorded with.
        engine.runFrame(playback->nextStep());
        platform::InputPlayback* after = records.playback();
        played = after ? after->framesPlayed() : before + 1;
        if (trace) trace << traceLine(engine, o.traceKeys, o.traceNodes, o.traceDrawn) << '\n';
    }
    records.finish();
    const int score = records.lastReplayScore();
    clearTraceFields();
    char buf[200];
    std::snprintf(buf, sizeof buf, "replayed %llu of %llu frames of a run of version %s: score %d (recorded %d)",
                  static_cast<unsigned long long>(played), static_cast<unsigned long long>(frames), buildVersion(),
                  score, recordedScore);
    summary = buf;
    return 0;
}

}  // namespace

int runHeadless(const RunnerOptions& o, std::string& summary) {
    // First of all: a signal during start-up (making the engine and its store, loading the
    // scene) ends the run as a quit does too, not by the default action.
    QuitSignals signals;
    // A replay takes precedence over everything below: the input script, the automatic player, the
    // scene and the frame count are not looked at.
    if (!o.replayFile.empty() || !o.replayCode.empty()) {
        std::string error;
        auto record = recordToPlay(o.replayFile, o.replayCode, error);
        if (!record) {
            summary = "cannot play the record: " + error;
            return 2;
        }
        try {
            return replayHeadless(o, std::move(*record), summary);
        } catch (const std::exception& e) {
            platform::Log::exception(std::string("Replay failed: ") + e.what());
            summary = std::string("failed: ") + e.what();
            clearTraceFields();
            return 1;
        }
    }
    std::optional<FrameStats> stats;
    if (o.frameStats) stats.emplace();
    // Lives outside the try block, so it outlasts the engine, which may hold a pointer to it as
    // its input source.
    std::optional<platform::ScriptedInput> input;
    if (!o.inputFile.empty()) {
        std::string error;
        input = platform::ScriptedInput::load(o.inputFile, error);
        if (!input) {
            summary = "bad input script: " + error;
            return 2;
        }
    }
    try {
        std::string assetsError;
        if (!mountAssets(o, assetsError)) {
            platform::Log::error("Assets: " + assetsError);
            summary = "assets: " + assetsError;
            return 1;
        }
        std::string dataDir;
        auto owned = makeGameEngine(o, dataDir);
        platform::Engine& engine = *owned;
        poseOnlyWhatIsTraced(engine, o);
        auto& records = engine.system<RunRecords>();
        records.enableRecording(std::filesystem::path(dataDir) / "replays", o.frameTime);
        // Lets a script name a widget by its path: the point to click is looked up in the live UI
        // when asked for, and there is none while no UI system exists.
        if (input)
            input->setClickResolver([&engine](std::string_view path) -> std::optional<platform::Vector2> {
                auto* ui = engine.findSystem<platform::UiSystem>();
                return ui ? ui->clickPoint(path) : std::nullopt;
            });
        // The automatic player receives the script too, if there is one. With autoplay on, the
        // engine listens to the pilot alone and the script reaches it only by way of the bot.
        AutoPlayer bot(input ? &*input : nullptr);
        bot.givesUpAfter = o.botGivesUp;
        bot.touch = o.touch;
        MenuPilot pilot(&bot);
        if (o.autoplay)
            engine.setInputSource(&pilot);
        else if (input)
            engine.setInputSource(&*input);

        std::vector<std::string> loaded;
        // Added before the first load, so that the starting scene appears in the summary's list as
        // well.
        engine.scenes().addSceneLoadedListener([&](const std::string& name) { loaded.push_back(name); });
        std::string scene = o.scene.empty() ? kStartScene : o.scene;
        if (!engine.scenes().hasScene(scene)) {
            summary = "unknown scene '" + scene + "'";
            return 2;
        }

        std::ofstream trace;
        if (!o.traceFile.empty()) {
            trace.open(o.traceFile, std::ios::binary | std::ios::trunc);
            if (!trace) {
                summary = "cannot write trace " + o.traceFile;
                return 2;
            }
        }

        engine.scenes().loadSceneNow(scene);
        // An exact frame count wins over a duration. Otherwise the duration, 10 s by default, is
        // divided by the frame time and rounded: 10 s at 0.02 s a frame gives 500 frames. Rounding
        // rather than truncating keeps a quotient such as 499.9999 from losing a frame.
        long long frames =
            o.frames ? *o.frames : static_cast<long long>(std::llround(o.duration.value_or(10.0) / o.frameTime));
        long long ran = 0;
        bool uiTraced = false;
        // The clamp bounds only the memory set aside: a negative count reserves nothing, and a
        // huge one at most 16,777,216 entries. The loop itself still runs to the full count.
        if (stats) stats->reserve(static_cast<size_t>(std::clamp(frames, 0LL, 1LL << 24)));
        bool uiQuiet = false;
        // The conditions are tested between frames, so a quit or a signal lets the current frame
        // finish, and a count of zero or less runs none.
        while (ran < frames && !engine.quitRequested() && !QuitSignals::received()) {
            // Nothing draws here: the widgets are laid out (clicks, traces) but not drawn.
            if (auto* ui = uiQuiet ? nullptr : engine.findSystem<platform::UiSystem>()) {
                // Done once, on the first pass that finds a UI system, which may come only with a
                // later scene.
                ui->setDrawing(false);
                uiQuiet = true;
            }
            if (stats) stats->frameBegins();
            engine.runFrame(o.frameTime);
            if (stats) stats->frameEnds();
            ++ran;
            // The widgets join the trace once a scene has any, so scenes without keep their lines.
            if (trace && !uiTraced && engine.findSystem<platform::UiSystem>()) {
                registerTraceField("ui", [](platform::Engine& e, std::string& out) {
                    if (auto* ui = e.findSystem<platform::UiSystem>()) ui->appendTrace(out);
                });
                uiTraced = true;
            }
            // Written after the frame, so each line shows the state that frame left behind.
            if (trace) trace << traceLine(engine, o.traceKeys, o.traceNodes, o.traceDrawn) << '\n';
        }
        // Reaching the frame limit or catching a signal makes no quit request in the engine, so
        // the quit is announced here before the recording is finished.
        if (!engine.quitRequested()) engine.sendApplicationQuit();
        records.finish();
        if (stats) std::printf("runaway: frame stats: %s\n", stats->line().c_str());

        std::string scenes;
        for (auto& s : loaded) scenes += (scenes.empty() ? "" : ", ") + s;
        char buf[200];
        std::snprintf(buf, sizeof buf, "ran %lld frames (%.3f s of game time)%s, %zu scripts alive", ran,
                      engine.time().time, QuitSignals::received() ? " until a quit signal" : "", engine.scriptCount());
        if (o.autoplay) {
            std::string ends;
            // Times are cut to whole seconds: runs that ended after 12.9 and 30.2 s are listed as
            // 12,30.
            for (double t : pilot.runs()) ends += (ends.empty() ? "" : ",") + std::to_string(static_cast<int>(t));
            summary = std::string(buf) + "; autoplay runs ended after [" + ends + "] s, " +
                      std::to_string(pilot.revivesPaid()) + " revives paid, now in " +
                      engine.scenes().activeSceneName();
            clearTraceFields();
            return 0;
        }
        summary = std::string(buf) + "; scenes loaded: " + scenes + "; now in " + engine.scenes().activeSceneName() +
                  "; settings in " + dataDir + "/settings.db";
        clearTraceFields();
        return 0;
    } catch (const std::exception& e) {
        // Exceptions from making the engine, loading or stepping end here, so the caller gets code
        // 1 and a summary instead of a throw.
        platform::Log::exception(std::string("Headless run failed: ") + e.what());
        summary = std::string("failed: ") + e.what();
        clearTraceFields();
        return 1;
    }
}

}  // namespace game
