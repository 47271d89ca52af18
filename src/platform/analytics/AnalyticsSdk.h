#pragma once
// The game-analytics SDK of the desktop: instead of a network service it writes what would be
// reported as JSON Lines to "<persistent data path>/analytics/events.jsonl", one object a line:
//   {"time":1700000000123,"type":"event","id":"...","params":{...},"appId":"...","channel":"..."}
//   {"time":...,"type":"session_end","appId":"...","channel":"..."}
// The file is capped: a write that would take it past the cap first moves it to
// "events.1.jsonl" (replacing the one before), so at most twice the cap stays on disk. A line is
// written whole or not at all: what a full disk cut short is cut off again, and a line left
// without its newline before (a crash while writing) is cut back to the last whole line when the
// file is next written. A file that cannot be written is logged once for as long as writing
// fails; the game goes on.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

using AnalyticsValue = std::variant<bool, int32_t, int64_t, double, std::string>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

class AnalyticsSdk {
public:
    static constexpr std::size_t DefaultCapBytes = std::size_t{1} << 20;

    // Who is reporting; both go into every line.
    static void start(std::string_view appId, std::string_view channel);
    static void event(std::string_view id, const AnalyticsParams& params);
    static void sessionEnd();

    // The folder is the data path's "analytics" unless set (empty goes back to it).
    static void setDirectory(std::filesystem::path dir);
    static std::filesystem::path file();
    static void setCapBytes(std::size_t cap);
    // One line as it is written (for tests and tools).
    static std::string line(int64_t timeMs, std::string_view type, std::string_view id, const AnalyticsParams* params);
};

}  // namespace platform
