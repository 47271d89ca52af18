#pragma once
// The engine log: one line per message, exact text, routed to every installed sink.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error, Exception };

const char* logLevelName(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view text) = 0;
};

// Writes to stderr as "[level] text". Installed by default; quiet below its threshold.
class ConsoleLogSink : public LogSink {
public:
    void write(LogLevel level, std::string_view text) override;
    LogLevel threshold = LogLevel::Info;
};

// Keeps every message, for tests.
class CaptureLogSink : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string text;
    };
    CaptureLogSink();            // installs itself
    ~CaptureLogSink() override;  // and removes itself
    CaptureLogSink(const CaptureLogSink&) = delete;
    CaptureLogSink& operator=(const CaptureLogSink&) = delete;

    void write(LogLevel level, std::string_view text) override;
    bool contains(std::string_view fragment) const;
    bool containsExactly(LogLevel level, std::string_view text) const;
    size_t count(LogLevel level) const;
    void clear() { entries.clear(); }

    std::vector<Entry> entries;
};

// Lets at most `lines` messages of a kind through a second (of real time), counting the ones
// held back; for messages that outside input can repeat without end. One thread's own.
class LogRateLimit {
public:
    explicit LogRateLimit(int lines = 10) : lines_(lines) {}
    // True when a line may be written now; `held` is then how many were held back before it.
    bool allow(uint64_t& held);

private:
    int lines_;
    int inWindow_ = 0;
    bool started_ = false;
    int64_t windowMs_ = 0;
    uint64_t held_ = 0;
};

class Log {
public:
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void exception(std::string_view text) { write(LogLevel::Exception, text); }
    static void write(LogLevel level, std::string_view text);

    static void addSink(LogSink* sink);
    static void removeSink(LogSink* sink);
    static ConsoleLogSink& console();
    // Turns the default console sink on or off (tests and tools keep stderr quiet this way).
    static void setConsoleEnabled(bool enabled);
};

}  // namespace platform
