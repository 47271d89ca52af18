#pragma once
// The game's thin layer over the game-analytics SDK (platform::AnalyticsSdk). The analytics
// ids come from the plug-in at start-up and after every return from the background; the SDK
// takes them with its first report. The level, currency and item operations have no caller in
// the game and report nothing.
#include <map>
#include <string>
#include <string_view>

#include "platform/analytics/AnalyticsSdk.h"
#include "platform/scene/Script.h"

namespace GameClient {

class AnalyticsMgr : public platform::Script {
public:
    static std::string tdAppID;
    static std::string tdChannel;

    static void OnStart(std::string_view appid, std::string_view channel);
    // The event with {"count": 1} (a 32-bit integer).
    static void SetEvent(std::string_view eventID);
    static void SetEvent(std::string_view eventID, const std::map<std::string, platform::AnalyticsValue>& dic);

    static void OnUpdate() {}
    static void OnEnd() {}
    static void SetAccountID(std::string_view) {}
    static void SetAccountName(std::string_view) {}
    static void BeginLevel(int) {}
    static void FailLevel(int, bool) {}
    static void CompletedLevel(int) {}
    static void CurrencyRequest(std::string_view, float) {}
    static void CurrencySuccess(std::string_view) {}
    static void CurrencyReward(int, bool, std::string_view) {}
    static void ItemPurchase(std::string_view, int, float) {}
    static void ItemPurchase(std::string_view, int, int) {}
    static void ItemUse(std::string_view) {}

    // The SDK's session ends with the manager's node.
    void onDestroy() override;
};

}  // namespace GameClient
