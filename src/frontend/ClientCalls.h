#pragma once
// The front end's way to the client layer: the ads, analytics and leaderboard modules, reached
// through the client's static module properties. Every call is also counted by name, so the
// scenario tests and the "ui" trace can see what a panel asked for.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

class ClientCalls {
public:
    static void ShowBannerAds(std::string_view placement);
    static void HideBannerAds();
    static void ShowInterAds();
    // `onReward` runs (on the main loop) only when the video earned its reward.
    static void ShowVideoAds(std::function<void()> onReward);
    static void SetVaild();
    static void ShowLeaderboard(std::string_view id);
    static void ReportLeaderboard(std::string_view id, std::string_view value);

    // The calls made so far ("ShowBannerAds", "ReportLeaderboard:1:501", ...), oldest first.
    static const std::vector<std::string>& made();
    static int count(std::string_view name);
    static void clearMade();
};

}  // namespace frontend
