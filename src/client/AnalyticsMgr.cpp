/*
 * Keeps the two analytics ids in static storage and passes them to the SDK's start ahead of every
 * report, so OnStart must have stored them before the first event is sent.
 */
#include "client/AnalyticsMgr.h"

namespace GameClient {

std::string AnalyticsMgr::tdAppID;
std::string AnalyticsMgr::tdChannel;

void AnalyticsMgr::OnStart(std::string_view appid, std::string_view channel) {
    tdAppID = std::string(appid);
    tdChannel = std::string(channel);
}

void AnalyticsMgr::SetEvent(std::string_view eventID) { SetEvent(eventID, {{"count", int32_t{1}}}); }

void AnalyticsMgr::SetEvent(std::string_view eventID, const std::map<std::string, platform::AnalyticsValue>& dic) {
    platform::AnalyticsSdk::start(tdAppID, tdChannel);
    platform::AnalyticsSdk::event(eventID, platform::AnalyticsParams(dic.begin(), dic.end()));
}

void AnalyticsMgr::onDestroy() {
    // Starts here too, since a session may end without any event having been sent.
    platform::AnalyticsSdk::start(tdAppID, tdChannel);
    platform::AnalyticsSdk::sessionEnd();
}

}  // namespace GameClient
