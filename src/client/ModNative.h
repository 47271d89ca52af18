#pragma once
// The one way to the game's native plug-in (Java classes com.velmo.NativePluginBase and
// com.velmo.NativeDelegate) through the installed Java bridge. Calls are synchronous; answers
// come back as return values, as one-shot callbacks matched by id, or as named events. The
// plug-in may answer on any thread: its proxy queues every answer to the engine's main loop,
// where the callbacks and event handlers run in arrival order.
//
// A failed plug-in call (no bridge, no plug-in, a Java exception) is logged by the bridge and
// gives the operation's default (empty text, false, an empty object).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "client/ClientModule.h"
#include "client/NativeDelegate.h"
#include "platform/nativebridge/JavaBridge.h"

namespace platform {
class Engine;
}

namespace GameClient {

class ModNative : public ClientModule {
public:
    static constexpr std::string_view PluginClass = "com.velmo.NativePluginBase";
    static constexpr std::string_view DelegateInterface = "com.velmo.NativeDelegate";
    static constexpr std::string_view NullDeviceID = "00000000-0000-0000-0000-000000000000";

    ~ModNative() override;

    // The plug-in instance ("ins" of the plug-in class), fetched once per installed bridge.
    static platform::JavaObjectPtr GetJavaIns();

    void InitNative();

    std::string GetTDAppID();
    std::string GetChannelName();
    // Fixed at the first start and kept under "DeviceID" in the stored settings.
    std::string GetDeviceID();
    std::string GetPkgType();
    VelmoPlugin::JObjectPtr GetDeviceInfo();

    void InitAds();
    void ShowBannerAds(std::string_view placement);
    void HideBannerAds();
    void ShowInterAds(std::string_view placement, NativeCallback start, NativeCallback finish);
    bool IsVideoAdsReady(std::string_view placement);
    void ShowVideoAds(std::string_view placement, NativeCallback start, NativeCallback finish);
    void ShowNativeAds(std::string_view placement, std::string_view info);
    void HideNativeAds();
    void ShowFloatAds(std::string_view placement, std::string_view info);
    void HideFloatAds();

    void InitLeaderboard();
    void ShowLeaderboard(std::string_view id);
    void ReportLeaderboard(std::string_view id, std::string_view score);

    void Login(const VelmoPlugin::JObjectPtr& ext, NativeCallback cb);
    void Logout();
    void Order(const VelmoPlugin::JObjectPtr& info, NativeCallback cb);
    void Restore(const VelmoPlugin::JObjectPtr& info, NativeCallback cb);
    void OpenUserCenter();
    void Quit();
    void OpenWebView(std::string_view url);
    void Review();
    void Share(std::string_view text, std::string_view imagePath, std::string_view url);
    void Vibrator(int32_t duration, int32_t amplitude);
    void LocalNotification(std::string_view title, std::string_view message, int64_t time, bool isRepeatDay);
    void CleanNotification();

    void RegisterEvent(std::string_view evt, NativeCallback cb);
    void RemoveEvent(std::string_view evt, const NativeCallback& cb);
    void OnEvent(std::string_view evt, std::string_view content);

    // Null until InitNative.
    NativeDelegate* nativeDelegate() const { return nativeDelegate_.get(); }

    // The cached device identifier and plug-in instance, as a new process starts (tests).
    static void ResetProcessState();

    // The game's implementation of com.velmo.NativeDelegate. Java may call it on any thread;
    // it copies the answer and posts it to the main loop of the module's engine.
    class AndroidDelegate : public platform::JavaProxyHandler {
    public:
        AndroidDelegate(ModNative* owner, platform::Engine* engine) : owner_(owner), engine_(engine) {}
        void invoke(std::string_view method, const platform::JavaArgs& args) override;
        // The module is going: answers still arriving are dropped.
        void detach();

    private:
        std::mutex mutex_;
        ModNative* owner_;
        platform::Engine* engine_;
        // Shared with queued work, which runs after the module may have gone.
        std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    };

private:
    platform::JavaResult callPlugin(std::string_view method, platform::JavaArgs args,
                                    const platform::JavaReturn& ret = platform::JavaReturn::Void());
    std::string callText(std::string_view method);
    int wrap(NativeCallback cb);

    std::unique_ptr<NativeDelegate> nativeDelegate_;
    std::shared_ptr<AndroidDelegate> androidDelegate_;
    platform::JavaObjectPtr proxy_;
};

}  // namespace GameClient
