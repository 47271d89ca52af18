// The menu scene "MenuScene": the main menu, the results after a run and the store, with the
// balance and the settings on top, the menu music, and the persistent purchase receiver.
#include <vector>

#include "frontend/DesktopKeys.h"
#include "frontend/Economy.h"
#include "frontend/FrontUi.h"
#include "frontend/Language.h"
#include "frontend/MenuButtons.h"
#include "frontend/MenuController.h"
#include "frontend/MenuLabels.h"
#include "frontend/StoreScripts.h"
#include "frontend/TestPurchase.h"
#include "game/GameContent.h"
#include "game/MenuBackdrop.h"
#include "game/MissionPanel.h"
#include "game/OutfitPanel.h"
#include "game/ReplayMenu.h"
#include "game/RunRecords.h"
#include "game/Scenes.h"
#include "game/StorePanel.h"
#include "game/UiBuild.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiRect.h"
#include "session/Classic.h"

namespace game {

using platform::Node;
namespace c = uib::colors;
namespace l = uib::looks;

namespace {

// Deep amber: the gold of the badges is too light to read as text on the cream board.
const platform::Color kBestInk{0.62f, 0.38f, 0.0f, 1};

// The results board without a record has no badge row: it closes up, and the buttons under it
// (every button of the panel) follow its bottom edge.
class ResultsFit : public platform::Script {
public:
    // Height taken off the board when the badge is hidden: 860 becomes 690. The rows hang from the
    // board's top edge and the last one ends 630 below it, so they still fit; a taller row list
    // would need this value checked again.
    static constexpr float kBadgeRow = 170;
    Node* board = nullptr;
    Node* badge = nullptr;

    // Remembers the offsets as built, so that each later layout starts from them and shifts never
    // add up. Only direct children that have both a rect and a button are taken, and only those
    // present now; a button added to the panel later would stay where it is.
    void start() override {
        for (size_t i = 0; i < node()->childCount(); ++i) {
            Node* c = node()->child(i);
            if (auto* r = c->getComponent<platform::UiRect>(); r && c->getComponent<platform::Button>())
                below_.push_back({r, r->offsetMin(), r->offsetMax()});
        }
        auto* r = board->getComponent<platform::UiRect>();
        // The board has to go in last: update() treats the final entry as the board and all those
        // before it as buttons.
        below_.push_back({r, r->offsetMin(), r->offsetMax()});
    }
    void update() override {
        // Looks at the badge's own flag rather than at its state in the hierarchy, so hiding the
        // whole panel does not count as having no record.
        const float cut = badge->activeSelf() ? 0 : kBadgeRow;
        const bool wide = uib::shortWindow(*node()->engine());
        // Offsets are written only when the badge or the window's shape has changed. Both are read
        // on each update, so resizing the window while the results are up is followed too.
        if (cut == cut_ && wide == wide_) return;
        cut_ = cut;
        wide_ = wide;
        // In a short window the buttons stand in a column beside the board instead of under it.
        for (size_t i = 0; i + 1 < below_.size(); ++i) {
            const Placed& p = below_[i];
            // Under the board the buttons rise by half the cut, since the board shrinks about its
            // centre and its bottom edge rises by only 85 of the 170. Beside the board the shift
            // is fixed: the again button goes from (0, -650) to (560, 20), whatever the badge
            // does.
            const platform::Vector2 d = wide ? platform::Vector2{560, 670} : platform::Vector2{0, cut * 0.5f};
            p.rect->setOffsets({p.min.x + d.x, p.min.y + d.y}, {p.max.x + d.x, p.max.y + d.y});
        }
        const Placed& b = below_.back();  // the board, about its centre
        const float dx = wide ? -400.0f : 0.0f;
        // Both edges move in by half the cut, which keeps the centre's height. The board's bottom
        // goes from -540 to -455 and the again button's top from -555 to -470, so the gap of 15
        // stays the same.
        b.rect->setOffsets({b.min.x + dx, b.min.y + cut * 0.5f}, {b.max.x + dx, b.max.y - cut * 0.5f});
    }

private:
    struct Placed {
        platform::UiRect* rect;
        platform::Vector2 min, max;
    };
    std::vector<Placed> below_;
    // Neither of the two values a cut can have (0 and 170), so the first update always lays the
    // panel out.
    float cut_ = -1;
    bool wide_ = false;
};

// Builds the main menu panel and fills the controller's titleBG and startButton on the way; the
// caller stores the returned panel itself. StartButton is also found by name, by the key list in
// buildMenuScene() and by the MenuPilot's rules, so renaming it means changing those as well.
Node* buildMainMenu(Node* root, frontend::MenuController* menu) {
    Node* p = uib::panel(root, "MainMenu");
    menu->titleBG = uib::sprite(p, "TitleBG", l::kRays, {0.5f, 0.7f}, {1400, 1400}, {0, 0}, false, {1, 1, 1, 0.4f});
    Node* title = uib::label(p, "Title", "", 200, c::kGold, {0.5f, 0.7f}, {1000, 260}, {0, 40});
    frontend::ui::setText(title, "RUNAWAY");
    title->getComponent<platform::Label>()->setEffect(platform::TextEffect::Outline, c::kInk, 8);
    uib::label(p, "Tagline", "menu_tagline", 58, c::kWhite, {0.5f, 0.7f}, {1000, 100}, {0, -120});
    // The best distance so far, once there is one, over the title (under it stands the runner).
    Node* best = uib::sprite(p, "Best", l::kPanel, {0.5f, 0.7f}, {520, 110}, {0, 255}, true, {1, 1, 1, 0.9f});
    uib::sprite(best, "Icon", l::kRecord, {0, 0.5f}, {80, 80}, {60, 0});
    Node* bestCaption = uib::label(best, "Caption", "menu_best", 52, c::kInk, {0, 0.5f}, {200, 100}, {215, 2});
    bestCaption->getComponent<platform::Label>()->setAlignment(platform::HorizontalAlign::Left,
                                                               platform::VerticalAlign::Middle);
    Node* bestValue = uib::label(best, "Value", "", 60, kBestInk, {1, 0.5f}, {230, 100}, {-140, 2});
    bestValue->getComponent<platform::Label>()->setAlignment(platform::HorizontalAlign::Right,
                                                             platform::VerticalAlign::Middle);
    // The script sits on the panel and gets the row as a field, so it does not depend on the row
    // itself being active.
    auto* bestLabel = p->addComponent<frontend::BestDistanceLabel>();
    bestLabel->row = best;
    bestLabel->value = bestValue;
    Node* start =
        uib::button(p, "StartButton", l::kButtonGreen, "menu_play", {0.5f, 0.38f}, {640, 210}, {0, 0}, nullptr, 96);
    start->addComponent<frontend::StartEvent>();
    menu->startButton = start;
    Node* store = uib::button(p, "StoreButton", l::kButtonBlue, "menu_store", {0.5f, 0.38f}, {400, 150}, {-215, -230},
                              l::kStore, 56);
    store->addComponent<frontend::MainToStoreEvent>()->menuRoot = root;
    Node* rank =
        uib::button(p, "RankButton", l::kButtonBlue, "menu_rank", {0.5f, 0.38f}, {400, 150}, {215, -230}, l::kRank, 56);
    rank->addComponent<frontend::RankEvent>()->menuRoot = root;
    // The third row of buttons: three of 300 at -315, 0 and 315 leave gaps of 15. Its top edge, at
    // -325, is 20 below the bottom of the store and rank buttons.
    Node* daily = uib::button(p, "DailyButton", l::kButtonGreen, "menu_daily", {0.5f, 0.38f}, {300, 130}, {-315, -390},
                              nullptr, 44);
    daily->addComponent<DailyRunEvent>();
    Node* bestRun = uib::button(p, "BestRunButton", l::kButtonBlue, "menu_best_run", {0.5f, 0.38f}, {300, 130},
                                {0, -390}, nullptr, 36);
    bestRun->addComponent<WatchReplayEvent>()->file = RunRecords::kBestFile;
    Node* code = uib::button(p, "PlayCodeButton", l::kButtonBlue, "menu_play_code", {0.5f, 0.38f}, {300, 130},
                             {315, -390}, nullptr, 38);
    code->addComponent<PlayCodeEvent>();
    // Across the whole screen less a margin: a wide window takes the help in fewer lines.
    Node* controls = uib::label(p, "Controls", platform::Input::touchOnly() ? "menu_controls_touch" : "menu_controls",
                                44, c::kWhite, {0.5f, 0}, {980, 200}, {0, 170});
    controls->getComponent<platform::Label>()->setWrap(true);
    // The anchors now span the bottom edge, so the offsets count from the two sides: 50 in from
    // each, and from 70 to 270 above the bottom. The size and position given at creation were
    // meant for a single anchor point and have to be replaced as well.
    controls->getComponent<platform::UiRect>()->setAnchors({0, 0}, {1, 0});
    controls->getComponent<platform::UiRect>()->setOffsets({50, 70}, {-50, 270});
    return p;
}

// Builds the results panel and fills the controller's scoreBG and scoreBoard. The buttons must be
// direct children of the panel, not of the board, because that is where ResultsFit looks for the
// ones it moves.
Node* buildOverMenu(Node* root, frontend::MenuController* menu) {
    Node* p = uib::panel(root, "OverMenu");
    menu->scoreBG = uib::sprite(p, "ScoreBG", l::kRays, {0.5f, 0.6f}, {1500, 1500}, {0, 0}, false, {1, 1, 1, 0.35f});
    // The missions above the board, under the top bar.
    buildMissionList(p, {0.5f, 1}, {0, -300}, 840, 68, true);
    Node* board = uib::sprite(p, "ScoreBoard", l::kBoard, {0.5f, 0.6f}, {880, 860}, {0, -110}, true);
    menu->scoreBoard = board;
    uib::label(board, "Title", "over_title", 96, c::kInk, {0.5f, 1}, {800, 140}, {0, -100});
    struct Row {
        const char* caption;
        const char* name;
        float y;
    };
    // The order matters: the scripts below are attached by index (0 distance, 1 diamonds, 2 best),
    // and index 2 also gets the amber ink. The y values are row centres measured down from the
    // board's top edge.
    const Row rows[] = {
        {"over_distance", "Distance", -270}, {"over_diamonds", "Diamonds", -420}, {"over_best", "Best", -570}};
    Node* values[3] = {};
    for (int i = 0; i < 3; ++i) {
        Node* caption = uib::label(board, (std::string(rows[i].name) + "Caption").c_str(), rows[i].caption, 60, c::kInk,
                                   {0.5f, 1}, {400, 110}, {-170, rows[i].y});
        caption->getComponent<platform::Label>()->setAlignment(platform::HorizontalAlign::Left,
                                                               platform::VerticalAlign::Middle);
        values[i] = uib::label(board, rows[i].name, "", 84, i == 2 ? kBestInk : c::kInk, {0.5f, 1}, {330, 120},
                               {200, rows[i].y});
        values[i]->getComponent<platform::Label>()->setAlignment(platform::HorizontalAlign::Right,
                                                                 platform::VerticalAlign::Middle);
    }
    // Sits on the diamonds row, whose y it repeats, so the two must be changed together. The
    // caption is aligned left and the value right, which leaves the middle free for it.
    uib::sprite(board, "DiamondIcon", l::kDiamond, {0.5f, 1}, {70, 70}, {20, -420});
    values[0]->addComponent<frontend::OverDistanceLabel>();
    values[1]->addComponent<frontend::OverDianmondLabel>();
    // The badge, under the best distance; its ornament sits behind it (drawn first).
    Node* recordBG =
        uib::sprite(board, "NewRecordBG", l::kGlow, {0.5f, 1}, {360, 360}, {-200, -700}, false, {1, 0.9f, 0.4f, 0.9f});
    Node* record = uib::sprite(board, "NewRecord", l::kRecord, {0.5f, 1}, {170, 170}, {-200, -700});
    uib::label(record, "Label", "over_new_record", 64, c::kGold, {1, 0.5f}, {420, 120}, {260, 0})
        ->getComponent<platform::Label>()
        ->setEffect(platform::TextEffect::Outline, c::kInk, 4);
    // The badge and the glow are two separate nodes, so the scripts are handed both: this one the
    // glow, the best distance's script the badge and the glow.
    record->addComponent<frontend::NewRecord>()->newRecordBG = recordBG;
    auto* best = values[2]->addComponent<frontend::ScoreLongestRunLabel>();
    best->newRecord = record;
    best->newRecordBG = recordBG;
    best->menuRoot = root;

    Node* again =
        uib::button(p, "AgainButton", l::kButtonGreen, "over_again", {0.5f, 0.6f}, {600, 190}, {0, -650}, nullptr, 84);
    again->addComponent<frontend::StartEvent>();
    Node* home = uib::button(p, "HomeButton", l::kButtonBlue, "", {0.5f, 0.6f}, {170, 150}, {-340, -855}, l::kHome);
    home->addComponent<frontend::BackToMainEvent>()->menuRoot = root;
    Node* store =
        uib::button(p, "StoreButton", l::kButtonBlue, "menu_store", {0.5f, 0.6f}, {360, 150}, {0, -855}, l::kStore, 52);
    store->addComponent<frontend::OverToStoreEvent>()->menuRoot = root;
    Node* rank = uib::button(p, "RankButton", l::kButtonBlue, "", {0.5f, 0.6f}, {170, 150}, {340, -855}, l::kRank);
    rank->addComponent<frontend::RankEvent>()->menuRoot = root;
    // The last row: 440 wide at -130 ends at 90 and the copy button, 250 wide at 235, begins at
    // 110. Both work on the last run's file, while the main menu's replay button uses the best
    // run's.
    Node* watch = uib::button(p, "WatchReplayButton", l::kButtonBlue, "over_watch_replay", {0.5f, 0.6f}, {440, 140},
                              {-130, -1030}, nullptr, 52);
    watch->addComponent<WatchReplayEvent>()->file = RunRecords::kLastFile;
    Node* copy = uib::button(p, "CopyCodeButton", l::kButtonBlue, "over_copy_code", {0.5f, 0.6f}, {250, 140},
                             {235, -1030}, nullptr, 44);
    copy->addComponent<CopyCodeEvent>()->file = RunRecords::kLastFile;
    // Both fields must be set before the script's start and update run, as these use them without
    // a check.
    auto* fit = p->addComponent<ResultsFit>();
    fit->board = board;
    fit->badge = record;
    return p;
}

// settingsButton must exist already, because the panel wires its opener here. The opener and the
// close button carry the same kind of script pointed at the same panel.
Node* buildSettings(Node* root, Node* settingsButton) {
    Node* board = nullptr;
    Node* p = uib::dialog(root, "Settings", {0.5f, 0.5f}, {860, 1100}, board);
    uib::label(board, "Title", "settings_title", 90, c::kInk, {0.5f, 1}, {800, 140}, {0, -100});
    uib::toggle(board, "SoundSwitch", "settings_sound_off", l::kSoundOff, l::kSound, {0, 1}, {150, -300})
        ->addComponent<frontend::SoundEvent>();
    uib::toggle(board, "MusicSwitch", "settings_music_off", l::kMusicOff, l::kMusic, {0, 1}, {150, -490})
        ->addComponent<frontend::MusicEvent>();
    Node* language = uib::button(board, "LanguageButton", l::kButtonBlue, "settings_language", {0.5f, 0}, {640, 150},
                                 {0, 330}, nullptr, 56);
    language->addComponent<frontend::LanguageEvent>();
    Node* close =
        uib::button(board, "CloseButton", l::kButtonRed, "common_close", {0.5f, 0}, {420, 140}, {0, 140}, nullptr, 56);
    close->addComponent<frontend::SettingEvent>()->settingLayer = p;
    settingsButton->addComponent<frontend::SettingEvent>()->settingLayer = p;
    return p;
}

}  // namespace

// Siblings made later are drawn over earlier ones, so the order here is the stacking: sky, the
// main panels, the top bar, then the dialogs. Some steps also need earlier results: a panel needs
// its opening button, and the key list needs all the panels it searches.
void buildMenuScene(platform::Engine& engine) {
    // Comes before any label is made, since the labels below are given text keys such as
    // "menu_tagline".
    frontend::setUpLanguage(engine);
    Node* cameraNode = engine.createNode("Main Camera");
    auto* camera = cameraNode->addComponent<platform::Camera>();
    camera->setBackgroundColor({0.36f, 0.62f, 0.9f});
    buildMenuBackdrop(engine, cameraNode);

    Node* root = uib::canvas(engine, "UI Root");
    auto* menu = root->addComponent<frontend::MenuController>();
    // The controller's camera field gets the UI root, not the Main Camera node made above, which
    // carries the backdrop's drift.
    menu->menuCamera = root;
    menu->UILayer = 1u << 5;
    menu->WaitingLayer = 1u << 6;

    uib::sprite(root, "Sky", l::kGlow, {0.5f, 0.62f}, {2600, 2600}, {0, 0}, false, {1, 1, 1, 0.28f});
    menu->mainMenu = buildMainMenu(root, menu);
    menu->overMenu = buildOverMenu(root, menu);
    StorePanel store = buildStorePanel(root, false);
    menu->storeMenu = store.panel;
    menu->storeBoard = store.board;
    menu->storeBG = store.background;
    menu->freeButton = store.freeButton;
    store.backButton->addComponent<frontend::BackEvent>()->menuRoot = root;
    Node* outfitsButton = uib::button(store.panel, "OutfitsButton", l::kButtonGreen, "outfit_title", {0.5f, 0},
                                      {420, 130}, {0, 320}, nullptr, 56);
    Node* outfits = buildOutfitsPanel(root, outfitsButton);
    // In classic mode the button is hidden rather than left out, and its panel is built all the
    // same, so the key list below needs no separate case. The missions button is treated alike.
    if (session::classicMode()) frontend::ui::setVisible(outfitsButton, false);

    Node* top = uib::box(root, "TopBar", {0.5f, 1}, {1080, 180}, {0, -90});
    // Stretches the bar over the window's full width and keeps its 180 height. The settings and
    // missions buttons are anchored to its right end and so follow the window's edge.
    top->getComponent<platform::UiRect>()->setAnchors({0, 1}, {1, 1});
    top->getComponent<platform::UiRect>()->setOffsets({0, -180}, {0, 0});
    buildBalance(top, "Balance");
    Node* settingsButton =
        uib::button(top, "SettingsButton", l::kButtonRound, "", {1, 1}, {130, 130}, {-95, -90}, l::kSettings);
    Node* settings = buildSettings(root, settingsButton);
    Node* missionsButton = uib::button(top, "MissionsButton", l::kButtonBlue, "mission_title", {1, 1}, {280, 130},
                                       {-340, -90}, nullptr, 50);
    if (session::classicMode()) frontend::ui::setVisible(missionsButton, false);
    Node* missions = buildMissionsPanel(root, missionsButton);
    Node* daily = buildDailyRewardDialog(root);

    // The purchase dialog goes over everything.
    frontend::TestPurchase* purchases = buildTestPurchase(root);
    watchProducts(store, purchases);

    menu->waitingGO = buildWaiting(root);

    auto* keys = root->addComponent<frontend::DesktopKeys>();
    // Each entry holds a panel, the button that leaves it and the button that goes on. Dialogs
    // come before the store, the results and the main menu they can cover. A dialog with a single
    // button names it twice, and the main menu has nothing to go back to, hence the null. The
    // paths repeat the names given by the builders, so a renamed button must be changed here too.
    keys->panels = {
        {purchases->node(), purchases->cancelButton, purchases->confirmButton},
        {settings, settings->find("Board/CloseButton"), settings->find("Board/CloseButton")},
        {outfits, outfits->find("Board/CloseButton"), outfits->find("Board/Outfit0")},
        {daily, daily->find("Board/ClaimButton"), daily->find("Board/ClaimButton")},
        {missions, missions->find("Board/CloseButton"), missions->find("Board/CloseButton")},
        {menu->storeMenu, menu->storeMenu->find("BackButton"), menu->storeMenu->find("StoreBoard/Pack1")},
        {menu->overMenu, menu->overMenu->find("HomeButton"), menu->overMenu->find("AgainButton")},
        {menu->mainMenu, nullptr, menu->mainMenu->find("StartButton")},
    };

    uib::uiSounds(engine);
    Node* music = engine.createNode("MenuMusic");
    auto* source = music->addComponent<platform::AudioSource>(GameContent::sound("music_menu.ogg"));
    source->setLoop(true);
    source->setBus(platform::AudioBus::Music);
    source->setVolume(0.42f);
    music->addComponent<frontend::MusicController>();

    // The receiver persists from one scene to the next, so it is made only if none is found;
    // otherwise each return to the menu would add another.
    if (!frontend::StoreKitManager::find(engine))
        engine.createNode(frontend::StoreKitManager::kNodeName)->addComponent<frontend::StoreKitManager>();
}

}  // namespace game
