#include "game/HeadlessRunner.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>

#include "game/AutoPlayer.h"
#include "game/Scenes.h"
#include "game/Trace.h"
#include "platform/app/Engine.h"
#include "platform/app/Paths.h"
#include "platform/core/Log.h"
#include "platform/input/ScriptedInput.h"
#include "platform/store/SettingsStore.h"
#include "run/InGameScript.h"

namespace game {

int runHeadless(const RunnerOptions& o, std::string& summary) {
    std::optional<platform::ScriptedInput> input;
    if (!o.inputFile.empty()) {
        std::string error;
        input = platform::ScriptedInput::load(o.inputFile, error);
        if (!input) {
            summary = "bad input script: " + error;
            return 2;
        }
    }
    std::string dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    platform::Paths::setPersistentDataPath(dataDir);

    try {
        platform::Engine engine(std::make_unique<platform::SettingsStore>(dataDir + "/settings.db"));
        engine.time().fixedDeltaTime = static_cast<float>(o.fixedStep);
        engine.random().setSeed(o.seed);
        engine.input().screenWidth = o.screenWidth;
        engine.input().screenHeight = o.screenHeight;
        AutoPlayer bot(input ? &*input : nullptr);
        if (o.autoplay)
            engine.setInputSource(&bot);
        else if (input)
            engine.setInputSource(&*input);
        registerScenes(engine);

        std::vector<std::string> loaded;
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
        long long frames = o.frames ? *o.frames
                                    : static_cast<long long>(std::llround(o.duration.value_or(10.0) / o.frameTime));
        long long ran = 0;
        std::vector<double> runEnds;  // autoplay: game time at which each run ended
        double runStart = 0;
        bool alive = true;
        while (ran < frames && !engine.quitRequested()) {
            engine.runFrame(o.frameTime);
            ++ran;
            if (o.autoplay) {
                platform::Node* player = engine.find("Player");
                auto* session = player ? player->getComponent<run::InGameScript>() : nullptr;
                bool nowAlive = session && !session->isEnergyZero();
                if (alive && !nowAlive) platform::Log::info("autoplay: hit; " + AutoPlayer::describe(engine));
                alive = nowAlive;
            }
            if (trace) trace << traceLine(engine, o.traceKeys, o.traceNodes) << '\n';
            // With nobody to answer the revive offer, the bot's run ends there and a new one starts.
            if (o.autoplay && engine.scenes().activeSceneName() == kGameScene &&
                engine.store().getInt("iReviveStatus", 0) != 0) {
                double lasted = engine.time().time - runStart;
                runEnds.push_back(lasted);
                platform::Log::info("autoplay: run " + std::to_string(runEnds.size()) + " ended after " +
                                    std::to_string(lasted) + " s, score " +
                                    std::to_string(engine.store().getInt("levelScore", 0)));
                engine.store().setInt("iReviveStatus", 0);
                engine.store().setInt("levelScore", 0);
                engine.store().setInt("levelCurrency", 0);
                // Between frames, as the menu's start button would, so no script writes in between.
                engine.scenes().loadSceneNow(kGameScene);
                runStart = engine.time().time;
            }
        }
        if (!engine.quitRequested()) engine.sendApplicationQuit();

        std::string scenes;
        for (auto& s : loaded) scenes += (scenes.empty() ? "" : ", ") + s;
        char buf[160];
        std::snprintf(buf, sizeof buf, "ran %lld frames (%.3f s of game time), %zu scripts alive", ran,
                      engine.time().time, engine.scriptCount());
        if (o.autoplay) {
            std::string ends;
            for (double t : runEnds) ends += (ends.empty() ? "" : ",") + std::to_string(static_cast<int>(t));
            summary = std::string(buf) + "; autoplay runs ended after [" + ends + "] s";
            clearTraceFields();
            return 0;
        }
        summary = std::string(buf) + "; scenes loaded: " + scenes + "; now in " +
                  engine.scenes().activeSceneName() + "; settings in " + dataDir + "/settings.db";
        clearTraceFields();
        return 0;
    } catch (const std::exception& e) {
        platform::Log::exception(std::string("Headless run failed: ") + e.what());
        summary = std::string("failed: ") + e.what();
        clearTraceFields();
        return 1;
    }
}

}  // namespace game
