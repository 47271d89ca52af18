#pragma once
// Shows the desktop plug-in's ads and leaderboard with the widget toolkit, on a canvas of its
// own that survives scene loads and draws above the game's UI:
//   rewarded video  a full-screen dark panel, "Rewarded video" and the seconds left; it takes
//                   every tap (nothing behind it can be pressed) and has no skip button;
//   interstitial    a full-screen panel "Advertisement" while it shows;
//   banner          a strip along the bottom edge;
//   leaderboard     a panel with the board's best scores and a close button, which Escape
//                   presses too.
// Each full-screen panel takes every tap and keeps the keys from the game's widgets behind it.
#include <string>
#include <vector>

#include "platform/nativebridge/DesktopPlugin.h"
#include "platform/scene/NodeHandle.h"

namespace platform {

class Engine;
class Node;

class UiAdPresenter : public AdPresenter {
public:
    explicit UiAdPresenter(Engine& engine) : engine_(engine) {}

    void showVideo(float secondsLeft, float totalSeconds) override;
    void hideVideo(bool rewarded) override;
    void showInterstitial() override;
    void hideInterstitial() override;
    void setBanner(bool shown) override;
    void showLeaderboard(const std::string& board, const std::vector<int64_t>& best) override;

    // The overlay's nodes, for tests (null before the first show or after the engine cleared them).
    Node* overlay() const { return root_.get(); }

private:
    Node* ensure();
    Node* part(const char* name);

    Engine& engine_;
    NodeHandle root_;
    LogAdPresenter log_;  // the log keeps its lines too
};

}  // namespace platform
