/*
 * Copies stored values into the menu's widgets and runs the results screen's record effect. Some
 * labels read the store once in start(), others poll it in update(). ScoreLongestRunLabel compares
 * the last run with the stored best, writes a higher one back and punches the badge; the end of
 * that tween calls NewRecord on the badge's node for the ornament and sound. BestDistanceLabel
 * polls the same key, so it needs no notice of a new best.
 */
#include "frontend/MenuLabels.h"

#include <string>

#include "frontend/ClientCalls.h"
#include "frontend/Confetti.h"
#include "frontend/FrontUi.h"
#include "frontend/UiSounds.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "platform/tween/Tween.h"
#include "session/StatusKeys.h"

namespace frontend {

namespace key = session::key;

using platform::Store;

void DiamondLabel::refresh() { ui::setNumber(node(), Store::getInt(key::DiamondCount, 0)); }

void BestDistanceLabel::update() {
    const int best = Store::getInt(key::longestRun, 0);
    // shown_ starts at -1, so a stored best of 0 still gets through once and hides the row.
    if (best == shown_) return;
    shown_ = best;
    if (value) ui::setText(value, ui::grouped(best));
    if (row) ui::setVisible(row, best > 0);
}

void OverDistanceLabel::start() { ui::setNumber(node(), Store::getInt(key::levelScore, 0)); }

void OverDianmondLabel::start() { ui::setNumber(node(), Store::getInt(key::levelCurrency, 0)); }

void ScoreLongestRunLabel::start() {
    if (ui::need(newRecordBG, "ScoreLongestRunLabel", "newRecordBG")) ui::setVisible(newRecordBG, false);
    if (ui::need(newRecord, "ScoreLongestRunLabel", "newRecord")) ui::setVisible(newRecord, false);
    const int s = Store::getInt(key::levelScore, 0);
    const int r = Store::getInt(key::longestRun, 0);
    const int best = s > r ? s : r;
    ui::setNumber(node(), best);
    // Strictly greater, so a tie celebrates nothing. With s = 420 and r = 400, 420 is stored; a
    // later start() on the same score finds 420 against 420 and stays quiet.
    if (s > r) {
        Store::setInt(key::longestRun, s);
        celebrate(*node()->engine());
        if (newRecord) {
            ui::setVisible(newRecord, true);
            platform::TweenParams punch;
            platform::Node* badge = newRecord;
            // The component is looked up when the punch ends, so a badge without a NewRecord just
            // gets no ornament.
            punch.onComplete = [badge] {
                if (auto* n = badge->getComponent<NewRecord>()) n->OnShowNewRecordBG();
            };
            platform::Tween::punchScale(newRecord, {0.17f, 0.25f, 0}, std::move(punch));
        }
    }
    ClientCalls::ReportLeaderboard("1", std::to_string(best));
}

void NewRecord::start() {
    if (ui::need(newRecordBG, "NewRecord", "newRecordBG")) ui::setVisible(newRecordBG, false);
}

void NewRecord::OnShowNewRecordBG() {
    if (!ui::need(newRecordBG, "NewRecord", "newRecordBG")) return;
    ui::setVisible(newRecordBG, true);
    UiSounds::play(*node()->engine(), UiSound::NewRecord);
    platform::TweenParams spin;
    spin.time = 15;
    // Linear, so the looped turn doesn't slow down at each join.
    spin.ease = platform::Ease::Linear;
    spin.loop = platform::LoopType::Loop;
    platform::Tween::rotateBy(newRecordBG, {0, 0, -1}, std::move(spin));
}

void RotationAnimation::update() {
    const int axis = static_cast<int>(axisnType);
    if (axis < 0 || axis > 2) return;
    platform::Vector3 e = node()->eulerAngles();
    if (axis == 0) e.x += animationSpeed;
    if (axis == 1) e.y += animationSpeed;
    if (axis == 2) e.z += animationSpeed;
    node()->setEulerAngles(e);
}

void MusicController::start() {
    auto* music = node()->getComponent<platform::AudioSource>();
    if (!music) {
        platform::Log::error("MusicController: no audio source on " + node()->name());
        return;
    }
    music->play();
    // update() reads the setting again each frame, so a change is heard without restarting the
    // track.
    music->setMute(Store::getInt(key::isMusicPause, 0) == 1);
}

void MusicController::update() {
    if (auto* music = node()->getComponent<platform::AudioSource>())
        music->setMute(Store::getInt(key::isMusicPause, 0) == 1);
}

}  // namespace frontend
