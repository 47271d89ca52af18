#pragma once
// The registry behind the plug-in's answers: one-shot callbacks by id, and event handlers by
// event name. Main thread only: the bridge's proxy queues every answer to the main loop first.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "plugin/Data/Json/JObject.h"

namespace GameClient {

// A function of one JSON object. Copies share one identity, so a handler registered for an
// event can be removed again with a copy of it.
class NativeCallback {
public:
    using Fn = std::function<void(const VelmoPlugin::JObjectPtr&)>;
    NativeCallback() = default;
    NativeCallback(std::nullptr_t) {}
    template <class F>
    requires std::is_invocable_v<F&, const VelmoPlugin::JObjectPtr&> NativeCallback(F f)
        : fn_(std::make_shared<Fn>(std::move(f))) {
        if (!*fn_) fn_.reset();
    }

    explicit operator bool() const { return fn_ != nullptr; }
    void operator()(const VelmoPlugin::JObjectPtr& json) const {
        if (fn_) (*fn_)(json);
    }
    bool operator==(const NativeCallback& other) const { return fn_ == other.fn_; }

private:
    std::shared_ptr<Fn> fn_;
};

class NativeDelegate {
public:
    std::map<std::string, std::vector<NativeCallback>, std::less<>> evtList;
    std::map<int, NativeCallback> cbList;
    int cbID = 0;

    // -1 for an empty callback (nothing registered); otherwise the next id, 1, 2, 3, ...
    int WrapCallback(NativeCallback cb);
    // Runs the callback registered under `id` once, with `content` parsed as a JSON object (an
    // empty object when it is not one). Unknown ids are logged and ignored.
    void OnCallback(int id, std::string_view content);
    void RegisterEvent(std::string_view evt, NativeCallback cb);
    // Removes the last registration of `cb`; the event's entry stays, possibly empty.
    void RemoveEvent(std::string_view evt, const NativeCallback& cb);
    // Every handler of `evt`, in registration order, with the same parsed object.
    void OnEvent(std::string_view evt, std::string_view content);

    // The plug-in's JSON text as an object; anything else (logged with `what`, through `limit`
    // when given) as an empty one.
    static VelmoPlugin::JObjectPtr ParseAnswer(std::string_view content, std::string_view what,
                                               platform::LogRateLimit* limit = nullptr);

private:
    // What a plug-in can repeat without end is said a few times a second at most.
    platform::LogRateLimit unhandledLog_, unknownCallbackLog_, badAnswerLog_;
};

}  // namespace GameClient
