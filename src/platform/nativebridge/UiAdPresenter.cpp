#include "platform/nativebridge/UiAdPresenter.h"

#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"

namespace platform {

namespace {

const Color kBackdrop{0.05f, 0.05f, 0.08f, 1.0f};
const Color kText{1, 1, 1, 1};

Node* fullScreen(Node* parent, const char* name, const Color& backdrop) {
    Node* n = parent->createChild(name);
    n->addComponent<UiRect>()->fill();
    n->addComponent<Panel>();
    // The backdrop reaches past the screen's edges: a small atlas image stretched this far
    // fades out over its last half texel, which stays off screen this way.
    Node* back = n->createChild("Backdrop");
    back->addComponent<UiRect>()->fill(-400);
    auto* bg = back->addComponent<Sprite>("white");
    bg->setColor(backdrop);
    bg->setRaycastTarget(true);  // swallows the taps meant for what is behind
    n->setActive(false);
    return n;
}

Label* label(Node* parent, const char* name, const char* text, int size, Vector2 anchor, Vector2 box) {
    Node* n = parent->createChild(name);
    n->addComponent<UiRect>()->place(anchor, box);
    auto* l = n->addComponent<Label>(text, size, kText);
    l->setAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    l->setWrap(true);
    return l;
}

}  // namespace

Node* UiAdPresenter::ensure() {
    if (Node* r = root_.get()) return r;
    Node* root = engine_.createNode("DesktopPluginOverlay");
    root->dontDestroyOnLoad();
    root->addComponent<UiRect>()->fill();
    root->addComponent<UiCanvas>()->setSortOrder(10000);

    Node* video = fullScreen(root, "Video", kBackdrop);
    label(video, "Title", "Rewarded video", 72, {0.5f, 0.6f}, {900, 120});
    label(video, "Countdown", "", 160, {0.5f, 0.45f}, {600, 220});
    label(video, "Note", "The reward comes when the video ends", 40, {0.5f, 0.32f}, {900, 80});

    Node* inter = fullScreen(root, "Interstitial", kBackdrop);
    label(inter, "Title", "Advertisement", 80, {0.5f, 0.5f}, {900, 140});

    Node* banner = root->createChild("Banner");
    auto* strip = banner->addComponent<UiRect>();
    strip->setAnchors({0, 0}, {1, 0});
    strip->setOffsets({0, 0}, {0, 150});
    Node* stripBack = banner->createChild("Backdrop");
    auto* backRect = stripBack->addComponent<UiRect>();
    backRect->setAnchors({0, 0}, {1, 1});
    backRect->setOffsets({-400, -400}, {400, 0});  // past the sides and the bottom edge, as above
    stripBack->addComponent<Sprite>("white")->setColor({0.15f, 0.15f, 0.2f, 0.95f});
    label(banner, "Text", "Banner ad", 44, {0.5f, 0.5f}, {800, 100});
    banner->setActive(false);

    Node* board = fullScreen(root, "Leaderboard", kBackdrop);
    label(board, "Title", "Leaderboard", 72, {0.5f, 0.85f}, {900, 120});
    label(board, "Scores", "", 52, {0.5f, 0.5f}, {800, 900});
    Node* close = board->createChild("Close");
    close->addComponent<UiRect>()->place({0.5f, 0.12f}, {400, 140});
    auto* button = close->addComponent<Button>("button");
    button->setCancel(true);  // Escape closes the board, and nothing behind it
    label(close, "Text", "Close", 52, {0.5f, 0.5f}, {380, 120});
    NodeHandle boardHandle(board);
    button->onClick.add([boardHandle] {
        if (Node* b = boardHandle.get()) b->setActive(false);
    });

    root_ = NodeHandle(root);
    return root;
}

Node* UiAdPresenter::part(const char* name) { return ensure()->find(name); }

void UiAdPresenter::showVideo(float secondsLeft, float totalSeconds) {
    log_.showVideo(secondsLeft, totalSeconds);
    Node* video = part("Video");
    video->setActive(true);
    if (Node* c = video->find("Countdown")) {
        const std::string text = std::to_string(static_cast<int>(std::ceil(std::max(0.0f, secondsLeft))));
        auto* l = c->getComponent<Label>();
        if (l && l->text() != text) l->setText(text);
    }
}

void UiAdPresenter::hideVideo(bool rewarded) {
    log_.hideVideo(rewarded);
    part("Video")->setActive(false);
}

void UiAdPresenter::showInterstitial() {
    log_.showInterstitial();
    part("Interstitial")->setActive(true);
}

void UiAdPresenter::hideInterstitial() {
    log_.hideInterstitial();
    part("Interstitial")->setActive(false);
}

void UiAdPresenter::setBanner(bool shown) {
    log_.setBanner(shown);
    part("Banner")->setActive(shown);
}

void UiAdPresenter::showLeaderboard(const std::string& board, const std::vector<int64_t>& best) {
    log_.showLeaderboard(board, best);
    Node* panel = part("Leaderboard");
    std::string text;
    for (size_t i = 0; i < best.size(); ++i) text += std::to_string(i + 1) + ".  " + std::to_string(best[i]) + "\n";
    if (text.empty()) text = "No scores yet";
    if (Node* s = panel->find("Scores")) s->getComponent<Label>()->setText(text);
    panel->setActive(true);
}

}  // namespace platform
