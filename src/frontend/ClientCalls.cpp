/*
 * Writes each front-end request into one process-wide list as text, then passes it to the matching
 * client module when there is one. The entry comes first, so made() and count() also show requests
 * that reached no module. Arguments that matter to a count follow the name after colons.
 */
#include "frontend/ClientCalls.h"

#include <algorithm>

#include "client/Client.h"
#include "client/ModAds.h"
#include "client/ModAnalytics.h"
#include "client/ModLeaderboard.h"
#include "platform/core/Log.h"

namespace frontend {

namespace {
// Enough for any scenario; older entries go first.
constexpr size_t kKept = 512;
std::vector<std::string>& calls() {
    static std::vector<std::string> made;
    return made;
}
void note(std::string call) {
    auto& made = calls();
    // At 512 entries the oldest 256 go in one step, so the costly shift happens once per 256
    // calls, and count() covers only what is left.
    if (made.size() >= kKept) made.erase(made.begin(), made.begin() + kKept / 2);
    made.push_back(std::move(call));
}
}  // namespace

// Without a client (a scene started on its own) the calls are only noted.
void ClientCalls::ShowBannerAds(std::string_view placement) {
    note("ShowBannerAds");
    if (auto* ads = GameClient::Client::Ads()) ads->ShowBannerAds(placement);
}

void ClientCalls::HideBannerAds() {
    note("HideBannerAds");
    if (auto* ads = GameClient::Client::Ads()) ads->HideBannerAds();
}

void ClientCalls::ShowInterAds() {
    note("ShowInterAds");
    if (auto* ads = GameClient::Client::Ads()) ads->ShowInterAds();
}

void ClientCalls::ShowVideoAds(std::function<void()> onReward) {
    note("ShowVideoAds");
    // Without an ads module onReward is dropped without being run.
    if (auto* ads = GameClient::Client::Ads()) ads->ShowVideoAds(std::move(onReward));
}

void ClientCalls::SetVaild() {
    note("SetVaild");
    if (auto* analytics = GameClient::Client::Analytics()) analytics->SetVaild();
}

void ClientCalls::ShowLeaderboard(std::string_view id) {
    note("ShowLeaderboard:" + std::string(id));
    if (auto* board = GameClient::Client::Leaderboard()) board->ShowLeaderboard(id);
}

void ClientCalls::ReportLeaderboard(std::string_view id, std::string_view value) {
    note("ReportLeaderboard:" + std::string(id) + ":" + std::string(value));
    if (auto* board = GameClient::Client::Leaderboard()) board->ReportLeaderboard(id, value);
}

// This is the live list, not a copy: a later call can invalidate iterators into it.
const std::vector<std::string>& ClientCalls::made() { return calls(); }

int ClientCalls::count(std::string_view name) {
    return static_cast<int>(std::count_if(calls().begin(), calls().end(), [&](const std::string& c) {
        // The colon must follow the name at once: "ReportLeaderboard:1" counts
        // "ReportLeaderboard:1:501" but not "ReportLeaderboard:10:501".
        return c == name || (c.size() > name.size() && c.compare(0, name.size(), name) == 0 && c[name.size()] == ':');
    }));
}

void ClientCalls::clearMade() { calls().clear(); }

}  // namespace frontend
