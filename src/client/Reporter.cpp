/*
 * Sends the client layer's reporting calls to the installed Reporter or, when none is installed,
 * to a built-in one that forwards to VelmoGameCenter's static functions.
 */
#include "client/Reporter.h"

#include "plugin/VelmoGameCenter/VelmoGameCenter.h"

namespace GameClient {

namespace {

using VelmoPlugin::VelmoGameCenter::VelmoGameCenter;

class BackendReporter : public Reporter {
public:
    void Init(std::shared_ptr<GameConfigView> config) override { VelmoGameCenter::Init(std::move(config)); }
    void SetAccount(std::string_view uid, std::string_view name) override { VelmoGameCenter::SetAccount(uid, name); }
    void SetTodayValid() override { VelmoGameCenter::SetTodayValid(); }
    uint64_t AddOnConfigInited(ConfigHandler handler) override {
        return VelmoGameCenter::AddOnConfigInited(std::move(handler));
    }
    void RemoveOnConfigInited(uint64_t id) override { VelmoGameCenter::RemoveOnConfigInited(id); }
    std::string CheckUpdateURL() override { return VelmoGameCenter::CheckUpdateURL(); }
    std::string FeedBackURL() override { return VelmoGameCenter::FeedBackURL(); }
    void SetBackendUrl(std::string_view url) override {
        // The settings are read, changed and written back whole, so that only the base URL is
        // replaced.
        auto settings = VelmoGameCenter::Backend();
        settings.baseUrl = std::string(url);
        VelmoGameCenter::SetBackend(std::move(settings));
    }
};

// A function-local static is built on first use, so it is ready even during another file's static
// initialisation.
std::shared_ptr<Reporter>& installed() {
    static std::shared_ptr<Reporter> r;
    return r;
}
Reporter& gameReporter() {
    static BackendReporter r;
    return r;
}

}  // namespace

// The reference does not keep an installed reporter alive: call current() again after install()
// instead of holding the old one.
Reporter& Reporter::current() { return installed() ? *installed() : gameReporter(); }
void Reporter::install(std::shared_ptr<Reporter> reporter) { installed() = std::move(reporter); }

}  // namespace GameClient
