/*
 * Drives the loading scene: it starts the game scene's background load, shows its progress, and
 * dresses the wait with a tip and an animation. LoadController::start begins a routine that stores
 * the load operation in a member, and update polls that member for the bar and the percentage. The
 * tip scripts do their work once in start, while the animation steps from update.
 */
#include "frontend/LoadController.h"

#include <cstdio>

#include "frontend/ClientCalls.h"
#include "frontend/FrontUi.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "platform/ui/Localize.h"
#include "platform/ui/UiLocalization.h"
#include "platform/ui/UiSystem.h"
#include "session/StatusKeys.h"

namespace frontend {

namespace key = session::key;

using platform::Store;

namespace {
constexpr const char* kName = "LoadController";
}

void LoadController::start() {
    ClientCalls::HideBannerAds();
    platform::Time::setTargetFrameRate(60);
    if (ui::need(progressBar, kName, "progressBar")) ui::setSliderValue(progressBar, 0.0f);
    if (ui::need(label, kName, "label")) ui::setText(label, "0%");
    startRoutine(loadGame());
}

// The operation is kept in a member so update can read it while this routine is suspended. A null
// operation ends the routine, and the bar then stays at 0.
platform::Routine LoadController::loadGame() {
    async = node()->engine()->scenes().loadSceneAsync("GameScene");
    if (!async) co_return;
    co_await platform::WaitFor{async};
}

void LoadController::update() {
    const float p = async ? async->progress() : 0.0f;
    // The cast truncates, so 0.567 shows as 56% and 100% appears only once the progress reaches 1.
    progress = static_cast<int>(p * 100.0f);
    if (ui::need(progressBar, kName, "progressBar")) ui::setSliderValue(progressBar, p);
    if (!ui::need(label, kName, "label")) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", progress);
    ui::setText(label, text);
}

// A missing or zero flag picks entry 0 and stores 1; any other value picks entry 1 and stores 0.
// The flag flips even when the list is too short to supply a sprite.
void LoadTip::start() {
    const bool second = Store::getInt(key::ShowTipNum, 0) != 0;
    const size_t tip = second ? 1 : 0;
    if (tip < ActivatorTexture.size()) ui::setSprite(node(), ActivatorTexture[tip]);
    Store::setInt(key::ShowTipNum, second ? 0 : 1);
}

void LoadTipCaption::start() {
    if (!ui::need(caption, "LoadTipCaption", "caption")) return;
    // The sprite's name is read once, so the tip must have been chosen before this runs; a later
    // sprite change does not reach the caption.
    std::string key(ui::sprite(node()));
    // Where only fingers play, a tip that has words for that says them.
    if (platform::Input::touchOnly() &&
        node()->engine()->system<platform::UiSystem>().localization().find(key + "_touch") != nullptr)
        key += "_touch";
    // An existing Localize gets the new key, so the caption never ends up with two of them.
    if (auto* l = caption->getComponent<platform::Localize>())
        l->setKey(key);
    else
        caption->addComponent<platform::Localize>(key);
}

void LoadAnimation::awake() { ui::setSpriteEnabled(node(), false); }

void LoadAnimation::update() {
    if (!ActivateWait) {
        ui::setSpriteEnabled(node(), false);
        return;
    }
    ui::setSpriteEnabled(node(), true);
    const int frames = static_cast<int>(ActivatorTexture.size());
    // Here i is the next image to show, and at most one is shown per update. The next time is
    // counted from now, so a slow frame delays the sequence instead of skipping images. Past the
    // last image, an update only resets i; the first image follows on a later update once fireRate
    // has passed.
    if (i < frames) {
        const double now = platform::Time::time();
        if (now > nextFire) {
            nextFire = now + fireRate;
            ui::setSprite(node(), ActivatorTexture[static_cast<size_t>(i)]);
            ++i;
        }
    } else {
        i = 0;
    }
}

}  // namespace frontend
