/*
 * Plays the game through a window, or offscreen where no window can be had, and falls back to the
 * headless runner when OpenGL is missing. The window's own flags are first taken out of the
 * argument list; the run then goes through assets, engine, app, input and first scene in that
 * order, and steps frames until the app stops or a signal arrives. Whether a person, an input
 * script, a record or the bot is playing decides the input chain and which dialogs may appear.
 * Each way out leaves a summary text and an exit code for the caller.
 */
#include "game/WindowRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

#include "frontend/DailyRewardDialog.h"
#include "game/AutoPlayer.h"
#include "game/FirstRunGuide.h"
#include "game/FrameStats.h"
#include "game/GameContent.h"
#include "game/GameEngine.h"
#include "game/HeadlessRunner.h"
#include "game/MenuPilot.h"
#include "game/QuitSignals.h"
#include "game/RunRecords.h"
#include "game/Scenes.h"
#include "platform/app/SdlInput.h"
#include "platform/app/WindowApp.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/headless/ScriptedInput.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiSystem.h"

namespace game {
namespace {

// The window's input first (keys, pointer, window notifications), then a scripted timeline.
class ChainedInput : public platform::InputSource {
public:
    // Either source may be null and is then skipped. The pointers are only borrowed, so both
    // sources must outlive this object.
    ChainedInput(platform::InputSource* first, platform::InputSource* second) : first_(first), second_(second) {}
    void poll(platform::Engine& engine, platform::InputState& state) override {
        // Both write into the same state, so the second source sees, and can override, what the
        // first has put there.
        if (first_) first_->poll(engine, state);
        if (second_) second_->poll(engine, state);
    }

private:
    platform::InputSource* first_;
    platform::InputSource* second_;
};

// Shots of an offscreen run that asked for none, so that it leaves something to look at.
constexpr double kDefaultShots[] = {1.0, 4.0, 8.0};
// Limits an offscreen run given neither a duration nor a frame count, and stands in for a missing
// duration when the default shots are chosen.
constexpr double kOffscreenDefaultSeconds = 10.0;

}  // namespace

const char* windowUsage() {
    return "window: [--screenshot SECONDS:FILE]... [--fullscreen] [--mute] [--gles] [--msaa N]\n"
           "        [--simulate-context-loss SECONDS]  (F11 toggles fullscreen)\n";
}

// Takes the window's flags out of `args` and leaves the others there, in their order, for another
// parser. On a bad value it sets `error`, returns nothing and leaves `args` as it was. Repeated
// screenshots add up; for other flags with a value the last one wins.
std::optional<WindowRunnerOptions> takeWindowOptions(std::vector<std::string>& args, std::string& error) {
    WindowRunnerOptions w;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--screenshot") {
            if (i + 1 >= args.size()) {
                error = "--screenshot needs SECONDS:FILE";
                return std::nullopt;
            }
            const std::string& v = args[++i];
            // Splits at the first colon, so the file name may contain more of them:
            // "2.5:out/a:b.png" is 2.5 seconds and "out/a:b.png".
            size_t colon = v.find(':');
            double s = 0;
            auto [p, ec] = colon == std::string::npos ? std::from_chars(v.data(), v.data(), s)
                                                      : std::from_chars(v.data(), v.data() + colon, s);
            // The missing colon is tested first, because the pointer comparison after it needs a
            // real position. That comparison refuses trailing characters, as in "2x:a.png";
            // isfinite refuses "inf" and "nan", which from_chars accepts; the last test refuses an
            // empty file name.
            if (colon == std::string::npos || ec != std::errc() || p != v.data() + colon || !std::isfinite(s) ||
                s < 0 || colon + 1 >= v.size()) {
                error = "bad --screenshot '" + v + "' (expected SECONDS:FILE)";
                return std::nullopt;
            }
            w.screenshots.push_back({s, v.substr(colon + 1)});
        } else if (a == "--fullscreen") {
            w.fullscreen = true;
        } else if (a == "--mute") {
            w.mute = true;
        } else if (a == "--gles") {
            w.gles = true;
        } else if (a == "--msaa") {
            // A flag at the very end of the list gets an empty value, which the check below turns
            // into the error message.
            const std::string v = i + 1 < args.size() ? args[++i] : std::string();
            int n = -1;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            // The whole text must be a number: "4" passes, "4x" stops the parser early and is
            // refused, and so is 17.
            if (v.empty() || ec != std::errc() || p != v.data() + v.size() || n < 0 || n > 16) {
                error = "bad --msaa '" + v + "' (expected 0 to 16 samples)";
                return std::nullopt;
            }
            w.msaa = n;
        } else if (a == "--simulate-context-loss") {
            double s = 0;
            const std::string v = i + 1 < args.size() ? args[++i] : std::string();
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
            if (v.empty() || ec != std::errc() || p != v.data() + v.size() || !std::isfinite(s) || s < 0) {
                error = "bad --simulate-context-loss '" + v + "' (expected SECONDS)";
                return std::nullopt;
            }
            w.contextLossSeconds = s;
        } else {
            // Only noted here and still passed on, since its value is read elsewhere. The note
            // tells a size that was asked for from a default one.
            if (a == "--screen") w.screenGiven = true;
            rest.push_back(a);
        }
    }
    args = std::move(rest);
    return w;
}

// Returns 0 after a finished run, 2 for a bad input script, record or scene name, and 1 when the
// assets fail or an exception ends the run. Without OpenGL the headless runner's code is returned.
int runWindow(const RunnerOptions& o, const WindowRunnerOptions& w, std::string& summary) {
    // First of all, so that a signal during start-up ends the run as a quit does. SDL installs
    // its own handlers only where none is set, so these stay the ones that answer.
    QuitSignals signals;
    std::optional<FrameStats> stats;
    if (o.frameStats) stats.emplace();
    std::optional<platform::ScriptedInput> scripted;
    // Loaded before the engine exists, so a bad script ends the run before any assets or window
    // are touched.
    if (!o.inputFile.empty()) {
        std::string error;
        scripted = platform::ScriptedInput::load(o.inputFile, error);
        if (!scripted) {
            summary = "bad input script: " + error;
            return 2;
        }
    }
    if (!o.traceFile.empty()) platform::Log::warning("--trace is for headless runs; ignored in the window");

    const bool display = platform::Window::displayAvailable();
    if (!display) std::fprintf(stderr, "runaway: no display found; rendering offscreen\n");

    try {
        std::string assetsError;
        if (!mountAssets(o, assetsError)) {
            platform::Log::error("Assets: " + assetsError);
            summary = "assets: " + assetsError;
            return 1;
        }
        std::optional<RunRecord> replay;
        if (!o.replayFile.empty() || !o.replayCode.empty()) {
            std::string error;
            replay = recordToPlay(o.replayFile, o.replayCode, error);
            if (!replay) {
                summary = "cannot play the record: " + error;
                return 2;
            }
        }
        // A person's sessions differ from one to the next, unless a seed was asked for: the
        // engine's generator is seeded from the system's entropy before any scene draws from
        // it (the first track pieces are drawn before the element generator starts).
        std::string dataDir;
        // Declared before the app, the input chain and the bot, so the engine is destroyed after
        // all of them.
        auto owned = makeGameEngine(o, dataDir);
        platform::Engine& engine = *owned;
        seedSession(engine, o);
        auto& records = engine.system<RunRecords>();
        records.enableRecording(std::filesystem::path(dataDir) / "replays", 1.0 / 60.0);
        // A record plays at the screen size it was made at: its touches and its layout are in it.
        const int replayWidth = replay ? replay->input.screenWidth : 0;
        // Both sizes are copied out before the next line moves the record away.
        const int replayHeight = replay ? replay->input.screenHeight : 0;
        if (replay) records.playAtMenu(std::move(*replay));
        std::vector<std::string> loaded;
        // Added before the first scene is loaded, so that scene is in the summary's list too.
        engine.scenes().addSceneLoadedListener([&](const std::string& name) { loaded.push_back(name); });
        std::string scene = o.scene.empty() ? kStartScene : o.scene;
        if (!engine.scenes().hasScene(scene)) {
            summary = "unknown scene '" + scene + "'";
            return 2;
        }

        platform::WindowAppOptions a;
        // An explicit --screen wins, then the record's own size, then 540 x 960. A record made at
        // 1080 x 2400 thus opens at that size unless --screen says otherwise.
        a.window.width = w.screenGiven ? o.screenWidth : 540;
        a.window.height = w.screenGiven ? o.screenHeight : 960;
        if (replayWidth > 0 && replayHeight > 0 && !w.screenGiven) {
            a.window.width = replayWidth;
            a.window.height = replayHeight;
        }
        a.window.fullscreen = w.fullscreen;
        a.window.gles = w.gles;
        a.window.msaaSamples = w.msaa;
        a.contextLossSeconds = w.contextLossSeconds;
        a.window.iconFile = (platform::Resources::assetsRoot() / "icon.png").string();
        a.audio = !w.mute;
        // Passed on only when given, so the app can tell "no limit asked for" from a value.
        if (o.duration) a.durationSeconds = *o.duration;
        if (o.frames) a.frames = *o.frames;
        for (const auto& s : w.screenshots) a.screenshots.push_back({s.seconds, s.path});
        if (!display) {
            // Nobody watches: count game time, not wall time, and stop by ourselves.
            a.fixedFrameSeconds = o.frameTime;
            if (!o.duration && !o.frames) a.durationSeconds = kOffscreenDefaultSeconds;
        }

        std::string error;
        auto app = platform::WindowApp::create(engine, a, error);
        // No app is not yet a failure: the same runner options are played headless, and that run
        // supplies the summary.
        if (!app) {
            std::fprintf(stderr, "runaway: no OpenGL (%s); running headless\n", error.c_str());
            return runHeadless(o, summary);
        }
        // The fixed frame time is set above only when no display was found, so its absence here
        // means there was a display but no window on it.
        if (app->window().offscreen() && !a.fixedFrameSeconds) {
            // A display that refused us a window: same as having none.
            std::fprintf(stderr, "runaway: no window could be opened; rendering offscreen\n");
        }
        std::string shotDir;
        if (app->window().offscreen() && w.screenshots.empty()) {
            shotDir = (std::filesystem::path(dataDir) / "screenshots").string();
            // Finds when the run will end, so that no shot is planned past it; a frame count takes
            // precedence over a duration. 300 frames of 1/60 s end at 5 s, which keeps the shots
            // at 1 and 4 and drops the one at 8.
            double end = a.durationSeconds.value_or(kOffscreenDefaultSeconds);
            if (a.frames) end = static_cast<double>(*a.frames) * a.fixedFrameSeconds.value_or(o.frameTime);
            for (double t : kDefaultShots)
                if (t < end) {
                    char name[32];
                    // Pads to four characters, 1.0 becoming "frame-01.0s.png", so names sort by
                    // time.
                    std::snprintf(name, sizeof name, "frame-%04.1fs.png", t);
                    app->addScreenshot({t, shotDir + "/" + name});
                }
            std::fprintf(stderr, "runaway: writing screenshots to %s\n", shotDir.c_str());
        }

        // Nobody at the keys offscreen: the bot plays the demo, unless an input script plays.
        const bool playsRecord = !o.replayFile.empty() || !o.replayCode.empty();
        // An explicit autoplay request holds even with a script or a record; the other conditions
        // only decide the offscreen default.
        const bool autoplay = o.autoplay || (app->window().offscreen() && !scripted && !playsRecord);
        if (scripted)
            scripted->setClickResolver([&engine](std::string_view path) -> std::optional<platform::Vector2> {
                // Looked up at each click rather than once, as no scene is loaded yet at this
                // point. Without a UI system the click has no position.
                auto* ui = engine.findSystem<platform::UiSystem>();
                return ui ? ui->clickPoint(path) : std::nullopt;
            });
        app->input().setTouchOnly(o.touch);
        // A replay's frames take their steps from the record, two a frame at double speed.
        app->setFrameSteps([&records] { return records.framesPerStep(); },
                           [&records](double measured) { return records.stepFor(measured); });
        // The sources nest: the pilot wraps the bot, which wraps this chain of window and script.
        // Without autoplay the engine polls the chain directly.
        ChainedInput chained(&app->input(), scripted ? &*scripted : nullptr);
        AutoPlayer bot(&chained);
        bot.givesUpAfter = o.botGivesUp;
        bot.touch = o.touch;
        MenuPilot pilot(&bot);
        engine.setInputSource(autoplay ? static_cast<platform::InputSource*>(&pilot) : &chained);
        // Only a person at the window gets the tutorial that waits for them.
        FirstRunGuide::waitingAllowed = !autoplay && !scripted && !app->window().offscreen();
        // And only a person is offered the daily reward.
        frontend::DailyRewardDialog::allowed = !autoplay && !scripted && !playsRecord;

        // Loaded only now, with the seed, the listener, the input source and the two permissions
        // in place, so the first scene already starts under them.
        engine.scenes().loadSceneNow(scene);
        // The frame count comes from the command line, so it is held between 0 and 2^24 (16777216)
        // before it sizes any memory.
        if (stats && a.frames) stats->reserve(static_cast<size_t>(std::clamp(*a.frames, 0LL, 1LL << 24)));
        // The signal is checked between steps, so a frame under way is finished before the loop
        // ends.
        for (bool more = true; more && !QuitSignals::received();) {
            // The count before the step shows whether the step really ran a frame; one that ran
            // none is left out of the statistics.
            const long long before = app->framesRun();
            if (stats) stats->frameBegins();
            more = app->step();
            // The last step, which ends the loop, ran a frame too (and the quit's save).
            if (stats && app->framesRun() > before) stats->frameEnds();
        }
        // A run stopped by a signal may have had no quit request, so the scripts are told here.
        // After a request this is skipped, which keeps the notice from being sent a second time.
        if (!engine.quitRequested()) engine.sendApplicationQuit();
        records.finish();
        if (stats) std::printf("runaway: frame stats: %s\n", stats->line().c_str());
        long long ran = app->framesRun();
        // Points the engine away from the pilot and the chain, which go out of scope before the
        // app and the engine do.
        engine.setInputSource(&app->input());

        std::string scenes;
        for (auto& s : loaded) scenes += (scenes.empty() ? "" : ", ") + s;
        char buf[200];
        // Only numbers and fixed words go through the buffer; the scene names, which can be any
        // length, are appended to the string afterwards and cannot be cut off.
        std::snprintf(buf, sizeof buf, "ran %lld frames (%.3f s of game time) %s, %zu scripts alive", ran,
                      engine.time().time, app->window().offscreen() ? "offscreen" : "in a window",
                      engine.scriptCount());
        summary = std::string(buf) + "; scenes loaded: " + scenes + "; now in " + engine.scenes().activeSceneName();
        if (!app->screenshotsWritten().empty()) {
            summary += "; screenshots:";
            for (const auto& s : app->screenshotsWritten()) summary += " " + s;
        }
        summary += "; settings in " + dataDir + "/settings.db";
        return 0;
    } catch (const std::exception& e) {
        // By the time this runs, the app and the engine made inside the try block have already
        // been destroyed, so only the exception's text is left to report.
        platform::Log::exception(std::string("Window run failed: ") + e.what());
        summary = std::string("failed: ") + e.what();
        return 1;
    }
}

}  // namespace game
