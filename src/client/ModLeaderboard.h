#pragma once
// Leaderboard display and score reports, forwarded to the plug-in.
#include <string_view>

#include "client/ClientModule.h"

namespace GameClient {

class ModLeaderboard : public ClientModule {
public:
    void InitLeaderboard();
    void ShowLeaderboard(std::string_view id);
    // `score`: the best distance as decimal text.
    void ReportLeaderboard(std::string_view id, std::string_view score);
};

}  // namespace GameClient
