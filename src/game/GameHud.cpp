// The in-run HUD of the game scene: the play menu (score, the run's diamonds, the pause button,
// the power-up bar), the countdown, the record banner, the first-run guide, and the pause,
// exit, revive, more-diamonds and store panels, one at a time.
#include "frontend/DesktopKeys.h"
#include "frontend/HudButtons.h"
#include "frontend/HudLabels.h"
#include "frontend/Language.h"
#include "frontend/MenuLabels.h"
#include "frontend/MissionScripts.h"
#include "frontend/PlayMenuController.h"
#include "frontend/StoreScripts.h"
#include "frontend/TestPurchase.h"
#include "game/FirstRunGuide.h"
#include "game/MissionPanel.h"
#include "game/Scenes.h"
#include "game/StorePanel.h"
#include "game/UiBuild.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"

namespace game {

using platform::Node;
namespace c = uib::colors;
namespace l = uib::looks;

namespace {

// A dialog over the run, a little above the middle, with its title.
Node* dialog(Node* root, const char* name, const char* titleKey, platform::Vector2 size, Node*& board) {
    Node* p = uib::dialog(root, name, {0.5f, 0.55f}, size, board);
    uib::label(board, "Title", titleKey, 76, c::kInk, {0.5f, 1}, {size.x - 60, 140}, {0, -100});
    return p;
}

}  // namespace

void buildHud(platform::Engine& engine) {
    frontend::setUpLanguage(engine);
    uib::uiSounds(engine);
    Node* root = uib::canvas(engine, "HUD");
    auto* hud = root->addComponent<frontend::PlayMenuController>();
    hud->menuCamera = root;
    hud->UILayer = 1u << 5;
    hud->WaitingLayer = 1u << 6;

    // The play menu.
    Node* play = uib::box(root, "PlayMenu", {0.5f, 0.5f}, {1080, 1920});
    play->getComponent<platform::UiRect>()->fill();
    hud->playMenu = play;
    // The distance with a runner before it and its unit after.
    Node* scoreBox = uib::sprite(play, "ScoreBox", l::kPanel, {0, 1}, {440, 120}, {260, -90}, true, {1, 1, 1, 0.85f});
    uib::sprite(scoreBox, "Icon", "Laod_Animation_2", {0, 0.5f}, {84, 84}, {60, 2}, false, c::kInk);
    Node* score = uib::label(scoreBox, "Score", "", 68, c::kInk, {1, 0.5f}, {250, 110}, {-215, 3});
    score->getComponent<platform::Label>()->setAlignment(platform::HorizontalAlign::Right,
                                                         platform::VerticalAlign::Middle);
    uib::label(scoreBox, "Unit", "hud_unit", 44, c::kInk, {1, 0.5f}, {80, 110}, {-45, -4})
        ->getComponent<platform::Label>()
        ->setAlignment(platform::HorizontalAlign::Left, platform::VerticalAlign::Middle);
    score->addComponent<frontend::ScoreDistanceLabel>();
    Node* gems = uib::sprite(play, "DiamondBox", l::kPanel, {0, 1}, {300, 110}, {190, -225}, true, {1, 1, 1, 0.85f});
    uib::sprite(gems, "Icon", l::kDiamond, {0, 0.5f}, {80, 80}, {56, 0});
    uib::label(gems, "Diamonds", "", 60, c::kInk, {0.5f, 0.5f}, {200, 100}, {40, 3})
        ->addComponent<frontend::ScoreDiamondLabel>();
    Node* pause = uib::button(play, "PauseButton", l::kButtonRound, "", {1, 1}, {140, 140}, {-100, -100}, l::kPause);
    pause->addComponent<frontend::PauseEvent>()->playMenuRoot = root;

    // The guide's hint sits low, between the banner and the runner's feet, where the road has
    // already been run: up the screen it would hide the very obstacle it is about.
    // Held just above the banner strip (150 units) in units, not in screen fractions, so that a
    // short wide window keeps it clear of the banner too.
    Node* guideHint = uib::sprite(play, "Guide", l::kPanel, {0.5f, 0}, {960, 360}, {0, 345}, true, {1, 1, 1, 0.94f});
    // The gesture on the left, the key on the right, the words under both.
    Node* gesture = uib::box(guideHint, "Gesture", {0.5f, 1}, {300, 220}, {-190, -125});
    const char* const arrowLooks[4] = {"arrow_up", "arrow_right", "arrow_down", "arrow_left"};
    const platform::Vector2 arrowAt[4] = {{0, 0}, {70, 0}, {0, 0}, {-70, 0}};
    Node* arrows[4] = {};
    for (int i = 0; i < 4; ++i)
        arrows[i] = uib::sprite(gesture, arrowLooks[i], arrowLooks[i], {0.5f, 0.5f}, {150, 150}, arrowAt[i]);
    Node* hand = uib::sprite(gesture, "Hand", "hand", {0.5f, 0.5f}, {110, 110}, {18, -22});
    uib::label(guideHint, "Or", "guide_or", 44, c::kInk, {0.5f, 1}, {120, 80}, {0, -125});
    Node* keyBox = uib::box(guideHint, "Keys", {0.5f, 1}, {300, 220}, {190, -125});
    Node* caps[2] = {};
    for (int i = 0; i < 2; ++i) {
        caps[i] =
            uib::sprite(keyBox, i ? "Key2" : "Key1", "panel_blue", {0.5f, 0.5f}, {130, 130}, {i ? 75.0f : 0, 0}, true);
        uib::label(caps[i], "Glyph", "", 84, c::kWhite, {0.5f, 0.5f}, {130, 130}, {0, 4});
    }
    Node* guideText = uib::label(guideHint, "Text", "guide_jump", 46, c::kInk, {0.5f, 0}, {900, 120}, {0, 75});
    guideText->getComponent<platform::Label>()->setWrap(true);
    auto* guide = root->addComponent<FirstRunGuide>();
    guide->hint = guideHint;
    for (int i = 0; i < 4; ++i) guide->arrows[i] = arrows[i];
    guide->hand = hand;
    guide->keys[0] = caps[0];
    guide->keys[1] = caps[1];
    guide->hintLabel = guideText;

    // The timed power-ups: a column of icons with their time left, under the diamonds on the
    // left, over the roadside rather than the road ahead; each kind keeps its own row.
    Node* magnet = uib::bar(root, "MagnetProgress", {0, 1}, {180, 36}, {225, -320});
    uib::sprite(magnet, "Icon", l::kMagnet, {0, 0.5f}, {80, 80}, {-50, 0});
    hud->magnetProgress = magnet;
    Node* shield = uib::bar(root, "ShieldProgress", {0, 1}, {180, 36}, {225, -405});
    uib::sprite(shield, "Icon", l::kShield, {0, 0.5f}, {80, 80}, {-50, 0});
    hud->shieldProgress = shield;
    Node* twice = uib::bar(root, "DoubleProgress", {0, 1}, {180, 36}, {225, -490});
    Node* pair = uib::sprite(twice, "Icon", l::kDouble, {0, 0.5f}, {80, 80}, {-50, 0});
    // "x2" on the icon's badge, as text: the same in every language.
    uib::label(pair, "Times", "", 26, c::kInk, {1, 0}, {36, 32}, {-18, 19})
        ->getComponent<platform::Label>()
        ->setText("x2");
    hud->doubleProgress = twice;

    Node* countDown = uib::sprite(root, "CountDown", "count_3", {0.5f, 0.58f}, {360, 360});
    auto* count = countDown->addComponent<frontend::ResumeCountDownEvent>();
    count->CountDownTexture = {"count_1", "count_2", "count_3"};
    hud->countDownSprite = countDown;

    // The record banner waits out of sight above the screen.
    Node* banner = uib::sprite(root, "NewRecord", l::kPanel, {0.5f, 0.5f}, {720, 160}, {0, 0}, true, c::kGold);
    uib::label(banner, "Label", "hud_new_record", 70, c::kInk, {0.5f, 0.5f}, {700, 150}, {0, 3});
    banner->addComponent<frontend::NewRecordEvent>();

    // Missions: counted every frame of the run; a toast when one is done.
    auto* tracker = root->addComponent<frontend::MissionTracker>();
    tracker->toast = buildMissionToast(root);
    tracker->reward = tracker->toast->find("Reward");

    // Pause menu, the missions under its buttons.
    Node* board = nullptr;
    Node* pauseMenu = dialog(root, "PauseMenu", "pause_title", {860, 1280}, board);
    buildMissionList(board, {0.5f, 1}, {0, -1010}, 780)->getComponent<frontend::MissionList>()->live = tracker;
    uib::button(board, "ResumeButton", l::kButtonGreen, "pause_resume", {0.5f, 1}, {600, 170}, {0, -300})
        ->addComponent<frontend::ResumeEvent>()
        ->playMenuRoot = root;
    uib::button(board, "StoreButton", l::kButtonBlue, "menu_store", {0.5f, 1}, {600, 150}, {0, -490}, l::kStore, 56)
        ->addComponent<frontend::PlayStoreEvent>()
        ->menuRoot = root;
    uib::button(board, "MenuButton", l::kButtonRed, "pause_menu", {0.5f, 1}, {600, 150}, {0, -670}, l::kHome, 56)
        ->addComponent<frontend::MenuEvent>()
        ->playMeunRoot = root;
    hud->pauseMenu = pauseMenu;

    // Exit confirmation.
    Node* exitDialog = dialog(root, "ExitDialog", "exit_title", {860, 700}, board);
    uib::label(board, "Text", "exit_text", 52, c::kInk, {0.5f, 0.5f}, {760, 200}, {0, 40})
        ->getComponent<platform::Label>()
        ->setWrap(true);
    uib::button(board, "YesButton", l::kButtonRed, "common_yes", {0.5f, 0}, {340, 150}, {-190, 120})
        ->addComponent<frontend::ExitYesEvent>();
    uib::button(board, "NoButton", l::kButtonGreen, "common_no", {0.5f, 0}, {340, 150}, {190, 120})
        ->addComponent<frontend::ExitNoEvent>()
        ->playMeunRoot = root;
    hud->exitDialog = exitDialog;

    // Revive dialog.
    Node* revive = dialog(root, "ReviveMenu", "revive_title", {860, 1080}, board);
    Node* priceBox = uib::box(board, "Price", {0.5f, 1}, {500, 130}, {0, -240});
    uib::sprite(priceBox, "Icon", l::kDiamond, {0, 0.5f}, {100, 100}, {80, 0});
    uib::label(priceBox, "Amount", "", 90, c::kInk, {0.5f, 0.5f}, {300, 120}, {50, 4})
        ->addComponent<frontend::SaveDiamondLabel>();
    hud->reviveProgress = uib::bar(board, "ReviveProgress", {0.5f, 1}, {700, 56}, {0, -350});
    uib::button(board, "SaveButton", l::kButtonGreen, "revive_save", {0.5f, 1}, {720, 170}, {0, -485})
        ->addComponent<frontend::SaveEvent>()
        ->playMenuRoot = root;
    Node* free2 =
        uib::button(board, "FreeButton", l::kButtonBlue, "store_free", {0.5f, 1}, {720, 140}, {0, -655}, l::kVideo, 48);
    free2->addComponent<frontend::FreeEvent>();
    hud->free2Button = free2;
    Node* have = uib::box(board, "Balance", {0.5f, 1}, {600, 90}, {0, -780});
    uib::label(have, "Caption", "revive_balance", 48, c::kInk, {0, 0.5f}, {330, 90}, {165, 0})
        ->getComponent<platform::Label>()
        ->setAlignment(platform::HorizontalAlign::Right, platform::VerticalAlign::Middle);
    uib::sprite(have, "Icon", l::kDiamond, {0.5f, 0.5f}, {60, 60}, {70, 0});
    uib::label(have, "Count", "", 52, c::kInk, {1, 0.5f}, {200, 90}, {-100, 2})->addComponent<frontend::DiamondLabel>();
    uib::button(board, "SkipButton", l::kButtonRed, "revive_skip", {0.5f, 0}, {420, 130}, {0, 100}, nullptr, 52)
        ->addComponent<frontend::SkipEvent>();
    hud->reviveMenu = revive;

    // More-diamonds dialog: what the revive costs against what the player has, and the way on
    // (the store, or Revive once a video has made up the difference).
    Node* more = dialog(root, "MoreDialog", "more_title", {860, 1060}, board);
    uib::label(board, "Text", "more_text", 50, c::kInk, {0.5f, 1}, {800, 130}, {0, -250})
        ->getComponent<platform::Label>()
        ->setWrap(true);
    const struct {
        const char* name;
        const char* caption;
        float x;
    } amounts[] = {{"Price", "more_price", -200}, {"Balance", "revive_balance", 200}};
    for (const auto& a : amounts) {
        Node* box = uib::box(board, a.name, {0.5f, 1}, {340, 190}, {a.x, -420});
        uib::label(box, "Caption", a.caption, 44, c::kInk, {0.5f, 1}, {340, 70}, {0, -35});
        uib::sprite(box, "Icon", l::kDiamond, {0, 0}, {76, 76}, {60, 60});
        Node* amount = uib::label(box, "Amount", "", 70, c::kInk, {0, 0}, {220, 100}, {220, 58});
        amount->getComponent<platform::Label>()->setAlignment(platform::HorizontalAlign::Left,
                                                              platform::VerticalAlign::Middle);
        if (a.x < 0)
            amount->addComponent<frontend::SaveDiamondLabel>();
        else
            amount->addComponent<frontend::DiamondLabel>();
    }
    Node* toStore =
        uib::button(board, "YesButton", l::kButtonGreen, "more_store", {0.5f, 1}, {720, 160}, {0, -620}, l::kStore, 56);
    toStore->addComponent<frontend::MoreYesEvent>()->playMenuRoot = root;
    Node* reviveNow = uib::button(board, "ReviveButton", l::kButtonGreen, "revive_save", {0.5f, 1}, {720, 160},
                                  {0, -620}, nullptr, 64);
    reviveNow->addComponent<frontend::SaveEvent>()->playMenuRoot = root;
    auto* offer = board->addComponent<frontend::ReviveOffer>();
    offer->reviveButton = reviveNow;
    offer->storeButton = toStore;
    uib::button(board, "VideoButton", l::kButtonBlue, "store_free", {0.5f, 1}, {720, 140}, {0, -790}, l::kVideo, 48)
        ->addComponent<frontend::MoreEvent>()
        ->menuRoot = root;
    uib::button(board, "SkipButton", l::kButtonRed, "revive_skip", {0.5f, 0}, {420, 130}, {0, 90}, nullptr, 52)
        ->addComponent<frontend::SkipEvent>();
    hud->moreDialog = more;

    // In-run store.
    StorePanel store = buildStorePanel(root, true);
    store.backButton->addComponent<frontend::StoreBackPauseEvent>()->menuRoot = root;
    hud->storeMenu = store.panel;
    hud->free1Button = store.freeButton;

    frontend::TestPurchase* purchases = buildTestPurchase(root);
    watchProducts(store, purchases);

    hud->waitingGO = buildWaiting(root);

    // Purchases reach the kept receiver; a game scene started on its own makes it.
    if (!frontend::StoreKitManager::find(engine))
        engine.createNode(frontend::StoreKitManager::kNodeName)->addComponent<frontend::StoreKitManager>();

    auto* keys = root->addComponent<frontend::DesktopKeys>();
    keys->panels = {
        {purchases->node(), purchases->cancelButton, purchases->confirmButton},
        {store.panel, store.backButton, store.firstPack},
        {more, more->find("Board/SkipButton"), more->find("Board/YesButton")},
        {revive, revive->find("Board/SkipButton"), revive->find("Board/SaveButton")},
        {exitDialog, exitDialog->find("Board/NoButton"), exitDialog->find("Board/NoButton")},
        {pauseMenu, pauseMenu->find("Board/ResumeButton"), pauseMenu->find("Board/ResumeButton")},
        {play, pause, nullptr},
    };
}

}  // namespace game
