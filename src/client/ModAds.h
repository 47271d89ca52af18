#pragma once
// Ads as the front end asks for them; the plug-in decides whether one is actually shown. This
// module fixes the placement names, turns a UI rectangle into the screen-rectangle text the
// plug-in expects for native and floating ads, and turns a rewarded video's finish into a reward.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "client/ClientModule.h"
#include "platform/core/Math.h"

namespace platform {
class Camera;
class UiRect;
}  // namespace platform

namespace GameClient {

// A UI rectangle's four corners in world space: bottom-left, top-left, top-right, bottom-right.
using WorldCorners = std::array<platform::Vector3, 4>;

class ModAds : public ClientModule {
public:
    static constexpr std::string_view DefaultPlacement = "default";
    static constexpr int VideoReward = 100;

    void InitAds();
    void ShowBannerAds(std::string_view placement);
    void HideBannerAds();
    void ShowInterAds();
    bool IsVideoAdsReady();
    // `onDone` runs once, on the main loop, when the video earned its reward.
    void ShowVideoAds(std::function<void()> onDone = nullptr);
    // `rect`: the UI rectangle the ad fills (its world corners), or null (logged, nothing sent).
    void ShowNative(const platform::UiRect* rect, const platform::Camera* mainCamera, std::string_view placement);
    void HideNative();
    void ShowFloat(const platform::UiRect* rect, const platform::Camera* mainCamera, std::string_view placement);
    void HideFloat();
    // "left|top|width|height", each 0..1 of the screen, top measured down from the top edge.
    std::string GetCornerInfo(const WorldCorners& rect, const platform::Camera* mainCamera) const;
    // Adds VideoReward to "DiamondCount", held at the largest balance; the store's video buttons
    // credit the same amount the same way.
    void GetVideoAdsReward();
};

}  // namespace GameClient
