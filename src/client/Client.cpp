/*
 * Brings the client layer up when its node awakes and serves the static accessors from one shared
 * pointer. awake claims that pointer, FindModules fills the module members from the node tree, and
 * InitClient starts whatever was found before asking for the next scene. Modules reach each other
 * through the same accessors while they start, so the pointer has to be set before any start step
 * runs.
 */
#include "client/Client.h"

#include "client/ModAds.h"
#include "client/ModAnalytics.h"
#include "client/ModConfig.h"
#include "client/ModLeaderboard.h"
#include "client/ModNative.h"
#include "platform/core/Log.h"
#include "platform/nativebridge/JavaBridge.h"
#include "platform/scene/Engine.h"

namespace GameClient {

namespace {
// Not an owner: awake sets it and the destructor of the same object clears it.
Client* liveClient = nullptr;

// Left without a body on purpose: a module type with no specialisation below does not build, so
// its log name cannot be forgotten.
template <class T>
constexpr std::string_view qualifiedName();
template <>
constexpr std::string_view qualifiedName<ModConfig>() {
    return "GameClient.ModConfig";
}
template <>
constexpr std::string_view qualifiedName<ModNative>() {
    return "GameClient.ModNative";
}
template <>
constexpr std::string_view qualifiedName<ModAnalytics>() {
    return "GameClient.ModAnalytics";
}
template <>
constexpr std::string_view qualifiedName<ModLeaderboard>() {
    return "GameClient.ModLeaderboard";
}
template <>
constexpr std::string_view qualifiedName<ModAds>() {
    return "GameClient.ModAds";
}
}  // namespace

Client::~Client() {
    // A second client that awake turned away must not clear the pointer to the first when it is
    // destroyed.
    if (liveClient == this) liveClient = nullptr;
}

Client* Client::Ins() { return liveClient; }
ModAds* Client::Ads() { return liveClient ? liveClient->ads : nullptr; }
ModAnalytics* Client::Analytics() { return liveClient ? liveClient->analytics : nullptr; }
ModConfig* Client::Config() { return liveClient ? liveClient->config : nullptr; }
ModLeaderboard* Client::Leaderboard() { return liveClient ? liveClient->leaderboard : nullptr; }
ModNative* Client::Native() { return liveClient ? liveClient->native : nullptr; }
// Still false while the modules are starting, although the accessors above already return them.
bool Client::IsInited() { return liveClient && liveClient->inited_; }

void Client::logMissing(std::string_view name) {
    platform::Log::error("Client module [" + std::string(name) + "] missing!");
}
void Client::logDuplicate(std::string_view name) {
    platform::Log::error("Client module [" + std::string(name) + "] is already exist!");
}

// The client's own node wins over its descendants. When nothing is found, `mod` ends up null and
// the list is untouched.
template <class T>
void Client::FindModule(T*& mod) {
    mod = node()->template getComponent<T>();
    if (!mod) mod = node()->template getComponentInChildren<T>();
    if (!mod) {
        logMissing(qualifiedName<T>());
        return;
    }
    for (ClientModule* m : modulesList) {
        // Compares addresses, so running FindModules twice logs each found module as a duplicate
        // but keeps one list entry; `mod` stays set either way.
        if (m == mod) {
            logDuplicate(qualifiedName<T>());
            return;
        }
    }
    modulesList.push_back(mod);
}

// The template's body lives in this source file, so other files can link only against the types
// listed here. A new module needs a line here as well as a qualifiedName specialisation.
template void Client::FindModule<ModConfig>(ModConfig*&);
template void Client::FindModule<ModNative>(ModNative*&);
template void Client::FindModule<ModAnalytics>(ModAnalytics*&);
template void Client::FindModule<ModLeaderboard>(ModLeaderboard*&);
template void Client::FindModule<ModAds>(ModAds*&);

void Client::FindModules() {
    FindModule(config);
    FindModule(native);
    FindModule(analytics);
    FindModule(leaderboard);
    FindModule(ads);
}

void Client::awake() {
    node()->dontDestroyOnLoad();
    // A later client stops here: its module pointers stay null, it starts nothing, and the first
    // one keeps serving the accessors.
    if (liveClient) {
        platform::Log::error("Client has been created mutiple times!");
        return;
    }
    // Has to come before InitClient, because ModAds::InitAds finds the native module through
    // Client::Native() and would silently do nothing while this is null.
    liveClient = this;
    inited_ = false;
    FindModules();
    InitClient();
}

void Client::InitClient() {
    // A missing module skips its own step only: the others still start, so the game stays
    // playable without, say, ads.
    auto* bridge = platform::JavaBridge::current();
    platform::Log::info("[Client] native bridge: " + (bridge ? std::string(bridge->name()) : std::string("none")));
    // Goes before the ads step, which calls into this same module.
    if (native) native->InitNative();
    platform::Log::info("[Client] config");
    if (config) config->InitConfig();
    platform::Log::info("[Client] analytics");
    if (analytics) analytics->InitAnalytics();
    platform::Log::info("[Client] ads");
    if (ads) ads->InitAds();
    platform::Log::info("[Client] leaderboard");
    if (leaderboard) leaderboard->InitLeaderboard();
    // Set even when modules are missing, and before the load request, so scripts of the next scene
    // find IsInited true.
    inited_ = true;

    auto& scenes = node()->engine()->scenes();
    std::string next(MenuScene);
    // With an empty fallbackScene the name stays "MenuScene" and is requested even if it is not
    // registered.
    if (!scenes.hasScene(next) && !fallbackScene.empty()) {
        platform::Log::info("[Client] no \"MenuScene\" in this build; loading \"" + fallbackScene + "\"");
        next = fallbackScene;
    }
    platform::Log::info("[Client] loading \"" + next + "\"");
    scenes.loadScene(next);
    if (analytics) analytics->OnEnterGame();
}

}  // namespace GameClient
