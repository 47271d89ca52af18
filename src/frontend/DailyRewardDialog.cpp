/*
 * Fills and shows the reward panel, then pays when its button is pressed. start() hides the panel
 * first, and offer() shows it again only when a reward is due outside classic mode. The day given
 * to offer() is kept for claim(), so both work on the same date.
 */
#include "frontend/DailyRewardDialog.h"

#include <string>

#include "frontend/DailyReward.h"
#include "frontend/FrontUi.h"
#include "frontend/UiSounds.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiLocalization.h"
#include "platform/ui/UiSystem.h"
#include "session/Classic.h"

namespace frontend {

bool DailyRewardDialog::allowed = false;

void DailyRewardDialog::start() {
    ui::setVisible(node(), false);
    if (allowed) offer(DailyReward::today());
}

void DailyRewardDialog::offer(int today) {
    // Kept so that a claim pressed after midnight still pays the day that was shown.
    today_ = today;
    const DailyReward::Offer o = DailyReward::offer(today);
    if (session::classicMode() || !o.due) {
        ui::setVisible(node(), false);
        return;
    }
    platform::Engine& engine = *node()->engine();
    const std::string dayText = engine.system<platform::UiSystem>().localization().text("daily_reward_day");
    for (int i = 0; i < 7; ++i) {
        platform::Node* box = days[static_cast<size_t>(i)];
        if (!box) continue;
        std::string text = dayText;
        // Works on a fresh copy of the localized text per box; a translation without {0} is shown
        // as it is.
        if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(i + 1));
        ui::setText(box->find("Day"), text);
        ui::setNumber(box->find("Amount"), DailyReward::kAmounts[static_cast<size_t>(i)]);
        // Today's in gold, the days already had pale, the ones to come white.
        const platform::Color tint = i + 1 == o.day  ? platform::Color{1.0f, 0.82f, 0.25f, 1}
                                     : i + 1 < o.day ? platform::Color{0.75f, 0.8f, 0.85f, 1}
                                                     : platform::Color{1, 1, 1, 1};
        // With o.day 3, boxes 1 and 2 are pale, 3 is gold and 4 to 7 are white.
        if (auto* w = box->getComponent<platform::Sprite>()) w->setColor(tint);
    }
    ui::setVisible(node(), true);
    UiSounds::dialog(engine, true);
}

void DailyRewardDialog::claim() {
    // DailyReward::claim checks the offer again, so a repeated press pays 0 and plays no sound;
    // the panel closes either way.
    if (DailyReward::claim(today_) > 0) UiSounds::play(*node()->engine(), UiSound::Purchase);
    ui::setVisible(node(), false);
}

}  // namespace frontend
