/*
 * Holds the application id in one process-wide string and checks its form both when it is set and
 * when the environment supplies it.
 */
#include "client/Defines.h"

#include <cstdlib>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace GameClient {

namespace {
// A function-local static is built on first use, so static initialisers elsewhere may call this.
std::string& appId() {
    static std::string id;
    return id;
}
}  // namespace

bool Defines::IsValidAppID(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id) {
        // Lower-case digits are refused, not converted: "ab" followed by 30 zeros fails at its
        // first character.
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

std::string Defines::VELMO_GAME_CENTER_APPID() {
    // Read on each call. An empty value counts as unset; a malformed one logs once per process and
    // falls through to the stored id.
    if (const char* env = std::getenv("RUNAWAY_APP_ID"); env && *env) {
        if (IsValidAppID(env)) return env;
        static std::once_flag warned;
        std::call_once(warned, [] {
            platform::Log::error("[Client] RUNAWAY_APP_ID is not 32 upper-case hexadecimal characters; ignored");
        });
    }
    return appId();
}

bool Defines::SetAppID(std::string_view id) {
    if (!IsValidAppID(id)) {
        platform::Log::error("[Client] application id \"" + std::string(platform::utf8Prefix(id, 64)) +
                             "\" is not 32 upper-case hexadecimal characters; ignored");
        return false;
    }
    appId() = std::string(id);
    return true;
}

void Defines::ResetProcessState() { appId().clear(); }

}  // namespace GameClient
