/*
 * Reads a timed input script into a list of events and plays it into the frame's InputState. load
 * checks and reads the file and hands the text to parse, which refuses the whole script at the
 * first bad line and sorts the events by time. Each poll then ends the previous frame's key
 * presses, advances a running drag and delivers the events now due, with next_ marking the first
 * one not yet delivered. Swipes and clicks share the drag state, which holds back later pointer
 * events until the release.
 */
#include "platform/headless/ScriptedInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace platform {
namespace {

// The words are views into the line, not copies, and the click branch of parse relies on that.
// Counting '\r' as a blank lets files with CRLF line ends parse the same way.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// A bad token goes into the message short and printable, whatever the file held.
std::string quoted(std::string_view token) {
    constexpr size_t kShown = 24;
    std::string out = "'";
    for (size_t i = 0; i < token.size() && i < kShown; ++i) {
        auto c = static_cast<unsigned char>(token[i]);
        out.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?');
    }
    out += token.size() > kShown ? "...'" : "'";
    return out;
}

// The whole token must be a finite number: "1.5s" fails because characters are left over, and
// "inf" and "nan" fail the last test. from_chars ignores the C locale, so the decimal point is
// always '.'.
bool number(std::string_view s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

std::optional<ScriptedInput> ScriptedInput::parse(std::string_view text, std::string& error) {
    ScriptedInput input;
    int lineNo = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        // Tested before the comment is cut off, so an overlong comment is refused too.
        if (line.size() > kMaxLineLength) {
            error = std::to_string(lineNo) + ": line longer than " + std::to_string(kMaxLineLength) + " characters";
            return std::nullopt;
        }
        // '#' cuts the line wherever it stands, so a click path cannot contain one.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = words(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = std::to_string(lineNo) + ": " + what;
            return std::nullopt;
        };
        Event e;
        if (!number(w[0], e.time) || e.time < 0) return fail("bad time " + quoted(w[0]));
        if (w.size() < 2) return fail("missing event");
        std::string_view ev = w[1];
        size_t argc = w.size() - 2;
        std::vector<double> nums;
        // Demands exactly n arguments, all of them numbers, and leaves them in nums.
        auto numbers = [&](size_t n) {
            if (argc != n) return false;
            nums.resize(n);
            for (size_t i = 0; i < n; ++i)
                if (!number(w[2 + i], nums[i])) return false;
            return true;
        };
        if (ev == "key") {
            if (argc != 1) return fail("key needs one key name");
            auto k = keyFromName(w[2]);
            if (!k) return fail("unknown key " + quoted(w[2]));
            e.type = Type::Key;
            e.key = *k;
        } else if (ev == "press" || ev == "move" || ev == "release") {
            if (!numbers(2)) return fail(std::string(ev) + " needs X Y");
            e.type = ev == "press" ? Type::Press : ev == "move" ? Type::Move : Type::Release;
            e.a = {static_cast<float>(nums[0]), static_cast<float>(nums[1])};
        } else if (ev == "swipe") {
            // nums[4] exists only once numbers(5) has succeeded, so the order of the two tests
            // matters. Zero seconds is accepted and means a release at the next poll.
            if (!numbers(5) || nums[4] < 0) return fail("swipe needs X1 Y1 X2 Y2 SECONDS");
            e.type = Type::Drag;
            e.a = {static_cast<float>(nums[0]), static_cast<float>(nums[1])};
            e.b = {static_cast<float>(nums[2]), static_cast<float>(nums[3])};
            e.duration = nums[4];
        } else if (ev == "tilt") {
            if (!numbers(3)) return fail("tilt needs AX AY AZ");
            e.type = Type::Tilt;
            e.tilt = {static_cast<float>(nums[0]), static_cast<float>(nums[1]), static_cast<float>(nums[2])};
        } else if (ev == "click") {
            if (argc == 0) return fail("click needs a node path");
            e.type = Type::Click;
            // Takes everything from the start of the first argument to the end of the last, so
            // spaces inside the path stay as written: "2 click Main  Menu/OK" gives "Main
            // Menu/OK" with both spaces. This works because the words all point into the same
            // line.
            e.path = std::string(w[2].data(), static_cast<size_t>(w.back().data() + w.back().size() - w[2].data()));
        } else if (ev == "background" || ev == "foreground" || ev == "quit") {
            if (argc != 0) return fail(std::string(ev) + " takes no arguments");
            e.type = ev == "background" ? Type::Background : ev == "foreground" ? Type::Foreground : Type::Quit;
        } else {
            return fail("unknown event " + quoted(ev));
        }
        input.events_.push_back(e);
    }
    // One sort at the end keeps a long script linear to read; stable keeps equal times in order.
    std::stable_sort(input.events_.begin(), input.events_.end(),
                     [](const Event& x, const Event& y) { return x.time < y.time; });
    return input;
}

std::optional<ScriptedInput> ScriptedInput::load(const std::string& path, std::string& error) {
    // Non-blocking open, so that a named pipe without a writer is refused rather than waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Closes the descriptor on every return below.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "cannot read " + path + ": not a regular file";
        return std::nullopt;
    }
    // Refuses a large file before reading any of it; the loop tests again because the size may
    // change after fstat.
    if (static_cast<unsigned long long>(st.st_size) > kMaxScriptBytes) {
        error = "cannot read " + path + ": larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
        return std::nullopt;
    }
    // Read at most one byte past the limit, in case the file grows meanwhile.
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before it got any data, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > kMaxScriptBytes) {
            error = "cannot read " + path + ": larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
            return std::nullopt;
        }
    }
    auto parsed = parse(text, error);
    // parse starts its message with the line number, so the two join as "demo.txt:3: bad time
    // 'x'".
    if (!parsed) error = path + ":" + error;
    return parsed;
}

// Inserts after events of equal time, matching the stable sort in parse. next_ does not move with
// the insertion, so the new time must not lie before that of the last event delivered.
void ScriptedInput::add(const Event& e) {
    auto pos =
        std::upper_bound(events_.begin(), events_.end(), e.time, [](double t, const Event& x) { return t < x.time; });
    events_.insert(pos, e);
}

void ScriptedInput::poll(Engine& engine, InputState& state) {
    double now = engine.time().time;
    // A scripted key is held from one poll to the next. Releasing before new events are delivered
    // lets the same key be pressed again in this frame.
    for (Key k : heldKeys_) state.releaseKey(k);
    heldKeys_.clear();

    // Set once the pointer went down or up in this frame: further pointer events wait a frame.
    bool pointerChanged = false;
    if (dragging_) {
        double end = drag_.time + drag_.duration;
        // The small tolerance absorbs rounding in the clock: an event at 0.3 is due when the clock
        // reads 0.2999999999. The release lands exactly on the end point, however far the last
        // move got.
        if (now + 1e-9 >= end) {
            state.releasePointer(drag_.b);
            dragging_ = false;
            pointerChanged = true;
        } else {
            // Progress counts from the scripted time, not from the frame that pressed: a swipe at
            // 1.0 lasting 0.5 seconds is halfway at 1.25. The test on the duration prevents a
            // division by zero.
            float t = drag_.duration > 0 ? static_cast<float>((now - drag_.time) / drag_.duration) : 1.0f;
            state.movePointer(Lerp(drag_.a, drag_.b, t));
        }
    }
    while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
        const Event& e = events_[next_];
        bool pointerEvent =
            e.type == Type::Release || e.type == Type::Drag || e.type == Type::Press || e.type == Type::Click;
        // Stops rather than skips, so this event and those behind it, keys included, keep their
        // order and are tried again at the next poll. With a press and a release both at 2.0, the
        // release comes one poll later. Moves are not held back.
        if (pointerEvent && (pointerChanged || dragging_)) break;
        ++next_;
        switch (e.type) {
            case Type::Key:
                state.pressKey(e.key);
                heldKeys_.push_back(e.key);
                break;
            case Type::Press:
                state.pressPointer(e.a);
                pointerChanged = true;
                break;
            case Type::Move: state.movePointer(e.a); break;
            case Type::Release:
                state.releasePointer(e.a);
                pointerChanged = true;
                break;
            case Type::Drag:
                state.pressPointer(e.a);
                pointerChanged = true;
                dragging_ = true;
                // A copy, because add may reallocate events_ while the drag is running.
                drag_ = e;
                break;
            case Type::Click: {
                // A drag that goes nowhere: pressed now, released in the next frame.
                auto at = clickResolver_ ? clickResolver_(e.path) : std::nullopt;
                if (!at) {
                    Log::warning("ScriptedInput: click: no visible widget at '" + e.path + "'");
                    // Leaves only the switch: the click is used up, and a pointer event due next
                    // can still run in this frame.
                    break;
                }
                state.pressPointer(*at);
                pointerChanged = true;
                dragging_ = true;
                drag_ = e;
                drag_.a = drag_.b = *at;
                // With no duration the end time has already passed, so the next poll releases at
                // the same point.
                drag_.duration = 0;
                break;
            }
            case Type::Tilt: state.acceleration = e.tilt; break;
            case Type::Background: engine.sendApplicationPause(true); break;
            case Type::Foreground: engine.sendApplicationPause(false); break;
            // Does not end the loop, so events already due after it are still delivered.
            case Type::Quit: engine.sendApplicationQuit(); break;
        }
    }
}

}  // namespace platform
