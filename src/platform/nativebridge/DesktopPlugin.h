#pragma once
// The game's plug-in played in C++, for the desktop without a Java VM. It answers to the same
// Java names as the Android plug-in (class com.velmo.NativePluginBase, its instance methods,
// callbacks through a com.velmo.NativeDelegate proxy), so the client cannot tell the two apart.
//
// - Configuration: the channel, the analytics ids and the package type are settings; the
//   device identifier is the platform's stable one; "init" answers {"Config": {...}}.
// - Ads are simulated so a player sees them: a rewarded video is a full-screen panel counting
//   down `videoSeconds` that cannot be skipped and rewards ({"Status": true}) when it finishes;
//   an interstitial shows for `interstitialSeconds`, and never within `interstitialGapSeconds`
//   of the last one (a request inside the gap shows nothing and answers its finish at once, as
//   a network without an ad to fill would): a pause and the results close together showed two
//   or three in ten seconds. The banner is a strip while shown. Ads run on the engine's
//   unscaled clock, so a paused game does not stop them. The music ducks while a video or an
//   interstitial shows.
// - The leaderboard is local: each board's ten best distinct scores in the stored settings
//   ("DesktopLeaderboard.<id>", comma-separated, best first); "showLeaderboard" shows them.
// What is shown goes to an AdPresenter; the default one writes it to the log.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/nativebridge/JavaBridge.h"

namespace platform {

class Engine;
struct DesktopProxy;

struct DesktopPluginSettings {
    std::string channel = "desktop";
    std::string tdAppId = "DESKTOP-ANALYTICS";
    std::string pkgType = "desktop";
    float videoSeconds = 3.0f;
    float interstitialSeconds = 1.5f;
    float interstitialGapSeconds = 30.0f;
};

// What the plug-in shows. Called on the main thread.
class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    // A rewarded video with `secondsLeft` to go (called as it counts down), then hidden.
    virtual void showVideo(float secondsLeft, float totalSeconds) = 0;
    virtual void hideVideo(bool rewarded) = 0;
    virtual void showInterstitial() = 0;
    virtual void hideInterstitial() = 0;
    virtual void setBanner(bool shown) = 0;
    virtual void showLeaderboard(const std::string& board, const std::vector<int64_t>& best) = 0;
};

class LogAdPresenter : public AdPresenter {
public:
    void showVideo(float secondsLeft, float totalSeconds) override;
    void hideVideo(bool rewarded) override;
    void showInterstitial() override;
    void hideInterstitial() override;
    void setBanner(bool shown) override;
    void showLeaderboard(const std::string& board, const std::vector<int64_t>& best) override;

private:
    int lastSecond_ = -1;
};

class DesktopPlugin : public JavaBridge, public std::enable_shared_from_this<DesktopPlugin> {
public:
    static constexpr const char* PluginClass = "com.velmo.NativePluginBase";
    static constexpr const char* DelegateInterface = "com.velmo.NativeDelegate";
    static constexpr size_t BoardSize = 10;

    // The plug-in ticks with `engine`'s frames (ads count down); without one, ads finish at once.
    static std::shared_ptr<DesktopPlugin> create(Engine* engine, DesktopPluginSettings settings = {});
    ~DesktopPlugin() override;

    std::string_view name() const override { return "desktop"; }
    JavaObjectPtr findClass(std::string_view className) override;
    JavaResult callStatic(const JavaObjectPtr& cls, std::string_view method, std::span<const JavaArg> args,
                          const JavaReturn& ret) override;
    JavaResult call(const JavaObjectPtr& object, std::string_view method, std::span<const JavaArg> args,
                    const JavaReturn& ret) override;
    JavaObjectPtr newProxy(std::string_view interfaceName, std::shared_ptr<JavaProxyHandler> handler) override;

    void setPresenter(std::shared_ptr<AdPresenter> presenter);
    // Advances the ads on screen; the engine's frame calls it.
    void tick(float unscaledSeconds);

    bool videoShowing() const { return video_.active; }
    bool interstitialShowing() const { return interstitialLeft_ > 0; }
    // How long ago the last interstitial showed: with it the plug-in decides whether the next one
    // shows, so a run's record keeps it and a replay puts it back.
    double secondsSinceInterstitial() const { return clock_ - lastInterstitial_; }
    void setSecondsSinceInterstitial(double seconds) { lastInterstitial_ = clock_ - seconds; }
    bool bannerShown() const { return banner_; }
    static std::vector<int64_t> best(std::string_view board);
    // The engine is going: ads stop, later calls answer at once.
    void detachEngine();

private:
    struct Video {
        bool active = false;
        float left = 0;
        int finishId = -1;
    };
    explicit DesktopPlugin(DesktopPluginSettings settings) : settings_(std::move(settings)) {}
    JavaResult dispatch(std::string_view method, std::span<const JavaArg> args, const JavaReturn& ret);
    void answer(int id, const std::string& json);
    void duckForAds(bool on);
    void report(const std::string& board, std::string_view score);

    DesktopPluginSettings settings_;
    std::shared_ptr<AdPresenter> presenter_;
    JavaObjectPtr class_, instance_;
    std::mutex handlerMutex_;
    // Weak: the game owns its proxy; once it lets go, answers have nowhere to go.
    std::weak_ptr<struct DesktopProxy> proxy_;
    Video video_;
    float interstitialLeft_ = 0;
    double clock_ = 0;                // unscaled seconds ticked
    double lastInterstitial_ = -1e9;  // when the last one was shown
    std::vector<int> interstitialFinish_;
    bool banner_ = false;
    Engine* engine_ = nullptr;
};

}  // namespace platform
