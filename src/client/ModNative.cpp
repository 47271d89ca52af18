/*
 * Forwards the game's requests to the Java plug-in and brings its answers back to the main loop.
 * Each operation goes through callPlugin, which finds the bridge and the cached plug-in instance.
 * Callbacks are first stored in the NativeDelegate registry, and only their integer ids cross to
 * Java. Answers enter through AndroidDelegate::invoke, which queues work that looks the id or
 * event up in that registry. InitNative must therefore run before callbacks or event handlers are
 * given.
 */
#include "client/ModNative.h"

#include <algorithm>

#include "client/Client.h"
#include "client/Defines.h"
#include "client/ModConfig.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"

namespace GameClient {

using platform::JavaArgs;
using platform::JavaBridge;
using platform::JavaObjectPtr;
using platform::JavaResult;
using platform::JavaReturn;
using VelmoPlugin::JObject;
using VelmoPlugin::JObjectPtr;

namespace {

// Shared by all ModNative instances and guarded by its mutex, which is not recursive: no method
// may hold it while calling another that takes it. The bridge is held weakly, so the cache does
// not keep a replaced one alive.
struct ProcessState {
    std::mutex mutex;
    JavaObjectPtr ins;
    std::weak_ptr<JavaBridge> insBridge;  // the bridge `ins` came from
    std::string deviceID;
    bool warnedNoBridge = false;
};
ProcessState& state() {
    static ProcessState s;
    return s;
}

// Null is sent as "{}", so the plug-in receives JSON text either way.
std::string compact(const JObjectPtr& json) { return json ? json->ToString() : std::string("{}"); }

}  // namespace

// The Java proxy was given shared ownership of the delegate, which may therefore outlive this
// module; detaching stops it from reaching the raw owner pointer.
ModNative::~ModNative() {
    if (androidDelegate_) androidDelegate_->detach();
}

void ModNative::ResetProcessState() {
    std::lock_guard lock(state().mutex);
    state().ins.reset();
    state().insBridge.reset();
    state().deviceID.clear();
    state().warnedNoBridge = false;
}

// The cached instance counts only while the bridge it came from is still the installed one; after
// a change it is fetched again. The mutex is free during the Java calls. A failure is not cached,
// so the next call tries again.
JavaObjectPtr ModNative::GetJavaIns() {
    const std::shared_ptr<JavaBridge> bridge = JavaBridge::currentShared();
    if (!bridge) return nullptr;
    {
        std::lock_guard lock(state().mutex);
        if (state().ins && state().insBridge.lock() == bridge) return state().ins;
    }
    JavaObjectPtr cls = bridge->findClass(PluginClass);
    if (!cls) return nullptr;
    JavaResult r = bridge->callStatic(cls, "ins", {}, JavaReturn::Object(std::string(PluginClass)));
    JavaObjectPtr ins = r.object();
    if (!ins) {
        // Logged only when the call itself succeeded but gave null; a failed call has already been
        // logged by the bridge.
        if (r.ok) platform::Log::error("[NativeModule] com.velmo.NativePluginBase.ins() gave null");
        return nullptr;
    }
    std::lock_guard lock(state().mutex);
    state().ins = ins;
    state().insBridge = bridge;
    return ins;
}

// A missing bridge is logged once per process, until ResetProcessState, rather than at each call.
// The failure result then yields the caller's default, such as empty text from callText.
JavaResult ModNative::callPlugin(std::string_view method, JavaArgs args, const JavaReturn& ret) {
    const std::shared_ptr<JavaBridge> bridge = JavaBridge::currentShared();
    if (!bridge) {
        std::lock_guard lock(state().mutex);
        if (!state().warnedNoBridge) {
            state().warnedNoBridge = true;
            platform::Log::error("[NativeModule] no Java bridge is installed; plug-in calls give their defaults");
        }
        return JavaResult::failure("no Java bridge");
    }
    JavaObjectPtr ins = GetJavaIns();
    if (!ins) return JavaResult::failure("no plug-in instance");
    return bridge->call(ins, method, args, ret);
}

std::string ModNative::callText(std::string_view method) { return callPlugin(method, {}, JavaReturn::String()).text(); }

// Gives the id to send to Java, or -1 when there is no callback or no registry. OnCallback drops
// answers to -1 silently, so the plug-in may answer it like any other id.
int ModNative::wrap(NativeCallback cb) {
    if (!nativeDelegate_) {
        // Answers need the registry InitNative creates; without it they could never be matched.
        if (cb) platform::Log::error("[NativeModule] a callback was given before InitNative; it will not run");
        return -1;
    }
    return nativeDelegate_->WrapCallback(std::move(cb));
}

// The order matters: the registry must exist before an id can be given out, and the proxy must be
// set before "init" is sent, or its answer would have no way back. A second call starts an empty
// registry, so earlier callbacks and event handlers are gone.
void ModNative::InitNative() {
    nativeDelegate_ = std::make_unique<NativeDelegate>();
    // Answers meant for the former registry must not arrive in the new one, where the same id
    // could belong to another callback.
    if (androidDelegate_) androidDelegate_->detach();
    // A module attached to no node falls back to the current engine, whose main loop will run the
    // answers.
    platform::Engine* engine = node() ? node()->engine() : platform::Engine::current();
    androidDelegate_ = std::make_shared<AndroidDelegate>(this, engine);
    proxy_.reset();
    if (auto bridge = JavaBridge::currentShared()) proxy_ = bridge->newProxy(DelegateInterface, androidDelegate_);
    if (proxy_) {
        callPlugin("setCallback", {platform::JavaObjectArg{proxy_, std::string(DelegateInterface)}});
    } else {
        platform::Log::error("[NativeModule] no callback proxy: the plug-in's answers cannot arrive");
    }
    // Runs later, when the plug-in answers. It captures nothing and looks the configuration module
    // up at that moment, so a module that has gone by then is skipped.
    const int id = nativeDelegate_->WrapCallback([](const JObjectPtr& answer) {
        JObjectPtr config = answer->GetItem("Config")->OptObject(nullptr);
        if (!config) {
            platform::Log::warning("[NativeModule] init's answer has no \"Config\" object; using an empty one");
            config = VelmoPlugin::MakeToken<JObject>();
        }
        if (ModConfig* mod = Client::Config()) mod->SetNativeConfig(config);
    });
    callPlugin("init", {id});
}

std::string ModNative::GetTDAppID() { return callText("getTDAppID"); }
std::string ModNative::GetChannelName() { return callText("getChannelName"); }
std::string ModNative::GetPkgType() { return callText("getPkgType"); }

// Does not give null: ParseAnswer turns empty or malformed text into an empty object.
JObjectPtr ModNative::GetDeviceInfo() {
    return NativeDelegate::ParseAnswer(callText("getDeviceInfo"), "getDeviceInfo's answer");
}

// Looks in memory, then in the stored settings, and only then asks the plug-in. Whatever is chosen
// is saved, so later starts read it from the store.
std::string ModNative::GetDeviceID() {
    {
        // Released before callText, which reaches GetJavaIns and locks the same mutex; holding it
        // on would deadlock.
        std::lock_guard lock(state().mutex);
        if (!state().deviceID.empty()) return state().deviceID;
    }
    std::string id = platform::Store::getString(Defines::DEVICE_ID);
    if (id.empty()) {
        id = callText("getDeviceID");
        std::erase(id, ' ');
        // Spaces go first, so an answer of blanks alone counts as empty. Empty text and the
        // all-zero identifier both fall back to the device's own identifier.
        if (id.empty() || id == NullDeviceID) id = platform::Device::uniqueIdentifier();
        platform::Store::setString(Defines::DEVICE_ID, id);
        platform::Store::save();
    }
    std::lock_guard lock(state().mutex);
    state().deviceID = id;
    return id;
}

void ModNative::InitAds() { callPlugin("initAds", {}); }
void ModNative::ShowBannerAds(std::string_view placement) { callPlugin("showBannerAds", {placement}); }
void ModNative::HideBannerAds() { callPlugin("hideBannerAds", {}); }

// Both callbacks are registered before the call, so their ids are known however soon the plug-in
// answers. With the counter at 4, two callbacks get 5 and 6; an empty start would send -1 and
// finish would get 5.
void ModNative::ShowInterAds(std::string_view placement, NativeCallback start, NativeCallback finish) {
    const int s = wrap(std::move(start));
    const int f = wrap(std::move(finish));
    callPlugin("showInterAds", {placement, s, f});
}

// False also when the call fails, so without a bridge no video counts as ready.
bool ModNative::IsVideoAdsReady(std::string_view placement) {
    return callPlugin("isVideoAdsReady", {placement}, JavaReturn::Boolean()).boolean(false);
}

void ModNative::ShowVideoAds(std::string_view placement, NativeCallback start, NativeCallback finish) {
    const int s = wrap(std::move(start));
    const int f = wrap(std::move(finish));
    callPlugin("showVideoAds", {placement, s, f});
}

void ModNative::ShowNativeAds(std::string_view placement, std::string_view info) {
    callPlugin("showNativeAds", {placement, info});
}
void ModNative::HideNativeAds() { callPlugin("hideNativeAds", {}); }
void ModNative::ShowFloatAds(std::string_view placement, std::string_view info) {
    callPlugin("showFloatAds", {placement, info});
}
void ModNative::HideFloatAds() { callPlugin("hideFloatAds", {}); }

void ModNative::InitLeaderboard() { callPlugin("initLeaderboard", {}); }
void ModNative::ShowLeaderboard(std::string_view id) { callPlugin("showLeaderboard", {id}); }
void ModNative::ReportLeaderboard(std::string_view id, std::string_view score) {
    callPlugin("reportLeaderboard", {id, score});
}

void ModNative::Login(const JObjectPtr& ext, NativeCallback cb) {
    const int id = wrap(std::move(cb));
    callPlugin("login", {compact(ext), id});
}
void ModNative::Logout() { callPlugin("logout", {}); }
void ModNative::Order(const JObjectPtr& info, NativeCallback cb) {
    const int id = wrap(std::move(cb));
    callPlugin("order", {compact(info), id});
}
void ModNative::Restore(const JObjectPtr& info, NativeCallback cb) {
    const int id = wrap(std::move(cb));
    callPlugin("restore", {compact(info), id});
}
void ModNative::OpenUserCenter() { callPlugin("openUserCenter", {}); }
void ModNative::Quit() { callPlugin("quit", {}); }
void ModNative::OpenWebView(std::string_view url) { callPlugin("openWebView", {url}); }
void ModNative::Review() { callPlugin("review", {}); }
void ModNative::Share(std::string_view text, std::string_view imagePath, std::string_view url) {
    callPlugin("share", {text, imagePath, url});
}
void ModNative::Vibrator(int32_t duration, int32_t amplitude) { callPlugin("vibrator", {duration, amplitude}); }
void ModNative::LocalNotification(std::string_view title, std::string_view message, int64_t time, bool isRepeatDay) {
    callPlugin("localNotification", {title, message, time, isRepeatDay});
}
void ModNative::CleanNotification() { callPlugin("cleanNotification", {}); }

// Before InitNative the handler is dropped without a log line, so register after it.
void ModNative::RegisterEvent(std::string_view evt, NativeCallback cb) {
    if (nativeDelegate_) nativeDelegate_->RegisterEvent(evt, std::move(cb));
}
// Removes one registration, the newest equal to cb; a handler registered twice needs two calls.
void ModNative::RemoveEvent(std::string_view evt, const NativeCallback& cb) {
    if (nativeDelegate_) nativeDelegate_->RemoveEvent(evt, cb);
}
void ModNative::OnEvent(std::string_view evt, std::string_view content) {
    if (nativeDelegate_) nativeDelegate_->OnEvent(evt, content);
}

// Waits for an invoke in progress, after which no new work is posted. Work already queued is
// stopped by the alive flag, a plain bool read on the main loop, so detach belongs on that thread
// too.
void ModNative::AndroidDelegate::detach() {
    std::lock_guard lock(mutex_);
    engine_ = nullptr;
    *alive_ = false;
}

void ModNative::AndroidDelegate::invoke(std::string_view method, const JavaArgs& args) {
    // Declared before the lock, so it is destroyed after the mutex is released.
    std::function<void()> work;
    // Held until the work is posted, so detach cannot clear the engine between the check and the
    // post.
    std::lock_guard lock(mutex_);
    if (!engine_) return;
    // Copied into the work instead of this, as the delegate may be gone when it runs; owner is
    // used only after the flag is seen true.
    ModNative* owner = owner_;
    std::shared_ptr<bool> alive = alive_;
    if (method == "onCallback") {
        // An answer without an id becomes -1, which OnCallback ignores.
        const int id = args.size() > 0 ? args[0].integer(-1) : -1;
        std::string content = args.size() > 1 ? args[1].text() : std::string();
        work = [owner, alive, id, content = std::move(content)] {
            if (*alive && owner->nativeDelegate_) owner->nativeDelegate_->OnCallback(id, content);
        };
    } else if (method == "onEvent") {
        std::string evt = args.size() > 0 ? args[0].text() : std::string();
        std::string content = args.size() > 1 ? args[1].text() : std::string();
        work = [owner, alive, evt = std::move(evt), content = std::move(content)] {
            if (*alive) owner->OnEvent(evt, content);
        };
    } else {
        // Copied because the view may not outlive this call, and cut so that a long name cannot
        // fill the log.
        std::string name(platform::utf8Prefix(method, 64));
        work = [name] {
            static platform::LogRateLimit unknownLog;  // runs on the main loop
            uint64_t held = 0;
            if (unknownLog.allow(held))
                platform::Log::warning("[NativeModule] the plug-in called unknown method " + name +
                                       (held > 0 ? " (and " + std::to_string(held) + " more unknown calls)" : ""));
        };
    }
    engine_->postFromOutside(std::move(work));
}

}  // namespace GameClient
