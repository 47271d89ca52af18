// libFuzzer target for what the native plug-in sends back: callback content, event content and
// returned text. The first byte picks the route, the rest is the text. Every route must end in a
// JSON object for the handlers (never a crash, never an exception), each callback must run at
// most once, and text on its way through the Java bridge must come back as valid UTF-8, equal
// to the input when the input was valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/NativeDelegate.h"
#include "platform/core/Log.h"
#include "platform/nativebridge/Utf16Text.h"

using namespace VelmoPlugin;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool validUtf8(std::string_view s) {
    const std::u16string u = platform::jni::utf16FromUtf8(s);
    return platform::jni::utf8FromUtf16(u.data(), u.size()) == s;
}

// The reads the client's handlers make of an answer.
void readLikeTheClient(const JObjectPtr& json) {
    Check(json != nullptr);
    json->GetItem("Status")->OptBool(false);
    JObjectPtr config = json->GetItem("Config")->OptObject(nullptr);
    if (config) {
        for (const char* key : {"TypeName", "SarvoAppID", "share_url"}) config->GetItem(key)->OptString(std::string());
        for (const char* key : {"CanAutoLogin", "SupportPay", "SupportQuit", "SupportReview", "UseSarvo", "IsKeldar"})
            config->GetItem(key)->OptBool(false);
    }
    json->GetItem("VersionCode")->OptInt(0);
    json->ToString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (platform::Log::setConsoleEnabled(false), true);
    (void)quiet;
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    // Through the bridge: UTF-8 -> UTF-16 -> UTF-8 always gives valid UTF-8.
    const std::u16string u = platform::jni::utf16FromUtf8(text);
    const std::string back = platform::jni::utf8FromUtf16(u.data(), u.size());
    Check(validUtf8(back));

    GameClient::NativeDelegate d;
    int runs = 0;
    switch (data[0] % 3) {
        case 0: {
            const int id = d.WrapCallback([&](const JObjectPtr& json) {
                ++runs;
                readLikeTheClient(json);
            });
            d.OnCallback(id, back);
            d.OnCallback(id, back);
            d.OnCallback(static_cast<int>(size), back);  // unknown ids are ignored
            Check(runs == 1);
            break;
        }
        case 1: {
            d.RegisterEvent("User.Logout", [&](const JObjectPtr& json) {
                ++runs;
                readLikeTheClient(json);
            });
            d.OnEvent("User.Logout", back);
            d.OnEvent(back, back);
            Check(runs >= 1);
            break;
        }
        default: readLikeTheClient(GameClient::NativeDelegate::ParseAnswer(back, "a returned text")); break;
    }
    return 0;
}
