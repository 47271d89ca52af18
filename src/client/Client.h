#pragma once
// The client layer's entry point: a script on a node of the start-up scene. When its node is
// created it finds its five modules (on its own node or an active descendant), starts them in a
// fixed order with the backend reporter, marks itself initialised and loads the menu scene. Its
// node survives every scene load, so the modules stay reachable for the life of the process.
//
// Other scripts reach the modules only through the static accessors, which read the one live
// client. Before a client exists they give null (and IsInited false), so a scene started on
// its own, in a test or a tool, runs without ads, analytics or leaderboard.
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Script.h"

namespace GameClient {

class ClientModule;
class ModAds;
class ModAnalytics;
class ModConfig;
class ModLeaderboard;
class ModNative;

class Client : public platform::Script {
public:
    static constexpr std::string_view MenuScene = "MenuScene";

    ~Client() override;

    static Client* Ins();
    static ModAds* Ads();
    static ModAnalytics* Analytics();
    static ModConfig* Config();
    static ModLeaderboard* Leaderboard();
    static ModNative* Native();
    static bool IsInited();

    bool Inited() const { return inited_; }
    void SetInited(bool inited) { inited_ = inited; }

    void FindModules();
    template <class T>
    void FindModule(T*& mod);
    void InitClient();

    // The scene loaded when no "MenuScene" is registered (the start-up scene's builder sets it).
    std::string fallbackScene;

    std::vector<ClientModule*> modulesList;
    ModConfig* config = nullptr;
    ModNative* native = nullptr;
    ModAnalytics* analytics = nullptr;
    ModLeaderboard* leaderboard = nullptr;
    ModAds* ads = nullptr;

    // Start-up, the engine's earliest handler for this node.
    void awake() override;

private:
    void logMissing(std::string_view name);
    void logDuplicate(std::string_view name);
    bool inited_ = false;
};

}  // namespace GameClient
