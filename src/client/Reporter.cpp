#include "client/Reporter.h"

#include <vector>

#include "platform/core/Log.h"

namespace GameClient {

namespace {

// Until the backend reporter is part of the build: it keeps the subscribers and hands them an
// empty server configuration at Init, as a first start without a cached one would.
class LocalReporter : public Reporter {
public:
    void Init(std::shared_ptr<GameConfigView> config) override {
        config_ = std::move(config);
        platform::Log::warning("[ModAnalytics] no backend reporter in this build; sessions are not reported");
        const auto empty = std::make_shared<VelmoPlugin::JObject>();
        const auto handlers = handlers_;
        for (const auto& h : handlers) h.second(empty);
    }
    void SetAccount(std::string_view uid, std::string_view) override {
        platform::Log::info("[ModAnalytics] login of " + std::string(uid) + " not reported (no backend reporter)");
    }
    void SetTodayValid() override {}
    uint64_t AddOnConfigInited(ConfigHandler handler) override {
        handlers_.emplace_back(++nextId_, std::move(handler));
        return nextId_;
    }
    void RemoveOnConfigInited(uint64_t id) override {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    std::string CheckUpdateURL() override { return {}; }
    std::string FeedBackURL() override { return {}; }

private:
    std::shared_ptr<GameConfigView> config_;
    std::vector<std::pair<uint64_t, ConfigHandler>> handlers_;
    uint64_t nextId_ = 0;
};

std::shared_ptr<Reporter>& installed() {
    static std::shared_ptr<Reporter> r;
    return r;
}
Reporter& gameReporter() {
    static LocalReporter r;
    return r;
}

}  // namespace

Reporter& Reporter::current() { return installed() ? *installed() : gameReporter(); }
void Reporter::install(std::shared_ptr<Reporter> reporter) { installed() = std::move(reporter); }

}  // namespace GameClient
