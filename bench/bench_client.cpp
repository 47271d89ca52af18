// The client layer: a JNI call with a String both ways, a plug-in callback from a Java thread
// delivered on the main loop, and the client's whole start-up with the desktop plug-in.
#include <benchmark/benchmark.h>

#include <atomic>

#include "client/Client.h"
#include "client/ModNative.h"
#include "client/Reporter.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/nativebridge/DesktopPlugin.h"
#include "platform/nativebridge/JniBridge.h"
#include "platform/scene/Engine.h"
#include "plugin/VelmoGameCenter/VelmoGameCenter.h"

using namespace platform;

namespace game {
void buildStartScene(platform::Engine& engine);
}

namespace {

std::shared_ptr<JniBridge> jvm() {
    static std::shared_ptr<JniBridge> bridge = [] {
        JvmSettings settings;
        settings.classPath = RUNAWAY_TEST_PLUGIN_JAR;
        std::string error;
        auto b = JniBridge::embedded(settings, error);
        if (!b) std::fprintf(stderr, "no Java VM: %s\n", error.c_str());
        return b;
    }();
    return bridge;
}

JavaObjectPtr pluginInstance(JniBridge& b) {
    auto cls = b.findClass("com.velmo.NativePluginBase");
    return b.callStatic(cls, "ins", {}, JavaReturn::Object("com.velmo.NativePluginBase")).object();
}

// The plug-in's echo(String): a placement-sized text there and back.
void BM_JniStringRoundTrip(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    auto b = jvm();
    if (!b) return state.SkipWithError("no Java VM");
    auto ins = pluginInstance(*b);
    const JavaArgs args{JavaArg("default-placement")};
    for (auto _ : state) {
        auto r = b->call(ins, "echo", args, JavaReturn::String());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_JniStringRoundTrip);

// A callback raised on the plug-in's own thread, through the proxy and the main-loop queue, to
// the callback registered by id: the time from asking Java until the callback has run.
void BM_JniCallbackToMainLoop(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    auto b = jvm();
    if (!b) return state.SkipWithError("no Java VM");
    Engine engine;
    engine.makeCurrent();
    JavaBridge::install(b);
    GameClient::ModNative::ResetProcessState();
    auto* native = engine.createNode("Native")->addComponent<GameClient::ModNative>();
    native->InitNative();
    auto cls = b->findClass("com.velmo.NativePluginBase");
    int delivered = 0;
    for (auto _ : state) {
        const int id = native->nativeDelegate()->WrapCallback([&](const VelmoPlugin::JObjectPtr&) { ++delivered; });
        const JavaArgs args{JavaArg(int32_t{id}), JavaArg("{\"Status\":true}")};
        b->callStatic(cls, "answer", args, JavaReturn::Void());
        const int target = delivered + 1;
        while (delivered < target) engine.runPosted();
    }
    JavaBridge::install(nullptr);
}
BENCHMARK(BM_JniCallbackToMainLoop);

// From an empty engine to the menu scene requested: the start-up scene built, the client and
// its five modules, "Config.json" read and decrypted, the reporter started, the login reported.
void BM_ClientStartupDesktop(benchmark::State& state) {
    Log::setConsoleEnabled(false);
    CaptureLogSink log;  // a start-up that failed a step would show here
    for (auto _ : state) {
        log.clear();
        state.PauseTiming();
        GameClient::ModNative::ResetProcessState();
        VelmoPlugin::VelmoGameCenter::VelmoGameCenter::ResetProcessState();
        {
            Engine engine;
            engine.makeCurrent();
            // The game's own start-up scene, without the other scenes' preloads.
            engine.scenes().registerScene(game::kStartScene, game::buildStartScene);
            engine.scenes().registerScene("MenuScene", [](Engine&) {});
            state.ResumeTiming();
            JavaBridge::install(DesktopPlugin::create(&engine));
            engine.scenes().loadSceneNow(game::kStartScene);
            if (!GameClient::Client::IsInited()) state.SkipWithError("the client did not start");
            state.PauseTiming();
            JavaBridge::install(nullptr);
        }
        state.ResumeTiming();
    }
    state.counters["errors logged"] = static_cast<double>(log.count(LogLevel::Error));
}
BENCHMARK(BM_ClientStartupDesktop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
