/*
 * Builds the tagged text once per message and passes it to the engine log, one level per method.
 */
#include "plugin/Update/UpdaterLog.h"

#include <string>

#include "platform/core/Log.h"

namespace VelmoPlugin::Update {
namespace {

// The view is copied into a new string, so it need not be null-terminated or outlive the call.
std::string prefixed(std::string_view message) {
    std::string text = "[UPDATER_LOG] ";
    text.append(message);
    return text;
}

}  // namespace

void UpdaterLog::Log(std::string_view message) { platform::Log::info(prefixed(message)); }
void UpdaterLog::LogWaring(std::string_view message) { platform::Log::warning(prefixed(message)); }
void UpdaterLog::LogError(std::string_view message) { platform::Log::error(prefixed(message)); }
void UpdaterLog::LogException(std::string_view message) { platform::Log::exception(prefixed(message)); }

}  // namespace VelmoPlugin::Update
