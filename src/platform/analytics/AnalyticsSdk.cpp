/*
 * Builds each analytics record as a line of JSON and appends it to a local file that is opened and
 * closed for that line. event and sessionEnd stamp the time, line makes the text, and append
 * rotates the file and writes. The settings sit in one shared state behind a mutex. line lets go
 * of that mutex before append takes it, since it is not recursive. Lines made before start carry
 * an empty appId and channel.
 */
#include "platform/analytics/AnalyticsSdk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace platform {

namespace {

// mutex guards the other fields. append also holds it through its file work, so two threads cannot
// mix a rotation with a write. warned stays true from the first failed write until one succeeds or
// the folder is set.
struct State {
    std::mutex mutex;
    std::string appId, channel;
    std::filesystem::path dir;
    std::size_t cap = AnalyticsSdk::DefaultCapBytes;
    bool warned = false;
};
State& state() {
    static State s;
    return s;
}

// Call with the mutex held, as it reads dir.
std::filesystem::path dirOf(const State& s) {
    return s.dir.empty() ? std::filesystem::path(Paths::persistentDataPath()) / "analytics" : s.dir;
}

// Wall-clock time, so a clock set back gives a later line an earlier time.
int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Cuts a line that was left without its newline (a full disk, a process that died while
// writing) back to the last whole line. Returns the size the file has then, or -1.
off_t wholeLinesSize(int fd) {
    off_t size = ::lseek(fd, 0, SEEK_END);
    // An empty file is already whole, and a failed seek passes on its -1.
    if (size <= 0) return size;
    char last = 0;
    if (::pread(fd, &last, 1, size - 1) != 1) return -1;
    if (last == '\n') return size;
    char block[4096];
    off_t end = size;
    // Looks for the last newline from the end, 4096 bytes at a time. In a file of 10000 bytes the
    // first read starts at 5904; a newline at index 100 of that block leaves 5904 + 100 + 1 = 6005
    // bytes.
    while (end > 0) {
        const off_t start = end > static_cast<off_t>(sizeof block) ? end - static_cast<off_t>(sizeof block) : 0;
        const ssize_t n = ::pread(fd, block, static_cast<size_t>(end - start), start);
        if (n != end - start) return -1;
        for (ssize_t i = n - 1; i >= 0; --i)
            if (block[i] == '\n') return ::ftruncate(fd, start + i + 1) == 0 ? start + i + 1 : -1;
        end = start;
    }
    // No newline at all: the file holds nothing but one broken line.
    return ::ftruncate(fd, 0) == 0 ? 0 : -1;
}

// The whole line, or nothing of it: what a short write left is cut off again.
bool appendWholeLine(const std::filesystem::path& path, const std::string& text, int& error) {
    // O_RDWR because the repair reads the file before the write. O_APPEND puts each write at the
    // end as it is after a cut, wherever the file offset stands.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const off_t before = wholeLinesSize(fd);
    bool ok = before >= 0;
    if (!ok) error = errno;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so a full disk is reported for it.
            error = n < 0 ? errno : ENOSPC;
            ok = false;
            if (::ftruncate(fd, before) != 0) {}  // cut back; the next open also would
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    return ok;
}

void append(std::string text) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Added before the size checks, so the newline counts toward the cap.
    text.push_back('\n');
    const std::filesystem::path dir = dirOf(s);
    const std::filesystem::path path = dir / "events.jsonl";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A single line larger than the cap is dropped rather than kept past it.
    if (text.size() > s.cap) return;
    const auto size = std::filesystem::file_size(path, ec);
    // With a cap of 100 and 80 bytes in the file, a line of 20 still fits and one of 21 moves the
    // file away first. For a file that does not exist yet, file_size sets ec and nothing is moved.
    if (!ec && size + text.size() > s.cap) std::filesystem::rename(path, dir / "events.1.jsonl", ec);
    int error = 0;
    if (appendWholeLine(path, text, error)) {
        s.warned = false;
    } else if (!s.warned) {
        // Said once for as long as writing fails.
        s.warned = true;
        Log::warning("[Analytics] cannot write " + path.string() + " (" + std::strerror(error) +
                     "); events are not kept");
    }
}

// The case numbers follow the order of types in AnalyticsValue. If that order changes, these must
// change too, or std::get throws.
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

// An empty id and null params leave their keys out, while an empty params list still writes
// "params":{}. Names are written in the order given, repeated ones included.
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
    // Copied under the lock so that the JSON is built without holding it.
    std::string appId, channel;
    {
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

void AnalyticsSdk::start(std::string_view appId, std::string_view channel) {
    std::lock_guard lock(state().mutex);
    state().appId = std::string(appId);
    state().channel = std::string(channel);
}

void AnalyticsSdk::event(std::string_view id, const AnalyticsParams& params) {
    append(line(nowMs(), "event", id, &params));
}

void AnalyticsSdk::sessionEnd() { append(line(nowMs(), "session_end", {}, nullptr)); }

// Clearing warned lets a failure in the new folder be logged even if the old one had already
// failed.
void AnalyticsSdk::setDirectory(std::filesystem::path dir) {
    std::lock_guard lock(state().mutex);
    state().dir = std::move(dir);
    state().warned = false;
}

std::filesystem::path AnalyticsSdk::file() {
    std::lock_guard lock(state().mutex);
    return dirOf(state()) / "events.jsonl";
}

// Takes effect at the next append; nothing is moved or cut here.
void AnalyticsSdk::setCapBytes(std::size_t cap) {
    std::lock_guard lock(state().mutex);
    state().cap = cap;
}

}  // namespace platform
