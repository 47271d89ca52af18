/*
 * Forwards ad requests to the native module and describes a UI rect's place on screen as text for
 * it. Each request looks the native module up afresh and does nothing when there is none, so
 * callers need no check of their own. The reward credit stands apart: it writes to the store
 * directly, and showing a video does not trigger it.
 */
#include "client/ModAds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "client/Client.h"
#include "client/ModNative.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "platform/ui/UiRect.h"
#include "session/StatusKeys.h"

namespace GameClient {

namespace key = session::key;

using VelmoPlugin::JObjectPtr;

namespace {

// Normalised screen position (origin bottom-left) of a world point.
platform::Vector2 toViewport(const platform::Vector3& p, const platform::Camera* camera) {
    // The floor of 1 keeps the divisions below defined when the reported size is zero.
    const float w = static_cast<float>(std::max(1, platform::Input::screenWidth()));
    const float h = static_cast<float>(std::max(1, platform::Input::screenHeight()));
    // Without a camera the point is taken to be in pixels already: x = 540 on a 1080-wide screen
    // gives 0.5.
    if (!camera || !camera->node()) return {p.x / w, p.y / h};
    const platform::Node* n = camera->node();
    // Moves the point into the camera's own axes, where z is the distance along its view
    // direction.
    const platform::Vector3 local = n->rotation().inverse() * (p - n->position());
    // A point almost on the camera's plane gets a tiny positive depth, which avoids dividing by
    // zero.
    const float depth = std::abs(local.z) > 1e-6f ? local.z : 1e-6f;
    const float tanHalf = std::tan(camera->fieldOfView() * 0.5f * 3.14159265f / 180.0f);
    const float aspect = w / h;
    // Half the visible height at this depth is depth * tanHalf, and half the width is that times
    // the aspect. With a 90 degree field of view and aspect 2, the local point (5, 0, 5) gives x =
    // 0.5 + 2.5 / 10 = 0.75 and y = 0.5.
    return {0.5f + 0.5f * local.x / (depth * tanHalf * aspect), 0.5f + 0.5f * local.y / (depth * tanHalf)};
}

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

}  // namespace

void ModAds::InitAds() {
    if (auto* n = Client::Native()) n->InitAds();
}
void ModAds::ShowBannerAds(std::string_view placement) {
    if (auto* n = Client::Native()) n->ShowBannerAds(placement);
}
void ModAds::HideBannerAds() {
    if (auto* n = Client::Native()) n->HideBannerAds();
}
void ModAds::ShowInterAds() {
    auto ignore = [](const JObjectPtr&) {};
    if (auto* n = Client::Native()) n->ShowInterAds(DefaultPlacement, ignore, ignore);
}
bool ModAds::IsVideoAdsReady() {
    auto* n = Client::Native();
    return n && n->IsVideoAdsReady("");
}
void ModAds::ShowVideoAds(std::function<void()> onDone) {
    auto* n = Client::Native();
    // With no native module onDone is dropped without being called, so a caller cannot count on
    // hearing back.
    if (!n) return;
    n->ShowVideoAds(
        DefaultPlacement, [](const JObjectPtr&) {},
        [onDone = std::move(onDone)](const JObjectPtr& answer) {
            // An answer without "Status" reads as false, and an empty onDone is skipped.
            if (answer->GetItem("Status")->OptBool(false) && onDone) onDone();
        });
}

void ModAds::ShowNative(const platform::UiRect* rect, const platform::Camera* mainCamera, std::string_view placement) {
    if (!rect) {
        platform::Log::error("[AdModule]:ShowNative Rect is NULL");
        return;
    }
    if (auto* n = Client::Native()) n->ShowNativeAds(placement, GetCornerInfo(rect->worldCorners(), mainCamera));
}
void ModAds::HideNative() {
    if (auto* n = Client::Native()) n->HideNativeAds();
}
void ModAds::ShowFloat(const platform::UiRect* rect, const platform::Camera* mainCamera, std::string_view placement) {
    if (!rect) {
        platform::Log::error("[AdModule]:ShowFloat Rect is NULL");
        return;
    }
    if (auto* n = Client::Native()) n->ShowFloatAds(placement, GetCornerInfo(rect->worldCorners(), mainCamera));
}
void ModAds::HideFloat() {
    if (auto* n = Client::Native()) n->HideFloatAds();
}

std::string ModAds::GetCornerInfo(const WorldCorners& rect, const platform::Camera* mainCamera) const {
    const platform::Vector2 tl = toViewport(rect[1], mainCamera);
    const platform::Vector2 br = toViewport(rect[3], mainCamera);
    // Corners 1 and 3 serve as top-left and bottom-right. The origin moves from the bottom to the
    // top of the screen, so top is 1 - y: corners (0.25, 0.75) and (0.75, 0.5) give
    // "0.25|0.25|0.5|0.25".
    const float left = tl.x, top = 1.0f - tl.y, width = br.x - tl.x, height = tl.y - br.y;
    return number(left) + "|" + number(top) + "|" + number(width) + "|" + number(height);
}

void ModAds::GetVideoAdsReward() {
    // As the store's video buttons credit it: held at the largest balance, never wrapped round.
    const int64_t b = static_cast<int64_t>(platform::Store::getInt(key::DiamondCount, 0)) + VideoReward;
    // The sum is made in 64 bits because a 32-bit one could overflow before the cap applied.
    platform::Store::setInt(key::DiamondCount, static_cast<int32_t>(std::min<int64_t>(b, INT32_MAX)));
}

}  // namespace GameClient
