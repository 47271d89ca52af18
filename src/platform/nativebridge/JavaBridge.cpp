/*
 * Keeps the process's one installed bridge and reads typed values out of arguments and results.
 * The readers return a default on a type mismatch instead of throwing. The installed bridge sits
 * behind one mutex, which is held just long enough to copy or swap the pointer.
 */
#include "platform/nativebridge/JavaBridge.h"

#include <mutex>

#include "platform/core/Utf8.h"

namespace platform {

namespace {
std::mutex& installMutex() {
    // Made on first use, so installing a bridge during static initialisation in another source
    // does not depend on initialisation order.
    static std::mutex m;
    return m;
}
std::shared_ptr<JavaBridge>& installed() {
    static std::shared_ptr<JavaBridge> bridge;
    return bridge;
}
}  // namespace

JavaType JavaArg::type() const {
    // Goes by position in JavaArg::Value: reordering its alternatives would change the types here
    // and in describe().
    switch (value_.index()) {
        case 0: return JavaType::String;
        case 1: return JavaType::Int;
        case 2: return JavaType::Long;
        case 3: return JavaType::Boolean;
        default: return JavaType::Object;
    }
}

std::string JavaArg::text(std::string_view def) const {
    if (const auto* s = std::get_if<std::string>(&value_)) return *s;
    return std::string(def);
}
int32_t JavaArg::integer(int32_t def) const {
    if (const auto* v = std::get_if<int32_t>(&value_)) return *v;
    return def;
}
int64_t JavaArg::longValue(int64_t def) const {
    if (const auto* v = std::get_if<int64_t>(&value_)) return *v;
    // An int is widened, so a handler that wants a long accepts both. JavaResult::longValue() does
    // not do this: an int result gives the default there.
    if (const auto* v = std::get_if<int32_t>(&value_)) return *v;
    return def;
}
bool JavaArg::boolean(bool def) const {
    if (const auto* v = std::get_if<bool>(&value_)) return *v;
    return def;
}

std::string JavaArg::describe() const {
    switch (value_.index()) {
        case 0: {
            const auto& s = std::get<std::string>(value_);
            // utf8Prefix shortens long text for the log, and the dots mark the cut.
            return s.size() > 40 ? "\"" + std::string(utf8Prefix(s, 40)) + "...\"" : "\"" + s + "\"";
        }
        case 1: return std::to_string(std::get<int32_t>(value_));
        case 2: return std::to_string(std::get<int64_t>(value_)) + "L";
        case 3: return std::get<bool>(value_) ? "true" : "false";
        default: return "<" + std::get<JavaObjectArg>(value_).className + ">";
    }
}

std::string JavaResult::text(std::string_view def) const {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    return std::string(def);
}
bool JavaResult::boolean(bool def) const {
    if (const auto* v = std::get_if<bool>(&value)) return *v;
    return def;
}
int32_t JavaResult::integer(int32_t def) const {
    if (const auto* v = std::get_if<int32_t>(&value)) return *v;
    return def;
}
int64_t JavaResult::longValue(int64_t def) const {
    if (const auto* v = std::get_if<int64_t>(&value)) return *v;
    return def;
}
JavaObjectPtr JavaResult::object() const {
    if (const auto* v = std::get_if<JavaObjectPtr>(&value)) return *v;
    return nullptr;
}

JavaBridge* JavaBridge::current() {
    std::lock_guard lock(installMutex());
    // The plain pointer does not keep the bridge alive once another is installed; currentShared()
    // does.
    return installed().get();
}
std::shared_ptr<JavaBridge> JavaBridge::currentShared() {
    std::lock_guard lock(installMutex());
    return installed();
}
void JavaBridge::install(std::shared_ptr<JavaBridge> bridge) {
    std::shared_ptr<JavaBridge> old;
    {
        std::lock_guard lock(installMutex());
        old = std::move(installed());
        installed() = std::move(bridge);
    }
    // `old` goes here, outside the lock: its destructor may call back into the bridge facade.
}

}  // namespace platform
