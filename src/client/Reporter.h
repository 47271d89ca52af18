#pragma once
// What the client layer needs of the backend reporter: start it with the game's configuration
// view, report the login and the daily-valid mark, hear its server configuration, and read the
// two URLs the configuration keeps. The game's reporter is VelmoGameCenter (the backend
// reporter); tests install their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "plugin/Data/Json/JObject.h"
#include "plugin/VelmoGameCenter/VelmoGameConfig.h"

namespace GameClient {

// The reporter's view of the game: who it is and what it runs on.
using GameConfigView = VelmoPlugin::VelmoGameCenter::VelmoGameConfig;

class Reporter {
public:
    using ConfigHandler = std::function<void(const VelmoPlugin::JObjectPtr&)>;
    virtual ~Reporter() = default;
    virtual void Init(std::shared_ptr<GameConfigView> config) = 0;
    virtual void SetAccount(std::string_view uid, std::string_view name) = 0;
    virtual void SetTodayValid() = 0;
    virtual uint64_t AddOnConfigInited(ConfigHandler handler) = 0;
    virtual void RemoveOnConfigInited(uint64_t id) = 0;
    virtual std::string CheckUpdateURL() = 0;
    virtual std::string FeedBackURL() = 0;
    // The backend's base URL from the packaged configuration (the reporter still lets its
    // development override win and refuses what is not https or a loopback address).
    virtual void SetBackendUrl(std::string_view url) = 0;

    // The game's reporter unless a test installed another; never null.
    static Reporter& current();
    // Null goes back to the game's reporter.
    static void install(std::shared_ptr<Reporter> reporter);
};

}  // namespace GameClient
