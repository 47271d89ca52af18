/*
 * Ties the store's buttons to the diamond balance. A product click only notes the pack number
 * under productType; the credit follows when StoreKitManager hears of a successful payment and
 * reads that number back, so the click has to come first. The video buttons hand ClientCalls a
 * reward callback instead.
 */
#include "frontend/StoreScripts.h"

#include <string>

#include "client/ModAds.h"
#include "frontend/ClientCalls.h"
#include "frontend/Confetti.h"
#include "frontend/Economy.h"
#include "frontend/UiSounds.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "session/StatusKeys.h"

namespace frontend {

namespace key = session::key;

using platform::Store;

void BuyEvent::onClick() {
    Store::setInt(key::productType, productType);
    platform::Log::info("Buy Product Id : " + productID);
}

void StoreKitManager::awake() {
    platform::Engine& engine = *node()->engine();
    // One receiver for the whole process: a second scene visit finds the first one kept.
    if (StoreKitManager* kept = find(engine); kept && kept != this) {
        platform::Node::destroy(node());
        return;
    }
    node()->dontDestroyOnLoad();
}

// Searches only the direct children of the persistent root and passes over nodes about to be
// destroyed, so a manager on its way out is not returned.
StoreKitManager* StoreKitManager::find(platform::Engine& engine) {
    platform::Node* root = engine.scenes().persistentRoot();
    for (size_t i = 0; root && i < root->childCount(); ++i)
        if (auto* m = root->child(i)->getComponent<StoreKitManager>(); m && !root->child(i)->destroyPending()) return m;
    return nullptr;
}

void StoreKitManager::BuyProductSuccess() {
    const int t = Store::getInt(key::productType, 0);
    int32_t b = Store::getInt(key::DiamondCount, 0);
    if (t >= 1 && t <= 5) {
        b = saturatingAdd(b, packDiamonds(t));
        celebrate(*node()->engine());
        UiSounds::play(*node()->engine(), UiSound::Purchase);
    } else
        platform::Log::warning("No Such Product : " + std::to_string(t));
    Store::setInt(key::DiamondCount, b);
    // 0 lies outside packs 1 to 5, so a second report without a new click credits nothing.
    Store::setInt(key::productType, 0);
    Store::setInt(key::BuySuccess, 1);
}

namespace {
// The callback captures nothing, so it does not depend on the button that handed it over.
std::function<void()> videoReward() {
    return [] { creditDiamonds(GameClient::ModAds::VideoReward); };
}
}  // namespace

void FreeEvent::onClick() {
    if (!reward_) reward_ = videoReward();
    ClientCalls::ShowVideoAds(reward_);
}

void MoreEvent::onClick() {
    if (!reward_) reward_ = videoReward();
    ClientCalls::ShowVideoAds(reward_);
}

}  // namespace frontend
