#include "client/NativeDelegate.h"

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace GameClient {

using VelmoPlugin::JObject;
using VelmoPlugin::JObjectPtr;

namespace {
// At most 80 bytes of the text, cut where a character ends; control characters and bytes that
// are not UTF-8 show as "?", so the log line stays valid text.
std::string preview(std::string_view text) {
    constexpr size_t kMax = 80;
    std::string out;
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    const auto* p = begin;
    while (p < end) {
        char32_t cp = 0;
        bool valid = false;
        const int length = platform::decodeUtf8(p, end, cp, valid);
        if (static_cast<size_t>(p - begin) + static_cast<size_t>(length) > kMax) break;
        if (!valid || cp < 0x20)
            out.append(static_cast<size_t>(valid ? 1 : length), '?');
        else
            out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
        p += length;
    }
    if (p < end) out += "...";
    return out;
}
}  // namespace

JObjectPtr NativeDelegate::ParseAnswer(std::string_view content, std::string_view what, platform::LogRateLimit* limit) {
    JObjectPtr parsed = JObject::OptParse(content, nullptr);
    if (parsed) return parsed;
    uint64_t held = 0;
    if (!limit || limit->allow(held)) {
        platform::Log::warning("[NativeModule] " + std::string(what) + " is not a JSON object: \"" + preview(content) +
                               "\"; using an empty object" +
                               (held > 0 ? " (and " + std::to_string(held) + " more such answers)" : ""));
    }
    return VelmoPlugin::MakeToken<JObject>();
}

int NativeDelegate::WrapCallback(NativeCallback cb) {
    if (!cb) return -1;
    // Ids are not reused after an answer, so a repeated answer finds nothing instead of hitting a
    // newer callback.
    ++cbID;
    cbList[cbID] = std::move(cb);
    return cbID;
}

void NativeDelegate::OnCallback(int id, std::string_view content) {
    if (id == -1) return;  // the id of "no callback": the plug-in answers it and nothing waits
    auto it = cbList.find(id);
    if (it == cbList.end()) {
        uint64_t held = 0;
        if (unknownCallbackLog_.allow(held)) {
            platform::Log::warning("[NativeModule] callback " + std::to_string(id) +
                                   " is unknown or already answered; ignored" +
                                   (held > 0 ? " (and " + std::to_string(held) + " more such answers)" : ""));
        }
        return;
    }
    NativeCallback cb = std::move(it->second);
    cbList.erase(it);  // before the call: a callback runs at most once, even if it re-enters
    cb(ParseAnswer(content, "callback " + std::to_string(id) + "'s answer", &badAnswerLog_));
}

void NativeDelegate::RegisterEvent(std::string_view evt, NativeCallback cb) {
    auto it = evtList.find(evt);
    if (it == evtList.end()) it = evtList.emplace(std::string(evt), std::vector<NativeCallback>{}).first;
    it->second.push_back(std::move(cb));
}

void NativeDelegate::RemoveEvent(std::string_view evt, const NativeCallback& cb) {
    auto it = evtList.find(evt);
    if (it == evtList.end()) return;
    auto& chain = it->second;
    for (auto r = chain.rbegin(); r != chain.rend(); ++r) {
        if (*r == cb) {
            // A reverse iterator's base() is one past its element, hence std::next: with handlers
            // A, B, A, removing A erases index 2 and leaves A, B.
            chain.erase(std::next(r).base());
            return;
        }
    }
}

void NativeDelegate::OnEvent(std::string_view evt, std::string_view content) {
    auto it = evtList.find(evt);
    if (it == evtList.end() || it->second.empty()) {
        // A plug-in may raise events without end: a few lines a second say it.
        uint64_t held = 0;
        if (unhandledLog_.allow(held)) {
            platform::Log::info("[NativeModule] event \"" + preview(evt) + "\" has no handler; ignored" +
                                (held > 0 ? " (and " + std::to_string(held) + " more events without one)" : ""));
        }
        return;
    }
    const JObjectPtr json = ParseAnswer(content, "event \"" + preview(evt) + "\"'s content", &badAnswerLog_);
    // A snapshot: a handler may register or remove handlers of this event while it runs.
    const std::vector<NativeCallback> chain = it->second;
    for (const auto& cb : chain) cb(json);
}

}  // namespace GameClient
