/*
 * Ties the reporter and the analytics manager to the client's life cycle. Start-up hands the
 * reporter a live view of the game and passes the ids on; each later resume passes them on again.
 */
#include "client/ModAnalytics.h"

#include "client/AnalyticsMgr.h"
#include "client/Client.h"
#include "client/ModConfig.h"
#include "client/ModNative.h"
#include "client/Reporter.h"
#include "platform/core/Log.h"

namespace GameClient {

void ModAnalytics::InitAnalytics() {
    Reporter::current().Init(std::make_shared<ModConfig::GameConfig>());
    refreshIds();
}

void ModAnalytics::refreshIds() {
    ModNative* native = Client::Native();
    if (!native) return;
    const std::string appId = native->GetTDAppID();
    const std::string channel = native->GetChannelName();
    AnalyticsMgr::OnStart(appId, channel);
}

void ModAnalytics::OnEnterGame() {
    // An early call is dropped, not queued, so the caller has to enter the game after start-up has
    // finished.
    if (!Client::IsInited()) return;
    ModNative* native = Client::Native();
    const std::string id = native ? native->GetDeviceID() : std::string();
    Reporter::current().SetAccount(id, id);
    platform::Log::info("[ModAnalytics] login reported");
    AnalyticsMgr::SetAccountID(id);
    AnalyticsMgr::SetAccountName(id);
}

void ModAnalytics::SetVaild() { Reporter::current().SetTodayValid(); }

void ModAnalytics::onApplicationPause(bool paused) {
    // Only a resume refreshes the ids, and one that arrives during start-up is left to
    // InitAnalytics.
    if (!paused && Client::IsInited()) refreshIds();
}

}  // namespace GameClient
