/*
 * Writes analytics events as lines of JSON to a local file, which is moved aside when it would
 * outgrow a size cap. An event is formatted by line(), which adds the app id and channel stored by
 * start(), and then written by append(). Settings and file access share one state behind one
 * mutex, so calls may come from several threads.
 */
#include "platform/analytics/AnalyticsSdk.h"

#include <chrono>
#include <fstream>
#include <mutex>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace platform {

namespace {

struct State {
    std::mutex mutex;
    std::string appId, channel;
    std::filesystem::path dir;
    std::size_t cap = AnalyticsSdk::DefaultCapBytes;
    bool warned = false;
};
// Created on first use, so it is ready even for calls made while other static objects are being
// set up.
State& state() {
    static State s;
    return s;
}

// Reads `dir` without locking, so the caller must hold the mutex.
std::filesystem::path dirOf(const State& s) {
    return s.dir.empty() ? std::filesystem::path(Paths::persistentDataPath()) / "analytics" : s.dir;
}

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void append(std::string text) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    text.push_back('\n');
    const std::filesystem::path dir = dirOf(s);
    const std::filesystem::path path = dir / "events.jsonl";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A single line larger than the cap is dropped rather than kept past it.
    if (text.size() > s.cap) return;
    // A missing file sets `ec`, which skips the move. With a cap of 1000, a file of 950 bytes and
    // a line of 60 make 1010, so the file becomes events.1.jsonl, replacing the previous one, and
    // the line starts a new file. At most one older file is kept.
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size + text.size() > s.cap) std::filesystem::rename(path, dir / "events.1.jsonl", ec);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    // Warns once, not for each lost event; setDirectory() allows a new warning.
    if (!out && !s.warned) {
        s.warned = true;
        Log::warning("[Analytics] cannot write " + path.string() + "; events are not kept");
    }
}

// The case numbers follow the order of the types in AnalyticsValue, so changing that order means
// changing them too.
void appendValue(std::string& out, const AnalyticsValue& v) {
    switch (v.index()) {
        case 0: out += std::get<bool>(v) ? "true" : "false"; break;
        case 1: out += std::to_string(std::get<int32_t>(v)); break;
        case 2: out += std::to_string(std::get<int64_t>(v)); break;
        case 3: appendJsonNumber(out, std::get<double>(v)); break;
        default: appendJsonString(out, std::get<std::string>(v)); break;
    }
}

}  // namespace

std::string AnalyticsSdk::line(int64_t timeMs, std::string_view type, std::string_view id,
                               const AnalyticsParams* params) {
    State& s = state();
    std::string out = "{\"time\":" + std::to_string(timeMs) + ",\"type\":";
    appendJsonString(out, type);
    if (!id.empty()) {
        out += ",\"id\":";
        appendJsonString(out, id);
    }
    if (params) {
        out += ",\"params\":{";
        bool first = true;
        for (const auto& [name, value] : *params) {
            if (!first) out += ',';
            first = false;
            appendJsonString(out, name);
            out += ':';
            appendValue(out, value);
        }
        out += '}';
    }
    std::string appId, channel;
    {
        // Held only while copying. append() takes the same mutex afterwards, and it cannot be
        // locked twice by one thread.
        std::lock_guard lock(s.mutex);
        appId = s.appId;
        channel = s.channel;
    }
    out += ",\"appId\":";
    appendJsonString(out, appId);
    out += ",\"channel\":";
    appendJsonString(out, channel);
    out += '}';
    return out;
}

// Only stores the two values and writes nothing. Events sent before this call carry empty ones.
void AnalyticsSdk::start(std::string_view appId, std::string_view channel) {
    std::lock_guard lock(state().mutex);
    state().appId = std::string(appId);
    state().channel = std::string(channel);
}

void AnalyticsSdk::event(std::string_view id, const AnalyticsParams& params) {
    append(line(nowMs(), "event", id, &params));
}

void AnalyticsSdk::sessionEnd() { append(line(nowMs(), "session_end", {}, nullptr)); }

void AnalyticsSdk::setDirectory(std::filesystem::path dir) {
    std::lock_guard lock(state().mutex);
    state().dir = std::move(dir);
    state().warned = false;
}

std::filesystem::path AnalyticsSdk::file() {
    std::lock_guard lock(state().mutex);
    return dirOf(state()) / "events.jsonl";
}

void AnalyticsSdk::setCapBytes(std::size_t cap) {
    std::lock_guard lock(state().mutex);
    state().cap = cap;
}

}  // namespace platform
