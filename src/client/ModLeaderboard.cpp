/*
 * Passes leaderboard calls straight to the live client's native module; without one each call does
 * nothing, and neither success nor failure is reported back.
 */
#include "client/ModLeaderboard.h"

#include "client/Client.h"
#include "client/ModNative.h"

namespace GameClient {

void ModLeaderboard::InitLeaderboard() {
    if (auto* n = Client::Native()) n->InitLeaderboard();
}
void ModLeaderboard::ShowLeaderboard(std::string_view id) {
    if (auto* n = Client::Native()) n->ShowLeaderboard(id);
}
void ModLeaderboard::ReportLeaderboard(std::string_view id, std::string_view score) {
    if (auto* n = Client::Native()) n->ReportLeaderboard(id, score);
}

}  // namespace GameClient
