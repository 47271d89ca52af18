/*
 * Turns the frame-to-frame changes of an InputState into a byte log and plays such a log back into
 * a state. The recorder compares a state with the one the previous frame left and appends items
 * for the differences; decode checks a whole log up front, so poll has no errors to handle. Writer
 * and reader carry the same running values (current step, last pointer position, last move) and
 * must update them by the same rules, or later items decode wrongly. Call begin before frame, and
 * nextStep before the poll of the same frame, since poll moves on to the next one.
 */
#include "platform/headless/InputRecord.h"

#include <cmath>
#include <cstring>

#include "platform/core/ByteCode.h"
#include "platform/scene/Engine.h"

namespace platform {
namespace {

// From 64 up, the top two bits give the kind of key change and the low six the key: W is key 27,
// so 91 is its press, 155 its release and 219 its tap. The numbers are stored in logs, so
// renumbering a tag or reordering Key changes what an existing log means.
enum Tag : uint8_t {
    kStepSet = 1,  // whole microseconds, from this frame on
    kStepSetRaw = 2,
    kStepOnce = 3,  // this frame only
    kStepOnceRaw = 4,
    kStepBase = 5,
    kPointerDown = 8,
    kPointerUp = 9,
    kPointerMove = 10,
    kTilt = 11,
    kScreen = 12,  // a desktop's screen; kScreen + 1 a device's
    kPause = 14,
    kResume = 15,
    kQuit = 16,
    kKeyDown = 64,  // + key
    kKeyUp = 128,
    kKeyTap = 192,
};
constexpr size_t kKeys = static_cast<size_t>(Key::Count);
static_assert(kKeys <= 64, "a key's tag holds its number in six bits");

// The whole microseconds a step is exactly, or -1.
int64_t microseconds(double seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!(seconds >= 0) || seconds > 1e6) return -1;
    const auto us = static_cast<int64_t>(std::llround(seconds * 1e6));
    // The same division as in decode, so a step that passes comes back bit for bit. 0.02 gives
    // 20000; 1.0 / 60 rounds to 16667, which divides back to 0.016667, so the result is -1.
    return static_cast<double>(us) / 1e6 == seconds ? us : -1;
}

// Below 2^24 a float holds whole numbers exactly, so casting them to int64_t loses nothing. NaN
// and infinity fail the first test.
bool whole(float v) { return std::abs(v) < 16777216.0f && std::floor(v) == v; }

// With == a tilt stuck at NaN would differ from itself and be logged again every frame.
bool sameBits(const Vector3& a, const Vector3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;  // -0 and NaN as they are
}

}  // namespace

InputStart InputStart::of(const InputState& s) {
    InputStart st;
    st.keysHeld = s.keysHeld;
    st.pointerHeld = s.pointerHeld;
    st.pointerPosition = s.pointerPosition;
    st.acceleration = s.acceleration;
    st.screenWidth = s.screenWidth;
    st.screenHeight = s.screenHeight;
    st.onDevice = s.onDevice;
    return st;
}

// The one-frame marks are cleared because a start does not carry them; touchOnly stays as the
// target has it.
void InputStart::applyTo(InputState& s) const {
    s.keysPressed.reset();
    s.keysHeld = keysHeld;
    s.pointerDown = s.pointerUp = false;
    s.pointerHeld = pointerHeld;
    s.pointerPosition = pointerPosition;
    s.acceleration = acceleration;
    s.screenWidth = screenWidth;
    s.screenHeight = screenHeight;
    s.onDevice = onDevice;
}

// --- recording ---

void InputRecorder::begin(const InputState& state, double baseStep) {
    recording_ = true;
    start_ = last_ = InputStart::of(state);
    lastPosition_ = state.pointerPosition;
    velocity_[0] = velocity_[1] = 0;
    baseStep_ = step_ = baseStep;
    frames_ = lastItemFrame_ = 0;
    gaps_.clear();
    tags_.clear();
    data_.clear();
    notices_.clear();
    onceStep_ = -1;
}

// The gap counts from the previous item, so items in frames 3, 3 and 8 write 3, 0 and 5. An item's
// data must be appended to data_ before the next item is, because decode walks the three streams
// in step.
void InputRecorder::item(uint8_t tag) {
    putVarint(gaps_, frames_ - lastItemFrame_);
    lastItemFrame_ = frames_;
    tags_.push_back(static_cast<char>(tag));
}

// With a base of 1.0 / 60, three frames of 0.02 write a one-off 20000, then a lasting 20000, then
// nothing. A single odd frame between base steps needs no item to return, because step_ never
// moved.
void InputRecorder::step(double seconds) {
    const double previousOnce = onceStep_;
    // Cleared before the early returns, so that a one-off counts as repeated just when the very
    // next frame has it.
    onceStep_ = -1;
    if (seconds == step_) return;
    const int64_t us = microseconds(seconds);
    if (seconds == baseStep_) {
        item(kStepBase);
        step_ = seconds;
        return;
    }
    if (seconds == previousOnce) {
        // The same odd step twice running: it is the step now.
        item(us >= 0 ? kStepSet : kStepSetRaw);
        step_ = seconds;
    } else {
        item(us >= 0 ? kStepOnce : kStepOnceRaw);
        onceStep_ = seconds;
    }
    if (us >= 0)
        putVarint(data_, static_cast<uint64_t>(us));
    else
        putDouble(data_, seconds);
}

// The low two bits of an axis's first number tell its form: 0 pixels, 2 grid steps, 1 a raw float.
// Dragging x from 10 to 13 to 16 gives q of 640, 832 and 1024: the first move writes 3 pixels, the
// second a surprise of 0. Ending at 16.5 instead makes the delta 224 and the surprise 32, written
// as 32 grid steps.
void InputRecorder::position(Vector2 at, bool moving) {
    const float v[2] = {at.x, at.y}, last[2] = {lastPosition_.x, lastPosition_.y};
    for (int i = 0; i < 2; ++i) {
        // On the input state's grid a coordinate is a whole count of grid steps; a drag's next
        // one is foretold by its last move, so only the difference from that is written.
        const float q = v[i] * InputState::kPointerGrid, lastQ = last[i] * InputState::kPointerGrid;
        if (whole(q) && whole(lastQ)) {
            const int64_t delta = static_cast<int64_t>(q) - static_cast<int64_t>(lastQ);
            const int64_t surprise = delta - (moving ? velocity_[i] : 0);
            // Whole pixels (a mouse, most touch screens) in pixels, the rest in grid steps.
            const auto grid = static_cast<int64_t>(InputState::kPointerGrid);
            if (surprise % grid == 0)
                putVarint(data_, zigzag(surprise / grid) << 2);
            else
                putVarint(data_, (zigzag(surprise) << 2) | 2);
            // A press or release clears the forecast, so a drag's first move is measured from
            // standstill.
            velocity_[i] = moving ? delta : 0;
        } else {
            putVarint(data_, 1);
            putFloat(data_, v[i]);
            velocity_[i] = 0;
        }
    }
    lastPosition_ = at;
}

std::string InputRecorder::bytes() const {
    // An empty string is a valid log: decode reads it as one without items.
    if (tags_.empty()) return {};
    std::string out;
    putVarint(out, gaps_.size());
    out += gaps_;
    putVarint(out, tags_.size());
    out += tags_;
    // The data needs no length, as it runs to the end.
    out += data_;
    return out;
}

void InputRecorder::frame(double frameSeconds, const InputState& s) {
    if (!recording_) return;
    step(frameSeconds);
    // Queued notices are stamped with this frame and placed ahead of its input changes; playback
    // sends them in that order.
    for (uint8_t n : notices_) item(n);
    notices_.clear();
    // Most frames no key goes down or up: the bits are compared whole before one by one.
    const bool keysChanged = s.keysPressed.any() || s.keysHeld != last_.keysHeld;
    // Key 0 is Unknown, which decode refuses. A key let go and pressed again within one frame is
    // logged as a plain press, which restores the same pressed and held bits.
    for (size_t k = 1; keysChanged && k < kKeys; ++k) {
        const bool pressed = s.keysPressed.test(k), held = s.keysHeld.test(k), was = last_.keysHeld.test(k);
        if (pressed)
            item(static_cast<uint8_t>((held ? kKeyDown : kKeyTap) + k));
        else if (was && !held)
            item(static_cast<uint8_t>(kKeyUp + k));
    }
    // A release and a new press in one frame come in that order (a press's release waits a frame).
    if (s.pointerUp) {
        item(kPointerUp);
        position(s.pointerPosition, false);
    }
    if (s.pointerDown) {
        item(kPointerDown);
        position(s.pointerPosition, false);
    } else if (!s.pointerUp && (s.pointerPosition.x != lastPosition_.x || s.pointerPosition.y != lastPosition_.y)) {
        // Reached when no press or release has already carried the new position.
        item(kPointerMove);
        position(s.pointerPosition, true);
    }
    if (!sameBits(s.acceleration, last_.acceleration)) {
        item(kTilt);
        putFloat(data_, s.acceleration.x);
        putFloat(data_, s.acceleration.y);
        putFloat(data_, s.acceleration.z);
    }
    if (s.screenWidth != last_.screenWidth || s.screenHeight != last_.screenHeight || s.onDevice != last_.onDevice) {
        item(static_cast<uint8_t>(kScreen + (s.onDevice ? 1 : 0)));
        // A negative size would turn into a huge unsigned number, which decode rejects.
        putVarint(data_, static_cast<uint64_t>(std::max(0, s.screenWidth)));
        putVarint(data_, static_cast<uint64_t>(std::max(0, s.screenHeight)));
    }
    last_ = InputStart::of(s);
    ++frames_;
}

void InputRecorder::applicationPause(bool paused) {
    if (recording_) notices_.push_back(paused ? kPause : kResume);
}

void InputRecorder::applicationQuit() {
    if (recording_) notices_.push_back(kQuit);
}

// --- playback ---

std::optional<InputPlayback> InputPlayback::decode(std::string_view bytes, uint64_t frames, double baseStep,
                                                   const InputStart& start, std::string& error) {
    InputPlayback p;
    p.frames_ = frames;
    p.baseStep_ = p.step_ = baseStep;
    p.start_ = start;
    // Three streams, so each compresses on its own: the gaps, the tags, and what the items carry.
    ByteReader head(bytes);
    std::string_view gapBytes, tagBytes, dataBytes;
    if (!bytes.empty()) {
        const uint64_t gapLength = head.varint();
        // Compared with the bytes left, not added to the position, so a huge length cannot
        // overflow. The comma expression sets the error and returns nothing.
        if (!head.ok() || gapLength > bytes.size() - head.position())
            return error = "input log: cut short", std::nullopt;
        gapBytes = bytes.substr(head.position(), static_cast<size_t>(gapLength));
        ByteReader afterGaps(bytes.substr(head.position() + gapBytes.size()));
        const uint64_t tagLength = afterGaps.varint();
        const size_t tagsAt = head.position() + gapBytes.size() + afterGaps.position();
        if (!afterGaps.ok() || tagLength > bytes.size() - tagsAt) return error = "input log: cut short", std::nullopt;
        tagBytes = bytes.substr(tagsAt, static_cast<size_t>(tagLength));
        dataBytes = bytes.substr(tagsAt + tagBytes.size());
    }
    ByteReader gaps(gapBytes), tags(tagBytes), r(dataBytes);
    uint64_t frame = 0;
    Vector2 last = start.pointerPosition;
    auto fail = [&](const std::string& what) {
        error = "input log, item " + std::to_string(p.items_.size()) + ": " + what;
        return std::nullopt;
    };
    bool badCoordinate = false;
    int64_t velocity[2] = {0, 0};
    // The inverse of InputRecorder::position, with the same velocity updates. Odd numbers other
    // than 1 are not a form the recorder writes, and a difference needs a previous position on the
    // grid.
    auto coordinate = [&](int i, float previous, bool moving) {
        const uint64_t u = r.varint();
        if (u == 1) {
            velocity[i] = 0;
            return r.f32();
        }
        const float lastQ = previous * InputState::kPointerGrid;
        if ((u & 1) || !whole(lastQ)) badCoordinate = true;
        const int64_t surprise =
            (u & 2) ? unzigzag(u >> 2) : unzigzag(u >> 2) * static_cast<int64_t>(InputState::kPointerGrid);
        const int64_t delta = surprise + (moving ? velocity[i] : 0);
        velocity[i] = moving ? delta : 0;
        return static_cast<float>(static_cast<int64_t>(lastQ) + delta) / InputState::kPointerGrid;
    };
    while (!tags.atEnd()) {
        const uint64_t gap = gaps.varint();
        const uint8_t tag = tags.byte();
        if (!gaps.ok()) return fail("cut short");
        // frame never exceeds frames here, so the subtraction cannot wrap, nor can the addition
        // below.
        if (gap > frames - frame) return fail("an item past the last frame");
        frame += gap;
        if (frame >= frames) return fail("an item past the last frame");
        Item it;
        it.frame = frame;
        it.tag = tag;
        if (tag >= kKeyDown) {
            const size_t key = tag & 63u;
            if (key == 0 || key >= kKeys) return fail("unknown key " + std::to_string(key));
        } else if (tag == kStepSet || tag == kStepOnce) {
            it.step = static_cast<double>(r.varint()) / 1e6;
        } else if (tag == kStepSetRaw || tag == kStepOnceRaw) {
            it.step = r.f64();
            if (!std::isfinite(it.step) || it.step < 0) return fail("a bad frame step");
        } else if (tag == kPointerDown || tag == kPointerUp || tag == kPointerMove) {
            const bool moving = tag == kPointerMove;
            it.position.x = coordinate(0, last.x, moving);
            it.position.y = coordinate(1, last.y, moving);
            last = it.position;
            if (badCoordinate) return fail("a bad pointer position");
        } else if (tag == kTilt) {
            // Braces guarantee left-to-right evaluation, so the three reads stay in x, y, z order.
            it.tilt = {r.f32(), r.f32(), r.f32()};
        } else if (tag == kScreen || tag == kScreen + 1) {
            const uint64_t w = r.varint(), h = r.varint();
            if (w > 1u << 16 || h > 1u << 16) return fail("a bad screen size");
            it.width = static_cast<int>(w);
            it.height = static_cast<int>(h);
        } else if (tag != kStepBase && tag != kPause && tag != kResume && tag != kQuit) {
            return fail("unknown item " + std::to_string(tag));
        }
        if (!r.ok()) return fail("cut short");
        p.items_.push_back(it);
    }
    // The streams must run out together; leftover bytes mean the log is damaged.
    if (!gaps.atEnd() || !r.atEnd()) return fail("more than its items");
    return p;
}

// Looks ahead without consuming items. A one-off wins at once and leaves step_ alone, so the
// following frame falls back to the lasting step.
double InputPlayback::nextStep() const {
    double s = step_;
    for (size_t i = next_; i < items_.size() && items_[i].frame == frame_; ++i) {
        const uint8_t tag = items_[i].tag;
        if (tag == kStepOnce || tag == kStepOnceRaw) return items_[i].step;
        if (tag == kStepSet || tag == kStepSetRaw) s = items_[i].step;
        if (tag == kStepBase) s = baseStep_;
    }
    return s;
}

void InputPlayback::poll(Engine& engine, InputState& s) {
    if (finished()) return;
    for (; next_ < items_.size() && items_[next_].frame == frame_; ++next_) {
        const Item& it = items_[next_];
        if (it.tag >= kKeyDown) {
            const auto key = static_cast<Key>(it.tag & 63u);
            const uint8_t kind = it.tag & 0xc0u;
            // A tap runs both lines, press first: the key ends up marked as pressed but not held.
            if (kind == kKeyDown || kind == kKeyTap) s.pressKey(key);
            if (kind == kKeyUp || kind == kKeyTap) s.releaseKey(key);
            continue;
        }
        switch (it.tag) {
            case kStepSet:
            case kStepSetRaw: step_ = it.step; break;
            case kStepBase: step_ = baseStep_; break;
            case kPointerDown: s.pressPointer(it.position); break;
            case kPointerUp: s.releasePointer(it.position); break;
            case kPointerMove: s.movePointer(it.position); break;
            case kTilt: s.acceleration = it.tilt; break;
            case kScreen:
            case kScreen + 1:
                s.screenWidth = it.width;
                s.screenHeight = it.height;
                s.onDevice = it.tag == kScreen + 1;
                break;
            case kPause: engine.sendApplicationPause(true); break;
            case kResume: engine.sendApplicationPause(false); break;
            case kQuit: engine.sendApplicationQuit(); break;
            default: break;
        }
    }
    // Counts frames without items too, so finished() turns true after frames_ polls.
    ++frame_;
}

}  // namespace platform
