#include "frontend/MissionScripts.h"

#include <cstdio>
#include <string>

#include "frontend/FrontUi.h"
#include "frontend/UiSounds.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/UiLocalization.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "session/Classic.h"
#include "session/RunTally.h"
#include "session/StatusKeys.h"

namespace frontend {

void MissionTracker::start() {
    // Laid out once in the scene's first frame, out of sight above the screen and with every digit
    // a reward may show (each glyph at its size is made once), so that showing it in the run
    // allocates nothing.
    if (!toast) return;
    ui::setVisible(toast, true);
    if (reward) ui::setText(reward, "0123456789");
    if (auto* r = toast->getComponent<platform::UiRect>()) {
        rect_ = r;
        placed_[0] = r->offsetMin();
        placed_[1] = r->offsetMax();
        r->setOffsets({placed_[0].x, placed_[0].y + kAway}, {placed_[1].x, placed_[1].y + kAway});
    }
    priming_ = 2;  // its first update may come in the same frame, before the layout
}

void MissionTracker::showToast(bool on) {
    if (toast) ui::setVisible(toast, on);
    if (rect_) rect_->setOffsets(placed_[0], placed_[1]);  // back from out of sight
    rect_ = nullptr;
}

void MissionTracker::lateUpdate() {
    // A run started in classic mode counts for nothing, even if the mode goes off during it.
    const session::RunTally& tally = session::runTally();
    if (session::classicMode()) classicRun_ = tally.serial;
    if (classicRun_ == tally.serial) {
        if (toastLeft_ > 0 || priming_ > 0) showToast(false);
        toastLeft_ = 0;
        priming_ = 0;
        return;
    }
    Mission done;
    missions_.hold(true);
    if (missions_.update(tally, &done) > 0) {
        toastLeft_ = kToastSeconds;
        if (reward) ui::setNumber(reward, done.reward);
        showToast(true);
        UiSounds::play(*node()->engine(), UiSound::Purchase);
    }
    // The run is over unless a revive is bought: its missions count now, and what they paid can
    // go towards the revive.
    const bool offered = session::reviveStatus() != session::ReviveStatus::None;
    if (offered && !offered_) missions_.flush();
    offered_ = offered;
    if (priming_ > 0 && --priming_ == 0 && toastLeft_ <= 0) showToast(false);
    if (toastLeft_ > 0) {
        // Unscaled: the toast also goes away over a frozen run.
        toastLeft_ -= node()->engine()->time().unscaledDeltaTime;
        if (toastLeft_ <= 0) showToast(false);
    }
}

void MissionList::start() {
    if (session::classicMode()) ui::setVisible(node(), false);
}

void MissionList::update() {
    if (session::classicMode()) return;
    platform::Engine& engine = *node()->engine();
    const std::string& language = engine.system<platform::UiSystem>().localization().language();
    const bool relabel = !labelled_ || language_ != language;
    if (relabel) language_ = language, labelled_ = true;
    const std::array<Mission, Missions::kSlots>* held = live ? live->missions().current() : nullptr;
    const std::array<Mission, Missions::kSlots> now = held ? *held : Missions::active();
    for (int i = 0; i < Missions::kSlots; ++i) {
        const Mission& m = now[i];
        Mission& was = shown_[i];
        const MissionRow& row = rows[i];
        if (relabel || m.kind != was.kind || m.target != was.target) {
            if (row.text) ui::setText(row.text, Missions::describe(engine, m));
            if (row.reward) ui::setNumber(row.reward, m.reward);
        }
        if (row.bar) ui::setSliderValue(row.bar, m.target > 0 ? static_cast<float>(m.progress) / m.target : 0);
        if (row.count && (relabel || m.progress != was.progress || m.target != was.target)) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%d/%d", m.progress, m.target);
            ui::setText(row.count, buf);
        }
        was = m;
    }
}

}  // namespace frontend
