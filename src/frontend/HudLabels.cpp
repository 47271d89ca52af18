/*
 * Keeps the HUD in step with the run by polling: the update methods read the store or the session
 * status and write the result to their own node's widget. No event tells them of a change, so each
 * remembers or compares whatever it needs to avoid repeating work. The record banner is the
 * exception in shape: it polls until its condition holds, then hands over to two chained tweens.
 */
#include "frontend/HudLabels.h"

#include "frontend/Confetti.h"
#include "frontend/Economy.h"
#include "frontend/FrontUi.h"
#include "frontend/UiSounds.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widget.h"
#include "session/StatusKeys.h"

namespace frontend {

namespace key = session::key;

using platform::Store;

void SaveDiamondLabel::refresh() {
    const int32_t price = nextRevivePrice();
    Store::setInt(key::NeedDiamondNum, price);
    ui::setNumber(node(), price);
}

void ReviveOffer::refresh() {
    if (!ui::need(reviveButton, "ReviveOffer", "reviveButton") || !ui::need(storeButton, "ReviveOffer", "storeButton"))
        return;
    // The sum is widened to 64 bits so two large balances cannot overflow an int. With a price of
    // 200, a balance of 150 and 60 from the run make 210 and show Revive; 150 and 40 make 190 and
    // show the store.
    const bool affordable =
        static_cast<int64_t>(Store::getInt(key::DiamondCount, 0)) + Store::getInt(key::levelCurrency, 0) >=
        nextRevivePrice();
    platform::Node* shown = affordable ? reviveButton : storeButton;
    platform::Node* hidden = affordable ? storeButton : reviveButton;
    // Leaves early once the pair is already right, so visibility and focus are touched only when
    // the answer changes.
    if (ui::visible(shown) && !ui::visible(hidden)) return;
    auto& keys = node()->engine()->system<platform::UiSystem>();
    // Taken before the nodes change, and acted on only if the focus sat on the button going away,
    // so a focus elsewhere is not stolen.
    const bool hadFocus = keys.focused() && keys.focused()->node() == hidden;
    ui::setVisible(hidden, false);
    ui::setVisible(shown, true);
    if (hadFocus) keys.setFocus(shown->getComponent<platform::Widget>());
}

void ScoreDistanceLabel::update() { ui::setNumber(node(), Store::getInt(key::levelScore, 0)); }

void ScoreDiamondLabel::start() {
    // The diamond icon beside the number bumps (scaling the number would draw its text at a new
    // size every frame, each one rasterised anew). Held from the start: the first handle to a
    // node is what allocates, and frames must not.
    platform::Node* box = node()->parent();
    box_ = platform::NodeHandle(box ? box->findDescendant("Icon") : nullptr);
}

void ScoreDiamondLabel::update() {
    const int diamonds = Store::getInt(key::levelCurrency, 0);
    ui::setNumber(node(), diamonds);
    // Each catch bumps the counter's icon, so the eye finds where the diamond went.
    platform::Node* box = box_.get();
    // Only a rise bumps the icon; a count that falls, as on a reset, is just remembered. The
    // handle is empty when no icon was found, and then only the number is updated.
    if (diamonds > shown_ && box) {
        // A catch within 0.25 s of the last finds the icon mid-swing. Stopping that tween and
        // restoring scale 1 keeps repeated catches from building on an enlarged icon.
        if (platform::Tween::isRunning(bump_)) platform::Tween::stop(bump_);
        box->setLocalScale({1, 1, 1});
        platform::TweenParams punch;
        punch.time = 0.25f;
        bump_ = platform::Tween::punchScale(box, {0.18f, 0.18f, 0}, std::move(punch));
    }
    shown_ = diamonds;
}

void ResumeCountDownEvent::update() {
    // This method only ever hides the node; making it visible for a countdown is left to whoever
    // starts one.
    if (session::resumeStatus() != session::ResumeStatus::CountingDown) {
        ui::setVisible(node(), false);
        return;
    }
    resumeCountDownTime = Store::getInt(key::resumeCountDownTime, 3);
    // A stored 3 picks entry 2. Values below 1 or beyond the list leave the current sprite in
    // place, and testing the lower bound first keeps the cast to size_t valid.
    if (resumeCountDownTime >= 1 && static_cast<size_t>(resumeCountDownTime) <= CountDownTexture.size())
        ui::setSprite(node(), CountDownTexture[static_cast<size_t>(resumeCountDownTime - 1)]);
}

void NewRecordEvent::start() { hide(); }

void NewRecordEvent::hide() {
    platform::Vector3 p = node()->localPosition();
    const float y = kHiddenY * ui::halfScreenHeight(node());
    // The comparison only saves a write. When the screen height changes, the product changes too
    // and the banner moves to its new rest.
    if (p.y == y) return;
    p.y = y;
    node()->setLocalPosition(p);
}

void NewRecordEvent::update() {
    if (isPlayEvent) return;
    // Until it plays it waits at its hidden rest, wherever the screen's top edge is.
    hide();
    const int score = Store::getInt(key::levelScore, 0);
    // Both limits are strict: with a best of 100 the banner waits for 151, with a best of 400 for
    // 401.
    if (score <= Store::getInt(key::longestRun, 0) || score <= 150) return;
    // Set before the tween starts, because the next update would otherwise call hide() and pull
    // the banner back up, then start the celebration again.
    isPlayEvent = true;
    celebrate(*node()->engine(), true);
    UiSounds::play(*node()->engine(), UiSound::NewRecord);
    platform::TweenParams drop;
    drop.time = 1.0f;
    drop.onComplete = [this] { resetPostion(); };
    platform::Tween::moveToLocal(node(), platform::Axis::Y, kShownY * ui::halfScreenHeight(node()), std::move(drop));
}

// Runs when the drop completes: one second down, one second at rest, one second up. isPlayEvent
// stays true, so the banner does not play again until resetPlayEvent is called.
void NewRecordEvent::resetPostion() {
    platform::TweenParams rise;
    rise.time = 1.0f;
    rise.delay = 1.0f;
    platform::Tween::moveToLocal(node(), platform::Axis::Y, kHiddenY * ui::halfScreenHeight(node()), std::move(rise));
}

}  // namespace frontend
