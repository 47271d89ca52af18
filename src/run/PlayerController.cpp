/*
 * Runs a timed blink from a stored key: start() picks the renderer and clears the key, and
 * update() then polls the key and the pause status every frame. A key of 1 swaps the material and
 * starts a looping fade. Pause time is added to the deadline, and once that passes update() undoes
 * the swap and writes the key back to 0.
 */
#include "run/PlayerController.h"

#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "session/StatusKeys.h"

namespace run {

namespace key = session::key;

using platform::Store;

namespace {
float now() { return static_cast<float>(platform::Time::time()); }
}  // namespace

void PlayerController::start() {
    renderer_ = node()->getComponent<platform::MeshRenderer>();
    if (!renderer_) {
        // The body: the skinned mesh where there is one (a hat on a joint comes first in the tree).
        std::vector<platform::MeshRenderer*> all;
        node()->getComponentsInChildren(all, true);
        // The first renderer found is kept until a skinned one turns up; after that nothing
        // replaces it.
        for (platform::MeshRenderer* r : all)
            if (!renderer_ || (r->skin() && !renderer_->skin())) renderer_ = r;
    }
    if (!renderer_) platform::Log::error("PlayerController: no mesh renderer to blink on \"" + node()->name() + "\"");
    setMaterial(normalMater);
    isPlayerFadeInOut = false;
    pauseStartTime = 0;
    pauseEndTime = 0;
    isPaused = false;
    Store::setInt(key::isPlayerTrigger, 0);
}

void PlayerController::update() {
    // The key stays 1 for the whole blink, so without the flag every frame would restart the timer
    // and the fade.
    if (Store::getInt(key::isPlayerTrigger, 0) == 1 && !isPlayerFadeInOut) {
        showTime = now();
        setMaterial(alphaMater);
        if (renderer_) {
            platform::TweenParams blink;
            blink.time = 0.5f;
            blink.ease = platform::Ease::Linear;
            blink.loop = platform::LoopType::PingPong;
            blinkTween_ =
                platform::Tween::fadeTo(renderer_->node(), static_cast<platform::Fadeable*>(renderer_), 0.5f, blink);
        }
        isPlayerFadeInOut = true;
    }

    const session::PauseStatus pauseStatus = session::pauseStatus();
    if (pauseStatus == session::PauseStatus::Paused && !isPaused) {
        pauseStartTime = now();
        isPaused = true;
    }
    // isPaused outlasts the Paused status: any other status except None still holds the timer, so
    // the time added below runs from the pause until the key is back at None.
    if (pauseStatus != session::PauseStatus::None) {
        if (isPaused) return;  // the blink timer holds while paused
    } else if (isPaused) {
        pauseEndTime = now();
        isPaused = false;
        pauseDelayTime += now() - pauseStartTime;
    }

    // E.g. shown at 20 s and held from 25 to 31 s: the delay is 6, so the blink ends at 35 s.
    if (isPlayerFadeInOut && now() - showTime >= pauseDelayTime + 9) {
        setMaterial(normalMater);
        // The looping fade would otherwise go on fading the normal material.
        platform::Tween::stop(blinkTween_);
        blinkTween_ = {};
        isPlayerFadeInOut = false;
        Store::setInt(key::isPlayerTrigger, 0);
        pauseDelayTime = 0;
    }
}

void PlayerController::setMaterial(const std::shared_ptr<platform::Material>& m) {
    // A missing material leaves the current one on; the timer and the key work even without a
    // renderer.
    if (renderer_ && m) renderer_->setMaterial(m);
}

}  // namespace run
