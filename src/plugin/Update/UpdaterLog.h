#pragma once
// The loader's log lines: the engine log at the matching level, each prefixed "[UPDATER_LOG] ".
#include <string_view>

namespace VelmoPlugin::Update {

class UpdaterLog {
public:
    static void Log(std::string_view message);
    static void LogWaring(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(std::string_view message);
};

}  // namespace VelmoPlugin::Update
