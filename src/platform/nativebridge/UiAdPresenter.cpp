#include "platform/nativebridge/UiAdPresenter.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Localize.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"

namespace platform {

namespace {

const Color kBackdrop{0.05f, 0.05f, 0.08f, 1.0f};
const Color kShade{0.05f, 0.07f, 0.14f, 0.8f};
const Color kText{1, 1, 1, 1};
const Color kInk{0.13f, 0.15f, 0.22f, 1};
constexpr size_t kBoardRows = 10;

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

// A label; a text starting with "ui." is a key of the UI's language tables.
Label* label(Node* parent, const char* name, const char* text, int size, Vector2 anchor, Vector2 box,
             const Color& color = kText, Vector2 offset = {0, 0}) {
    Node* n = parent->createChild(name);
    n->addComponent<UiRect>()->place(anchor, box, offset);
    const std::string_view t(text);
    auto* l = n->addComponent<Label>(t.starts_with("ui.") ? "" : text, size, color);
    l->setAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
    l->setWrap(true);
    if (t.starts_with("ui.")) n->addComponent<Localize>(text);
    return l;
}

std::string grouped(int64_t v) {
    std::string digits = std::to_string(v);
    const size_t first = digits[0] == '-' ? 1 : 0;
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > static_cast<std::ptrdiff_t>(first); at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

// The leaderboard as the game's own dialogs look: a cream board over a shade, a row per
// score with its rank, the name and the score, the player's best marked in gold.
void buildBoard(Node* root) {
    Node* board = fullScreen(root, "Leaderboard", kShade);
    Node* panel = board->createChild("Board");
    panel->addComponent<UiRect>()->place({0.5f, 0.54f}, {880, 1380});
    panel->addComponent<Sprite>("panel", Sprite::Type::Sliced);
    label(panel, "Title", "ui.board.title", 80, {0.5f, 1}, {800, 130}, kInk, {0, -100});
    for (size_t i = 0; i < kBoardRows; ++i) {
        Node* row = panel->createChild("Row" + std::to_string(i + 1));
        row->addComponent<UiRect>()->place({0.5f, 1}, {760, 90}, {0, -230.0f - 96.0f * static_cast<float>(i)});
        auto* back = row->addComponent<Sprite>("panel", Sprite::Type::Sliced);
        back->setColor({0.23f, 0.29f, 0.48f, i % 2 ? 0.0f : 0.08f});
        label(row, "Rank", "", 52, {0, 0.5f}, {110, 90}, kInk, {70, 0});
        Label* name = label(row, "Name", "ui.board.you", 52, {0, 0.5f}, {330, 90}, kInk, {300, 0});
        name->setAlignment(HorizontalAlign::Left, VerticalAlign::Middle);
        Label* score = label(row, "Score", "", 56, {1, 0.5f}, {300, 90}, kInk, {-175, 0});
        score->setAlignment(HorizontalAlign::Right, VerticalAlign::Middle);
        row->setActive(false);
    }
    label(panel, "Empty", "ui.board.empty", 56, {0.5f, 0.5f}, {760, 200}, kInk);
    Node* close = panel->createChild("Close");
    close->addComponent<UiRect>()->place({0.5f, 0}, {420, 140}, {0, 130});
    auto* button = close->addComponent<Button>("button_red");
    button->setCancel(true);  // Escape closes the board, and nothing behind it
    label(close, "Text", "ui.close", 56, {0.5f, 0.5f}, {380, 120});
    NodeHandle boardHandle(board);
    button->onClick.add([boardHandle] {
        if (Node* b = boardHandle.get()) b->setActive(false);
    });
}

}  // namespace

Node* UiAdPresenter::ensure() {
    if (Node* r = root_.get()) return r;
    Node* root = engine_.createNode("DesktopPluginOverlay");
    root->dontDestroyOnLoad();
    root->addComponent<UiRect>()->fill();
    auto* canvas = root->addComponent<UiCanvas>();
    canvas->setSortOrder(10000);
    canvas->setMinimumScale(0.3f);

    // The banner first: every full-screen part is drawn over it.
    Node* banner = root->createChild("Banner");
    auto* strip = banner->addComponent<UiRect>();
    strip->setAnchors({0, 0}, {1, 0});
    strip->setOffsets({0, 0}, {0, 150});
    Node* stripBack = banner->createChild("Backdrop");
    auto* backRect = stripBack->addComponent<UiRect>();
    backRect->setAnchors({0, 0}, {1, 1});
    backRect->setOffsets({-400, -400}, {400, 0});  // past the sides and the bottom edge, as below
    stripBack->addComponent<Sprite>("white")->setColor({0.15f, 0.15f, 0.2f, 0.95f});
    label(banner, "Text", "ui.ad.banner", 44, {0.5f, 0.5f}, {800, 100});
    banner->setActive(false);

    Node* video = fullScreen(root, "Video", kBackdrop);
    label(video, "Title", "ui.ad.video", 72, {0.5f, 0.6f}, {900, 120});
    label(video, "Countdown", "", 160, {0.5f, 0.45f}, {600, 220});
    label(video, "Note", "ui.ad.video_note", 40, {0.5f, 0.32f}, {900, 80});

    Node* inter = fullScreen(root, "Interstitial", kBackdrop);
    label(inter, "Title", "ui.ad.interstitial", 80, {0.5f, 0.5f}, {900, 140});

    buildBoard(root);

    root_ = NodeHandle(root);
    return root;
}

Node* UiAdPresenter::part(const char* name) {
    Node* root = ensure();
    // Scaled as the game's own panels are: the whole portrait reference fits the screen (the
    // width decides on a tall one, the height on a wide one), never under a readable floor.
    if (auto* c = root->getComponent<UiCanvas>()) {
        const auto& in = engine_.input();
        c->setMatchWidthOrHeight(in.screenWidth * 1920 > in.screenHeight * 1080 ? 1.0f : 0.0f);
    }
    return root->find(name);
}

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
    // Every score of the desktop's local board is the player's own; the best is where they stand.
    for (size_t i = 0; i < kBoardRows; ++i) {
        Node* row = panel->find("Board/Row" + std::to_string(i + 1));
        if (!row) continue;
        row->setActive(i < best.size());
        if (i >= best.size()) continue;
        row->find("Rank")->getComponent<Label>()->setText(std::to_string(i + 1));
        row->find("Score")->getComponent<Label>()->setText(grouped(best[i]));
        if (i == 0) row->getComponent<Sprite>()->setColor({1.0f, 0.82f, 0.25f, 1});
    }
    if (Node* empty = panel->find("Board/Empty")) empty->setActive(best.empty());
    // The board is as tall as its rows: the title, the rows (or the empty note), the close button.
    const size_t rows = std::clamp<size_t>(best.size(), 2, kBoardRows);
    if (Node* b = panel->find("Board"))
        b->getComponent<UiRect>()->place({0.5f, 0.54f}, {880, 230.0f + 96.0f * static_cast<float>(rows) + 250.0f});
    panel->setActive(true);
}

}  // namespace platform
