/*
 * Plays a set of Java plug-in methods in C++. A caller finds the class, gets the one instance
 * through the static "ins" and calls its methods by name; call() checks object, name, argument
 * types and return type against kMethods before dispatch() runs the matching branch. Replies that
 * carry a callback id go through answer() to the handler of the proxy registered with
 * "setCallback". Ads are state that dispatch() starts and tick(), driven by the engine through
 * Ticker, counts down and finishes. Leaderboards live in Store as text, which best() parses and
 * report() rewrites.
 */
#include "platform/nativebridge/DesktopPlugin.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/audio/AudioMixer.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"

namespace platform {

namespace {

// Class and instance carry no data: callStatic() and call() recognise them by comparing pointers.
struct DesktopClass : JavaObject {};
struct DesktopInstance : JavaObject {};
}  // namespace
// Stands outside the unnamed namespace because the header declares platform::DesktopProxy for its
// weak proxy_ member; inside, it would be a different type.
struct DesktopProxy : JavaObject {
    std::shared_ptr<JavaProxyHandler> handler;
};
namespace {

// Links the plug-in to the engine's frames. The plug-in is held weakly, so the engine does not
// keep it alive, and both callbacks do nothing once it has gone.
class Ticker : public EngineSystem {
public:
    explicit Ticker(Engine& engine) : engine_(engine) {}
    ~Ticker() override {
        // The plug-in holds a plain Engine pointer, which would dangle if it were not cleared
        // here.
        if (auto p = plugin.lock()) p->detachEngine();
    }
    void frameUpdate(float) override {
        // The delta passed in is ignored: tick() counts in unscaled seconds.
        if (auto p = plugin.lock()) p->tick(engine_.time().unscaledDeltaTime);
    }
    std::weak_ptr<DesktopPlugin> plugin;

private:
    Engine& engine_;
};

// The callers splice the result straight after a colon and add no quotes of their own.
std::string jsonText(std::string_view s) {
    std::string out;
    appendJsonString(out, s);
    return out;
}

// best() and report() must agree on this key, or scores written would not be found again. Board
// "7" is kept under "DesktopLeaderboard.7".
std::string boardKey(std::string_view board) { return "DesktopLeaderboard." + std::string(board); }

// What each method takes and gives: the signature a Java plug-in would have.
struct Signature {
    std::string_view name;
    std::string_view args;  // S string, I int, J long, Z boolean, O object
    JavaType result;
};
// The gate in front of dispatch(), which indexes its arguments without checking how many there
// are. "SII" admits exactly a string and two ints, so a[2] exists for "showInterAds". The search
// takes the first entry with a matching name, so a second entry of the same name would not be
// reached.
constexpr Signature kMethods[] = {
    {"setCallback", "O", JavaType::Void},
    {"init", "I", JavaType::Void},
    {"getTDAppID", "", JavaType::String},
    {"getChannelName", "", JavaType::String},
    {"getDeviceID", "", JavaType::String},
    {"getPkgType", "", JavaType::String},
    {"getDeviceInfo", "", JavaType::String},
    {"initAds", "", JavaType::Void},
    {"showBannerAds", "S", JavaType::Void},
    {"hideBannerAds", "", JavaType::Void},
    {"showInterAds", "SII", JavaType::Void},
    {"isVideoAdsReady", "S", JavaType::Boolean},
    {"showVideoAds", "SII", JavaType::Void},
    {"showNativeAds", "SS", JavaType::Void},
    {"hideNativeAds", "", JavaType::Void},
    {"showFloatAds", "SS", JavaType::Void},
    {"hideFloatAds", "", JavaType::Void},
    {"initLeaderboard", "", JavaType::Void},
    {"showLeaderboard", "S", JavaType::Void},
    {"reportLeaderboard", "SS", JavaType::Void},
    {"login", "SI", JavaType::Void},
    {"logout", "", JavaType::Void},
    {"order", "SI", JavaType::Void},
    {"restore", "SI", JavaType::Void},
    {"openUserCenter", "", JavaType::Void},
    {"quit", "", JavaType::Void},
    {"openWebView", "S", JavaType::Void},
    {"review", "", JavaType::Void},
    {"share", "SSS", JavaType::Void},
    {"vibrator", "II", JavaType::Void},
    {"localNotification", "SSJZ", JavaType::Void},
    {"cleanNotification", "", JavaType::Void},
};

// Gives the letters used in Signature::args. Void would fall into the default, but JavaArg::type()
// does not return it.
char code(JavaType t) {
    switch (t) {
        case JavaType::String: return 'S';
        case JavaType::Int: return 'I';
        case JavaType::Long: return 'J';
        case JavaType::Boolean: return 'Z';
        default: return 'O';
    }
}

}  // namespace

// --- log presenter ---

void LogAdPresenter::showVideo(float secondsLeft, float totalSeconds) {
    // Rounding up gives one value per countdown second: 3.0 and 2.1 both give 3, and 2.0 gives 2.
    // Calls within the same second then return early.
    const int second = static_cast<int>(std::ceil(secondsLeft));
    if (second == lastSecond_) return;
    // Negative means no video is running, so the start is logged once per video although this is
    // called on every tick. hideVideo() sets it back to -1 for the next one.
    if (lastSecond_ < 0) {
        char text[64];
        std::snprintf(text, sizeof text, "[DesktopPlugin] rewarded video starts (%.1f s)",
                      static_cast<double>(totalSeconds));
        Log::info(text);
    }
    lastSecond_ = second;
}
void LogAdPresenter::hideVideo(bool rewarded) {
    lastSecond_ = -1;
    Log::info(std::string("[DesktopPlugin] rewarded video ends") + (rewarded ? ", rewarded" : ", no reward"));
}
void LogAdPresenter::showInterstitial() { Log::info("[DesktopPlugin] interstitial shown"); }
void LogAdPresenter::hideInterstitial() { Log::info("[DesktopPlugin] interstitial closed"); }
void LogAdPresenter::setBanner(bool shown) {
    Log::info(shown ? "[DesktopPlugin] banner shown" : "[DesktopPlugin] banner hidden");
}
void LogAdPresenter::showLeaderboard(const std::string& board, const std::vector<int64_t>& best) {
    std::string list;
    // The separator goes before each score but the first: 900 and 450 give "900, 450". An empty
    // board leaves the list empty, which picks the other text below.
    for (size_t i = 0; i < best.size(); ++i) list += (i ? ", " : "") + std::to_string(best[i]);
    Log::info("[DesktopPlugin] leaderboard " + board + ": " + (list.empty() ? "no scores yet" : list));
}

// --- plug-in ---

std::shared_ptr<DesktopPlugin> DesktopPlugin::create(Engine* engine, DesktopPluginSettings settings) {
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<DesktopPlugin> p(new DesktopPlugin(std::move(settings)));
    p->class_ = std::make_shared<DesktopClass>();
    p->instance_ = std::make_shared<DesktopInstance>();
    // presenter_ is set here and stays non-null through setPresenter() and detachEngine();
    // dispatch() and tick() use it unchecked.
    p->presenter_ = std::make_shared<LogAdPresenter>();
    p->engine_ = engine;
    // Without an engine no Ticker drives tick(), which is why dispatch() then finishes ads itself.
    if (engine) engine->system<Ticker>().plugin = p;
    return p;
}

DesktopPlugin::~DesktopPlugin() = default;

void DesktopPlugin::detachEngine() {
    // From here dispatch() takes its branches without an engine: a new ad is answered at once,
    // "getDeviceInfo" reports a 0 by 0 screen and "quit" does nothing.
    engine_ = nullptr;
    // What showed ads went with the engine.
    presenter_ = std::make_shared<LogAdPresenter>();
    video_ = {};
    interstitialLeft_ = 0;
}

void DesktopPlugin::setPresenter(std::shared_ptr<AdPresenter> presenter) {
    // Null puts the log presenter back instead of leaving nothing to call.
    presenter_ = presenter ? std::move(presenter) : std::make_shared<LogAdPresenter>();
}

JavaObjectPtr DesktopPlugin::findClass(std::string_view className) {
    // The same object is returned for every match, which lets callStatic() compare pointers.
    if (className == PluginClass) return class_;
    Log::error("[DesktopPlugin] no class " + std::string(className));
    return nullptr;
}

JavaResult DesktopPlugin::callStatic(const JavaObjectPtr& cls, std::string_view method, std::span<const JavaArg> args,
                                     const JavaReturn& ret) {
    // "ins" is the one static method, and it hands out the same instance each time. The class name
    // in `ret` is not compared.
    if (cls == class_ && method == "ins" && args.empty() && ret.type == JavaType::Object)
        return JavaResult::of(instance_);
    std::string why = "[DesktopPlugin] no static method " + std::string(method);
    Log::error(why);
    return JavaResult::failure(why);
}

JavaObjectPtr DesktopPlugin::newProxy(std::string_view interfaceName, std::shared_ptr<JavaProxyHandler> handler) {
    if (interfaceName != DelegateInterface || !handler) {
        Log::error("[DesktopPlugin] cannot implement " + std::string(interfaceName));
        return nullptr;
    }
    auto proxy = std::make_shared<DesktopProxy>();
    // The returned proxy is what keeps the handler for answer(), which reaches it through a weak
    // pointer; once the proxy is released, answers are dropped.
    proxy->handler = std::move(handler);
    return proxy;
}

JavaResult DesktopPlugin::call(const JavaObjectPtr& object, std::string_view method, std::span<const JavaArg> args,
                               const JavaReturn& ret) {
    // A null object is turned away here too, since create() has filled instance_.
    if (object != instance_) {
        const std::string why = "[DesktopPlugin] " + std::string(method) + " called on an unknown object";
        Log::error(why);
        return JavaResult::failure(why);
    }
    const auto* sig =
        std::find_if(std::begin(kMethods), std::end(kMethods), [&](const Signature& s) { return s.name == method; });
    std::string given;
    // A call with "abc" and the int 5 gives "SI", which fits "login"; a long in place of the int
    // gives "SJ" and is refused, with no widening.
    for (const auto& a : args) given += code(a.type());
    if (sig == std::end(kMethods) || sig->args != given || sig->result != ret.type) {
        const std::string why = "[DesktopPlugin] no method " + std::string(method) + "(" + given + ")";
        Log::error(why);
        return JavaResult::failure(why);
    }
    return dispatch(method, args, ret);
}

void DesktopPlugin::answer(int id, const std::string& json) {
    // An id of -1 asks for no answer; it is also the default finish id of a Video.
    if (id == -1) return;
    std::shared_ptr<JavaProxyHandler> handler;
    {
        std::lock_guard lock(handlerMutex_);
        // Nothing registered, or a proxy already released, leaves `handler` null and the answer is
        // dropped.
        if (auto proxy = proxy_.lock()) handler = proxy->handler;
    }
    // Runs outside the lock because the handler may call "setCallback", which takes the same
    // non-recursive mutex. The copied pointer keeps the handler alive meanwhile. The call is
    // synchronous, so the handler finishes before dispatch() or tick() goes on.
    if (handler) handler->invoke("onCallback", {JavaArg(int32_t{id}), JavaArg(json)});
}

JavaResult DesktopPlugin::dispatch(std::string_view m, std::span<const JavaArg> a, const JavaReturn&) {
    if (m == "setCallback") {
        // The signature "O" has been checked by call(), so the variant holds an object argument.
        const auto& obj = std::get<JavaObjectArg>(a[0].value());
        // Null, or an object that is not a DesktopProxy, casts to null; storing that ends the
        // callbacks.
        auto proxy = std::dynamic_pointer_cast<DesktopProxy>(obj.object);
        std::lock_guard lock(handlerMutex_);
        proxy_ = proxy;
        return JavaResult::done();
    }
    if (m == "init") {
        // The configuration reaches the handler before the "init" call itself returns.
        answer(a[0].integer(),
               "{\"Config\":{\"TypeName\":" + jsonText(settings_.pkgType) +
                   ",\"CanAutoLogin\":false,\"SupportPay\":false,\"SupportQuit\":true,\"SupportReview\":false,"
                   "\"UseSarvo\":false,\"SarvoAppID\":\"\",\"IsKeldar\":false}}");
        return JavaResult::done();
    }
    if (m == "getTDAppID") return JavaResult::of(settings_.tdAppId);
    if (m == "getChannelName") return JavaResult::of(settings_.channel);
    if (m == "getDeviceID") return JavaResult::of(Device::uniqueIdentifier());
    if (m == "getPkgType") return JavaResult::of(settings_.pkgType);
    if (m == "getDeviceInfo") {
        int w = 0, h = 0;
        if (engine_) {
            w = engine_->input().screenWidth;
            h = engine_->input().screenHeight;
        }
        return JavaResult::of(std::string("{\"platform\":\"desktop\",\"os\":\"linux\",\"language\":") +
                              jsonText(systemLanguageName(Device::systemLanguage())) +
                              ",\"screenWidth\":" + std::to_string(w) + ",\"screenHeight\":" + std::to_string(h) + "}");
    }
    if (m == "showBannerAds" || m == "hideBannerAds") {
        const bool show = m == "showBannerAds";
        // The presenter hears of changes only: a second show in a row, or a hide before the first
        // show, is silent.
        if (show != banner_) presenter_->setBanner(show);
        banner_ = show;
        return JavaResult::done();
    }
    if (m == "showInterAds") {
        // Sent before the gap is checked, so a request refused below has had this answer as well.
        answer(a[1].integer(), "{\"Status\":true}");
        // With no ticks to count the ad down, its finish has to be answered now.
        if (!engine_) {
            answer(a[2].integer(), "{\"Status\":true}");
            return JavaResult::done();
        }
        // A request made while an interstitial is on screen joins it: the gap is not checked and
        // the presenter is not called again.
        if (interstitialLeft_ <= 0) {
            // The gap runs from the start of the last ad, not its end. With a gap of 30 and an ad
            // shown at 100, a request at 120 is refused and one at 130 shows. The very low initial
            // value lets the first request through.
            if (clock_ - lastInterstitial_ < settings_.interstitialGapSeconds) {
                Log::info("[DesktopPlugin] interstitial not shown: the last one was under " +
                          std::to_string(static_cast<int>(settings_.interstitialGapSeconds)) + " s ago");
                answer(a[2].integer(), "{\"Status\":false}");
                return JavaResult::done();
            }
            presenter_->showInterstitial();
            duckForAds(true);
            lastInterstitial_ = clock_;
        }
        // A joining request restarts the countdown, so with 1.5 s per ad and 0.5 s left both
        // requests finish 1.5 s from now.
        interstitialLeft_ = settings_.interstitialSeconds;
        interstitialFinish_.push_back(a[2].integer());
        return JavaResult::done();
    }
    if (m == "isVideoAdsReady") return JavaResult::of(!video_.active);
    if (m == "showVideoAds") {
        const int start = a[1].integer(), finish = a[2].integer();
        if (video_.active) {
            // One video at a time: the second request is not shown and earns nothing.
            answer(start, "{\"Status\":false}");
            answer(finish, "{\"Status\":false}");
            return JavaResult::done();
        }
        answer(start, "{\"Status\":true}");
        if (!engine_) {
            answer(finish, "{\"Status\":true}");
            return JavaResult::done();
        }
        // The finish id waits here until tick() reaches zero. The presenter is called straight
        // away, so the panel does not wait for the next tick.
        video_ = {true, settings_.videoSeconds, finish};
        presenter_->showVideo(video_.left, settings_.videoSeconds);
        duckForAds(true);
        return JavaResult::done();
    }
    if (m == "showNativeAds" || m == "showFloatAds") {
        Log::info("[DesktopPlugin] " + std::string(m) + " at " + a[1].text());
        return JavaResult::done();
    }
    if (m == "showLeaderboard") {
        presenter_->showLeaderboard(a[0].text(), best(a[0].text()));
        return JavaResult::done();
    }
    if (m == "reportLeaderboard") {
        report(a[0].text(), a[1].text());
        return JavaResult::done();
    }
    if (m == "login") {
        // The user id is the same device identifier that "getDeviceID" returns.
        answer(a[1].integer(), "{\"Status\":true,\"uid\":" + jsonText(Device::uniqueIdentifier()) + "}");
        return JavaResult::done();
    }
    if (m == "order" || m == "restore") {
        // The call itself succeeds; the refusal is in the answer.
        answer(a[1].integer(), "{\"Status\":false,\"Message\":\"no purchases on the desktop\"}");
        return JavaResult::done();
    }
    if (m == "quit") {
        if (engine_) engine_->requestQuit();
        return JavaResult::done();
    }
    // The rest (web view, review, share, vibrator, notifications, user centre) has nothing to
    // show on the desktop.
    Log::info("[DesktopPlugin] " + std::string(m) + " (nothing to do on the desktop)");
    // "initAds", "initLeaderboard", "logout" and the hide calls for native and float ads also end
    // here.
    return JavaResult::done();
}

// The game's music goes quiet under an ad, as a phone's does when the ad's activity covers it.
void DesktopPlugin::duckForAds(bool on) {
    if (!engine_) return;
    if (AudioMixer* mixer = engine_->findSystem<AudioMixer>()) mixer->setDucked(DuckReason::Ad, on);
}

void DesktopPlugin::tick(float dt) {
    // Advances with no ad on screen too, because the interstitial gap is measured on this clock.
    clock_ += dt;
    if (interstitialLeft_ > 0) {
        interstitialLeft_ -= dt;
        if (interstitialLeft_ <= 0) {
            presenter_->hideInterstitial();
            // The ids are taken out before answering: a handler may ask for another interstitial
            // from inside the answer, and its push_back would disturb a loop over the member. The
            // clear() gives the moved-from vector a known state.
            const std::vector<int> ids = std::move(interstitialFinish_);
            interstitialFinish_.clear();
            for (int id : ids) answer(id, "{\"Status\":true}");
        }
    }
    if (video_.active) {
        video_.left -= dt;
        if (video_.left > 0) {
            presenter_->showVideo(video_.left, settings_.videoSeconds);
        } else {
            // Cleared before the answer, so a handler that asks for another video from inside it
            // is not told that one is running.
            video_.active = false;
            presenter_->hideVideo(true);
            answer(video_.finishId, "{\"Status\":true}");
        }
    }
    // Worked out from the state after the answers, so an ad that a handler has just started keeps
    // the music down. Video and interstitial share one reason, so it is lifted only when neither
    // shows.
    duckForAds(video_.active || interstitialLeft_ > 0);
}

// Returns at most BoardSize distinct scores, highest first, whatever the order of the stored text:
// "450,900,x,450" gives 900 and 450. A board with no text gives an empty list.
std::vector<int64_t> DesktopPlugin::best(std::string_view board) {
    std::vector<int64_t> out;
    const std::string text = Store::getString(boardKey(board));
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        int64_t v = 0;
        auto [p, ec] = std::from_chars(text.data() + pos, text.data() + end, v);
        // A piece counts only when all of it is a number; "12a" and an empty piece are skipped
        // without spoiling the others.
        if (ec == std::errc() && p == text.data() + end) out.push_back(v);
        // Steps over the comma. After the last piece this lands beyond the text and ends the loop.
        pos = end + 1;
    }
    std::sort(out.begin(), out.end(), std::greater<>());
    // unique() drops equal neighbours only, so the sort has to come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (out.size() > BoardSize) out.resize(BoardSize);
    return out;
}

void DesktopPlugin::report(const std::string& board, std::string_view score) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(score.data(), score.data() + score.size(), v);
    // The whole text must be a number from 0 up to the int64_t maximum. "12.5", "+5", "-3" and a
    // value too large are all refused.
    if (score.empty() || ec != std::errc() || p != score.data() + score.size() || v < 0) {
        Log::warning("[DesktopPlugin] leaderboard " + board + ": score \"" + std::string(utf8Prefix(score, 32)) +
                     "\" is not a whole number; ignored");
        return;
    }
    std::vector<int64_t> list = best(board);
    // A score already on the board changes nothing, so nothing is written.
    if (std::find(list.begin(), list.end(), v) != list.end()) return;
    list.push_back(v);
    std::sort(list.begin(), list.end(), std::greater<>());
    // On a full board the lowest score drops off; that may be the new one, and then the same list
    // is written again.
    if (list.size() > BoardSize) list.resize(BoardSize);
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) text += (i ? "," : "") + std::to_string(list[i]);
    Store::setString(boardKey(board), text);
    Store::save();
}

}  // namespace platform
