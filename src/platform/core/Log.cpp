/*
 * Passes a log message to the console sink, if enabled, and then to the installed sinks in the
 * order they were added. One process-wide Sinks object holds the list and the switch, and the Log
 * functions reach it through sinks(). The list holds plain pointers and never deletes them, so a
 * sink must be removed before it dies, as CaptureLogSink does in its destructor. LogRateLimit
 * stands apart: it only counts and writes nothing itself.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace platform {
namespace {

struct Sinks {
    std::vector<LogSink*> list;
    ConsoleLogSink console;
    bool consoleEnabled = true;
};

// Built on first use, so logging works even from the constructors of static objects in other
// files.
Sinks& sinks() {
    static Sinks s;
    return s;
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
    }
    return "?";
}

void ConsoleLogSink::write(LogLevel level, std::string_view text) {
    if (level < threshold) return;
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(text.size()), text.data());
}

CaptureLogSink::CaptureLogSink() { Log::addSink(this); }
CaptureLogSink::~CaptureLogSink() { Log::removeSink(this); }

void CaptureLogSink::write(LogLevel level, std::string_view text) { entries.push_back({level, std::string(text)}); }

bool CaptureLogSink::contains(std::string_view fragment) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return e.text.find(fragment) != std::string::npos; });
}

bool CaptureLogSink::containsExactly(LogLevel level, std::string_view text) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return e.level == level && e.text == text; });
}

size_t CaptureLogSink::count(LogLevel level) const {
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.level == level; }));
}

void Log::write(LogLevel level, std::string_view text) {
    Sinks& s = sinks();
    if (s.consoleEnabled) s.console.write(level, text);
    for (LogSink* sink : s.list) sink->write(level, text);
}

void Log::addSink(LogSink* sink) { sinks().list.push_back(sink); }

void Log::removeSink(LogSink* sink) {
    auto& list = sinks().list;
    // Takes out every copy of the pointer, so a sink added twice is gone after one call.
    list.erase(std::remove(list.begin(), list.end(), sink), list.end());
}

ConsoleLogSink& Log::console() { return sinks().console; }
void Log::setConsoleEnabled(bool enabled) { sinks().consoleEnabled = enabled; }

bool LogRateLimit::allow(uint64_t& held) {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // The window starts at a call and does not slide. With lines_ = 10 and 25 calls inside one
    // window, ten return true and fifteen false; the first call of the next window gets held = 15.
    if (!started_ || now - windowMs_ >= 1000) {
        started_ = true;
        windowMs_ = now;
        inWindow_ = 0;
    }
    if (inWindow_ >= lines_) {
        ++held_;
        return false;
    }
    ++inWindow_;
    held = held_;
    held_ = 0;
    return true;
}

}  // namespace platform
