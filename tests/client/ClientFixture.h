/*
 * Lets client tests run without a real plug-in or backend. The fixture builds an engine, installs
 * a recording reporter and prepares a scripted bridge; startClient then installs the bridge, loads
 * a scene holding the client node and runs one frame. Calls the client makes land in the bridge's
 * list and get the results a test has set, while answers and events go back through the handler
 * caught from setCallback. Anything a test wants in place at start-up must therefore be set before
 * startClient.
 */
#pragma once
// A start-up scene with the client and its modules on a fresh engine, a plug-in the test
// scripts (or the desktop/JVM one), and a reporter that records what it is told.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/AnalyticsMgr.h"
#include "client/Client.h"
#include "client/Defines.h"
#include "client/ModAds.h"
#include "client/ModAnalytics.h"
#include "client/ModConfig.h"
#include "client/ModLeaderboard.h"
#include "client/ModNative.h"
#include "client/Reporter.h"
#include "platform/analytics/AnalyticsSdk.h"
#include "platform/core/Log.h"
#include "platform/nativebridge/JavaBridge.h"
#include "platform/scene/Engine.h"

namespace client_test {

using platform::JavaArg;
using platform::JavaArgs;
using platform::JavaObjectPtr;
using platform::JavaResult;
using platform::JavaReturn;

// A plug-in whose results the test sets; it records every call, and answers from a thread of
// its own when asked to.
class ScriptedBridge : public platform::JavaBridge {
public:
    std::string_view name() const override { return "scripted"; }
    JavaObjectPtr findClass(std::string_view cls) override {
        // Any other class name gives null, so a lookup under a wrong name fails.
        return cls == "com.velmo.NativePluginBase" ? class_ : nullptr;
    }
    JavaResult callStatic(const JavaObjectPtr&, std::string_view method, std::span<const JavaArg>,
                          const JavaReturn&) override {
        std::lock_guard lock(mutex);
        // The "static " prefix keeps these apart from instance calls in count. Whatever the
        // method, the result is the same instance object.
        calls.push_back("static " + std::string(method));
        return JavaResult::of(instance_);
    }
    JavaResult call(const JavaObjectPtr&, std::string_view method, std::span<const JavaArg> args,
                    const JavaReturn&) override {
        std::lock_guard lock(mutex);
        std::string text(method);
        // The sizes are equal only before the first argument, so a space follows the method name
        // and commas separate the rest, as in "method a,b".
        for (const auto& a : args) text += (text.size() == method.size() ? " " : ",") + a.describe();
        calls.push_back(text);
        // Keeps the client's handler so that answer and event can reach it. The cast is unchecked:
        // the first argument must be a proxy made by newProxy below.
        if (method == "setCallback") {
            auto proxy = std::get<platform::JavaObjectArg>(args[0].value()).object;
            handler = std::static_pointer_cast<Proxy>(proxy)->handler;
        }
        // Results are looked up by method name alone, whatever the arguments; a method without an
        // entry succeeds with no value.
        if (auto it = results.find(std::string(method)); it != results.end()) return it->second;
        return JavaResult::done();
    }
    JavaObjectPtr newProxy(std::string_view, std::shared_ptr<platform::JavaProxyHandler> h) override {
        auto p = std::make_shared<Proxy>();
        p->handler = std::move(h);
        return p;
    }

    // The plug-in answers `id` from another thread, as Android plug-ins do.
    void answer(int id, std::string content) {
        // The join means the handler has returned before answer does, yet it ran off the test's
        // thread. Work it queues for the main loop still needs a frame. Before setCallback the
        // handler is null and nothing happens.
        std::thread([h = handler, id, content = std::move(content)] {
            if (h) h->invoke("onCallback", {JavaArg(int32_t{id}), JavaArg(content)});
        }).join();
    }
    void event(std::string evt, std::string content) {
        std::thread([h = handler, evt = std::move(evt), content = std::move(content)] {
            if (h) h->invoke("onEvent", {JavaArg(evt), JavaArg(content)});
        }).join();
    }
    // Matches by prefix, so "init" also counts a recorded "initAds". Takes the lock itself; a
    // caller must not already hold it, as std::mutex is not recursive.
    size_t count(std::string_view prefix) {
        std::lock_guard lock(mutex);
        size_t n = 0;
        for (const auto& c : calls) n += c.starts_with(prefix);
        return n;
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::map<std::string, JavaResult> results;
    std::shared_ptr<platform::JavaProxyHandler> handler;

private:
    // Wraps the handler as a Java object so that it can travel as a call argument and be unwrapped
    // in call.
    struct Proxy : platform::JavaObject {
        std::shared_ptr<platform::JavaProxyHandler> handler;
    };
    JavaObjectPtr class_ = std::make_shared<platform::JavaObject>();
    JavaObjectPtr instance_ = std::make_shared<platform::JavaObject>();
};

// Notes what the client reports, in order, and lets a test deliver a configuration whenever it
// likes.
class RecordingReporter : public GameClient::Reporter {
public:
    void Init(std::shared_ptr<GameClient::GameConfigView> view) override {
        events.push_back("Init");
        config = std::move(view);
        // Delivered within Init, after the view is stored, so handlers can already read it. A
        // handler subscribed later hears nothing until the next deliver.
        deliver(cached);
    }
    void SetAccount(std::string_view uid, std::string_view name) override {
        // The suffix records whether the client counted as initialised at that moment, so a test
        // can check the order of start-up.
        events.push_back("SetAccount " + std::string(uid) + " " + std::string(name) +
                         (GameClient::Client::IsInited() ? " inited" : " not-inited"));
    }
    void SetTodayValid() override { events.push_back("SetTodayValid"); }
    uint64_t AddOnConfigInited(ConfigHandler handler) override {
        events.push_back("Subscribe");
        // Ids start at 1, so 0 is never handed out.
        handlers[++nextId] = std::move(handler);
        return nextId;
    }
    void RemoveOnConfigInited(uint64_t id) override { handlers.erase(id); }
    std::string CheckUpdateURL() override { return "https://backend.test/api/update/check"; }
    void SetBackendUrl(std::string_view url) override { backendUrl = std::string(url); }
    std::string FeedBackURL() override {
        // The number rises with each read ("uid=1", then "uid=2"), which shows whether a caller
        // asked again or reused an old address.
        return "https://backend.test/feedback?uid=" + std::to_string(++feedbackReads);
    }
    void deliver(const VelmoPlugin::JObjectPtr& config) {
        // Looping over a copy lets a handler subscribe or unsubscribe while it runs without
        // invalidating the loop. One removed midway is still called in this round.
        auto copy = handlers;
        for (auto& [id, h] : copy) h(config);
    }

    std::vector<std::string> events;
    std::shared_ptr<GameClient::GameConfigView> config;
    std::map<uint64_t, ConfigHandler> handlers;
    // An empty object rather than null, so handlers get something to read unless a test replaces
    // it.
    VelmoPlugin::JObjectPtr cached = VelmoPlugin::MakeToken<VelmoPlugin::JObject>();
    uint64_t nextId = 0;
    int feedbackReads = 0;
    std::string backendUrl;
};

class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setConsoleEnabled(false);
        // This state is static and outlives a test's engine, so it is cleared before the new
        // engine exists.
        GameClient::ModNative::ResetProcessState();
        GameClient::Defines::ResetProcessState();
        engine = std::make_unique<platform::Engine>();
        engine->makeCurrent();
        reporter = std::make_shared<RecordingReporter>();
        GameClient::Reporter::install(reporter);
        bridge = std::make_shared<ScriptedBridge>();
        // Defaults for the plug-in's answers; a test may overwrite or erase them before
        // startClient.
        bridge->results["getChannelName"] = JavaResult::of(std::string("test-channel"));
        bridge->results["getTDAppID"] = JavaResult::of(std::string("TD-APP"));
        bridge->results["getDeviceID"] = JavaResult::of(std::string("plugin-device"));
        bridge->results["getPkgType"] = JavaResult::of(std::string("apk"));
        engine->scenes().registerScene("MenuScene", [](platform::Engine& e) { e.createNode("Menu"); });
        // The analytics manager ends its session when it goes: into a folder of the test's own.
        analyticsDir = std::filesystem::temp_directory_path() / ("runaway-client-test-" + std::to_string(::getpid()));
        // The process id in the name keeps test processes running side by side out of each other's
        // folders.
        platform::AnalyticsSdk::setDirectory(analyticsDir);
    }
    void TearDown() override {
        // The engine goes first: its components still use the bridge, the reporter and the
        // analytics folder while they are destroyed.
        engine.reset();
        platform::JavaBridge::install(nullptr);
        GameClient::Reporter::install(nullptr);
        platform::AnalyticsSdk::setDirectory({});
        std::error_code ec;
        // With an error code a failed removal, such as of a folder that was never made, does not
        // throw.
        std::filesystem::remove_all(analyticsDir, ec);
        platform::Log::setConsoleEnabled(true);
    }

    // The start-up scene's client node with every module (or those `skip` leaves out).
    GameClient::Client* addClient(platform::Node* parent = nullptr, const std::string& skip = "") {
        platform::Node* node = parent ? parent->createChild("Client") : engine->createNode("Client");
        // The name must match exactly, and one module at most can be left out; an empty string
        // keeps them all.
        if (skip != "ModConfig") node->addComponent<GameClient::ModConfig>();
        if (skip != "ModNative") node->addComponent<GameClient::ModNative>();
        if (skip != "ModAnalytics") node->addComponent<GameClient::ModAnalytics>();
        if (skip != "ModLeaderboard") node->addComponent<GameClient::ModLeaderboard>();
        if (skip != "ModAds") node->addComponent<GameClient::ModAds>();
        node->addComponent<GameClient::AnalyticsMgr>();
        // Added last, when the modules are already on the node.
        return node->addComponent<GameClient::Client>();
    }
    // Builds a start-up scene with one client and runs its first frame.
    void startClient(std::shared_ptr<platform::JavaBridge> plugin = nullptr) {
        // A null plug-in means the scripted bridge. It is installed before the scene loads, so the
        // modules find it from their first moment.
        platform::JavaBridge::install(plugin ? std::move(plugin) : bridge);
        engine->scenes().registerScene("Start", [this](platform::Engine&) { addClient(); });
        engine->scenes().loadSceneNow("Start");
        engine->runFrame(1.0 / 60);
    }
    void frames(int n = 1) {
        // Fixed steps keep timing repeatable: sixty frames make one second of engine time, however
        // long they really take.
        for (int i = 0; i < n; ++i) engine->runFrame(1.0 / 60);
    }

    std::unique_ptr<platform::Engine> engine;
    std::filesystem::path analyticsDir;
    std::shared_ptr<RecordingReporter> reporter;
    std::shared_ptr<ScriptedBridge> bridge;
};

}  // namespace client_test
