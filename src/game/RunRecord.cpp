/*
 * Packs a run's starting state, settings, input log, result and ghost path into a byte string, and
 * unpacks it again, refusing bytes that fail a check. takeSettings fills the settings from a
 * store, encode writes the body field by field, deflates it and puts a readable head before it;
 * decode reads the same fields in the same order, so the two have to change together. The file
 * functions and the share code functions are two wrappers around that one pair, one going through
 * a temporary file, the other through Base64 with a second checksum. Failures come back as false
 * or an empty optional, with the reason in `error`.
 */
#include "game/RunRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/core/ByteCode.h"
#include "platform/core/Deflate.h"
#include "platform/crypto/Base64.h"

#ifndef RUNAWAY_VERSION
// Stands in when the build defines no version. The string is written in each record's head, and
// decode compares it exactly.
#define RUNAWAY_VERSION "dev"
#endif

namespace game {
namespace {

using platform::ByteReader;
using platform::putDouble;
using platform::putFloat;
using platform::putText;
using platform::putU32;
using platform::putVarint;
using platform::zigzag;
using ValueKind = platform::SettingsStore::Kind;

constexpr std::string_view kMagic = "RUNAWAYREC";
// The layout that encode writes and decode expects; decode refuses a record with any other number.
constexpr uint8_t kFormat = 1;
// Far beyond any real run (30 minutes are a few tens of kilobytes), small enough to read whole.
constexpr size_t kMaxFileBytes = size_t{4} << 20;
// Limits what decode will inflate, since a small deflated body can expand to far more than the
// file's own limit.
constexpr size_t kMaxBodyBytes = size_t{32} << 20;
constexpr size_t kMaxSettingText = 200;
// Positions round to the nearest half unit, so a ghost is off by at most a quarter unit on an
// axis: 3.3 becomes 7 steps and reads back as 3.5.
constexpr float kGhostUnit = 0.5f;  // the ghost's positions, in world units

bool keptSetting(std::string_view key, ValueKind kind, std::string_view text) {
    // The reporter's log, the device's id and the leaderboards are nobody's business in a shared
    // record, and no run reads them.
    if (key.starts_with("VELMO_") || key == "DeviceID" || key.starts_with("DesktopLeaderboard")) return false;
    // Numbers are kept whatever their size; a string over the limit is left out whole, not cut.
    // decode passes the same limit when it reads the text back.
    return kind != ValueKind::String || text.size() <= kMaxSettingText;
}

int32_t quantized(float v) { return static_cast<int32_t>(std::lround(v / kGhostUnit)); }

}  // namespace

const char* buildVersion() { return RUNAWAY_VERSION; }

void RunRecord::takeSettings(const platform::SettingsStore& store) {
    // Emptied first, so a record used twice doesn't mix the settings of two stores.
    settings.clear();
    store.forEach([&](std::string_view key, ValueKind kind, int i, float f, std::string_view s) {
        if (keptSetting(key, kind, s)) settings.push_back({std::string(key), kind, i, f, std::string(s)});
    });
    // In key order, so one run's record is the same bytes whatever the store's hashing did.
    std::sort(settings.begin(), settings.end(), [](const Setting& a, const Setting& b) { return a.key < b.key; });
}

// Writes just the keys the record holds; other keys already in the store are not touched here.
void RunRecord::putSettings(platform::SettingsStore& store) const {
    for (const Setting& s : settings) {
        if (s.kind == ValueKind::Int) store.setInt(s.key, s.i);
        if (s.kind == ValueKind::Float) store.setFloat(s.key, s.f);
        if (s.kind == ValueKind::String) store.setString(s.key, s.s);
    }
}

std::string RunRecord::encode() const {
    std::string b;
    putVarint(b, static_cast<uint64_t>(kind));
    // Zigzag folds the sign into the lowest bit (0, -1, 1, -2 become 0, 1, 2, 3), so small
    // negative values also make short varints.
    putVarint(b, zigzag(day));
    // Fixed width, because random words use all their bits and a varint would often need five
    // bytes for one.
    for (uint32_t w : random) putU32(b, w);
    putDouble(b, time);
    putDouble(b, unscaledTime);
    putDouble(b, fixedTime);
    putDouble(b, fixedAccumulator);
    putVarint(b, frameCount);
    putFloat(b, fixedDeltaTime);
    putFloat(b, timeScale);
    putFloat(b, maximumDeltaTime);
    // to_ullong throws if a key above bit 63 is held, so the key set has to fit in 64 bits.
    platform::putU64(b, input.keysHeld.to_ullong());
    b.push_back(static_cast<char>((input.pointerHeld ? 1 : 0) | (input.onDevice ? 2 : 0)));
    putFloat(b, input.pointerPosition.x);
    putFloat(b, input.pointerPosition.y);
    putFloat(b, input.acceleration.x);
    putFloat(b, input.acceleration.y);
    putFloat(b, input.acceleration.z);
    // A negative size cast to unsigned would become an enormous varint, so it is written as 0.
    putVarint(b, static_cast<uint64_t>(std::max(0, input.screenWidth)));
    putVarint(b, static_cast<uint64_t>(std::max(0, input.screenHeight)));
    putDouble(b, adsQuietFor);
    putVarint(b, settings.size());
    for (const Setting& s : settings) {
        putText(b, s.key);
        // The kind's numeric value is part of the format: decode picks by it which one of the
        // three values follows.
        b.push_back(static_cast<char>(s.kind));
        if (s.kind == ValueKind::Int) putVarint(b, zigzag(s.i));
        if (s.kind == ValueKind::Float) putFloat(b, s.f);
        if (s.kind == ValueKind::String) putText(b, s.s);
    }
    putDouble(b, baseStep);
    // The frame count has to come before the ghost, whose length decode checks against it.
    putVarint(b, frames);
    putText(b, inputLog);
    putVarint(b, zigzag(score));
    putVarint(b, zigzag(diamonds));
    // The ghost's path: second differences of positions in half units, which a steady run makes 0.
    putVarint(b, ghost.size());
    // Both start at zero, here and in decode, so the first sample needs no special case. Along one
    // axis, positions 0, 5, 10, 15 are 0, 10, 20, 30 in half units; the differences are 0, 10, 10,
    // 10, and what gets written is 0, 10, 0, 0.
    int32_t last[3] = {0, 0, 0}, lastDelta[3] = {0, 0, 0};
    for (const GhostSample& g : ghost) {
        const int32_t at[3] = {quantized(g.x), quantized(g.y), quantized(g.z)};
        for (int i = 0; i < 3; ++i) {
            const int32_t delta = at[i] - last[i];
            // Widened before subtracting, because the difference of two 32-bit deltas may not fit
            // in 32 bits.
            putVarint(b, zigzag(static_cast<int64_t>(delta) - lastDelta[i]));
            lastDelta[i] = delta;
            last[i] = at[i];
        }
        b.push_back(static_cast<char>(g.pose));
    }

    std::string deflated = platform::deflateBytes(b);
    std::string out(kMagic);
    out.push_back(static_cast<char>(kFormat));
    putText(out, version);
    // Taken over the deflated bytes, so decode can find damage before it inflates anything.
    putU32(out, platform::crc32Of(deflated));
    out += deflated;
    return out;
}

// Checks run from the outside in: magic, head, format and version, checksum, inflating, then the
// fields. A record from another build is thus refused by its version before its body, which may be
// laid out differently, is looked at.
std::optional<RunRecord> RunRecord::decode(std::string_view bytes, std::string& error) {
    if (bytes.size() < kMagic.size() + 1 || bytes.substr(0, kMagic.size()) != kMagic) {
        error = "not a run record";
        return std::nullopt;
    }
    ByteReader head(bytes.substr(kMagic.size()));
    const uint8_t format = head.byte();
    std::string version = head.text(64);
    const uint32_t crc = head.u32();
    if (!head.ok()) {
        error = "a damaged run record (cut short)";
        return std::nullopt;
    }
    if (format != kFormat || version != buildVersion()) {
        error = "a run record of version " + version + " (format " + std::to_string(format) +
                "); this build is version " + buildVersion() + " and plays only its own";
        return std::nullopt;
    }
    std::string_view deflated = head.rest();
    if (platform::crc32Of(deflated) != crc) {
        error = "a damaged run record (checksum mismatch)";
        return std::nullopt;
    }
    auto body = platform::inflateBytes(deflated, kMaxBodyBytes);
    if (!body) {
        error = "a damaged run record (cannot be inflated)";
        return std::nullopt;
    }

    RunRecord r;
    r.version = version;
    ByteReader in(*body);
    const uint64_t kind = in.varint();
    // Any number other than 1 is read as a normal run.
    r.kind = kind == 1 ? RunRecord::Kind::Daily : RunRecord::Kind::Normal;
    r.day = static_cast<int>(platform::unzigzag(in.varint()));
    for (uint32_t& w : r.random) w = in.u32();
    r.time = in.f64();
    r.unscaledTime = in.f64();
    r.fixedTime = in.f64();
    r.fixedAccumulator = in.f64();
    r.frameCount = in.varint();
    r.fixedDeltaTime = in.f32();
    r.timeScale = in.f32();
    r.maximumDeltaTime = in.f32();
    r.input.keysHeld = decltype(r.input.keysHeld)(in.u64());
    const uint8_t flags = in.byte();
    r.input.pointerHeld = flags & 1;
    r.input.onDevice = flags & 2;
    // The braces matter: they fix the order of the reads from left to right, which the arguments
    // of an ordinary function call would not.
    r.input.pointerPosition = {in.f32(), in.f32()};
    r.input.acceleration = {in.f32(), in.f32(), in.f32()};
    // Capped at 65536 while still unsigned, so the cast to int can't overflow.
    r.input.screenWidth = static_cast<int>(std::min<uint64_t>(in.varint(), 1u << 16));
    r.input.screenHeight = static_cast<int>(std::min<uint64_t>(in.varint(), 1u << 16));
    r.adsQuietFor = in.f64();
    const uint64_t count = in.varint();
    // The reader's state is tested on each turn, so a false count stops at the first failed read;
    // the check near the end then refuses the record.
    for (uint64_t i = 0; i < count && in.ok(); ++i) {
        Setting s;
        s.key = in.text(256);
        const uint8_t k = in.byte();
        if (k == static_cast<uint8_t>(ValueKind::Int)) {
            s.kind = ValueKind::Int;
            s.i = static_cast<int>(platform::unzigzag(in.varint()));
        } else if (k == static_cast<uint8_t>(ValueKind::Float)) {
            s.kind = ValueKind::Float;
            s.f = in.f32();
        } else if (k == static_cast<uint8_t>(ValueKind::String)) {
            s.kind = ValueKind::String;
            s.s = in.text(kMaxSettingText);
        } else {
            error = "a damaged run record (a setting of unknown kind)";
            return std::nullopt;
        }
        r.settings.push_back(std::move(s));
    }
    r.baseStep = in.f64();
    r.frames = in.varint();
    r.inputLog = in.text(kMaxBodyBytes);
    r.score = static_cast<int>(platform::unzigzag(in.varint()));
    r.diamonds = static_cast<int>(platform::unzigzag(in.varint()));
    const uint64_t samples = in.varint();
    // One sample per kGhostEvery frames, plus one for the start: a run of 600 frames may have 101
    // at most. If the reader has already failed, the count means nothing and the later check
    // reports it.
    if (in.ok() && samples > r.frames / kGhostEvery + 1) {
        error = "a damaged run record (a ghost longer than the run)";
        return std::nullopt;
    }
    int64_t last[3] = {0, 0, 0}, lastDelta[3] = {0, 0, 0};
    for (uint64_t i = 0; i < samples && in.ok(); ++i) {
        float at[3];
        for (int j = 0; j < 3; ++j) {
            // Undoes encode's two differences: the stored number restores the step, and the step
            // restores the position. With 0, 10, 0, 0 the steps are 0, 10, 10, 10 and the
            // positions 0, 5, 10, 15.
            lastDelta[j] += platform::unzigzag(in.varint());
            last[j] += lastDelta[j];
            at[j] = static_cast<float>(last[j]) * kGhostUnit;
        }
        r.ghost.push_back({at[0], at[1], at[2], in.byte()});
    }
    // The replay's clock needs finite times and steps above zero. The comparison with
    // fixedDeltaTime also fails for NaN.
    const bool steps = std::isfinite(r.baseStep) && r.baseStep > 0 && std::isfinite(r.time) &&
                       std::isfinite(r.fixedAccumulator) && r.fixedDeltaTime > 0;
    // Bytes left over count as damage too, since they mean the fields were not read as they were
    // written.
    if (!in.ok() || !in.atEnd() || !steps) {
        error = "a damaged run record (its contents do not add up)";
        return std::nullopt;
    }
    // The input log is read now, so a bad one is refused before anything plays.
    if (!platform::InputPlayback::decode(r.inputLog, r.frames, r.baseStep, r.input, error)) {
        error = "a damaged run record (" + error + ")";
        return std::nullopt;
    }
    return r;
}

bool writeRecordFile(const std::filesystem::path& file, const RunRecord& record, std::string& error) {
    std::error_code ec;
    // The result is ignored on purpose: if the folder is really missing, the open below fails and
    // reports it.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string bytes = record.encode();
    // Beside the target, so that both are on one file system, which rename needs. The path is
    // copied first because concat changes the one it is called on.
    const std::filesystem::path temp = std::filesystem::path(file).concat(".tmp");
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the call before anything was written, so it is tried again. A write
        // may also take just part of the bytes, hence the loop and `done`.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool flushed = done == bytes.size() && ::fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    const int savedErrno = errno;
    ::close(fd);
    if (!flushed) {
        error = "cannot write " + temp.string() + ": " + std::strerror(savedErrno);
        std::filesystem::remove(temp, ec);
        return false;
    }
    // Replaces an existing record in one step, so a reader finds either the old file or the new
    // one. It comes after fsync, so that the name never points to contents that are still
    // unwritten.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot replace " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to sync the folder is not reported, as the record is already in place under its
    // name.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<RunRecord> readRecordFile(const std::filesystem::path& file, std::string& error) {
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a named pipe; for a
    // regular file it makes no difference.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buf, static_cast<size_t>(n));
        // Stops as soon as the limit is passed, so at most one buffer more than the limit is held,
        // however large the file is.
        if (bytes.size() > kMaxFileBytes) break;
    }
    ::close(fd);
    if (bytes.size() > kMaxFileBytes) {
        error = file.string() + ": larger than any run record";
        return std::nullopt;
    }
    auto record = RunRecord::decode(bytes, error);
    if (!record) error = file.string() + ": " + error;
    return record;
}

}  // namespace game

namespace game {

namespace {
constexpr std::string_view kCodePrefix = "RUNAWAY-";
}

std::string shareCode(const RunRecord& record) {
    std::string bytes = record.encode();
    // The checksum is worked out before putU32 appends it, so it covers the whole record but not
    // itself. That includes the head, which the record's inner checksum leaves out.
    putU32(bytes, platform::crc32Of(bytes));
    return std::string(kCodePrefix) + platform::Base64::encode(platform::ByteView(
                                          reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<RunRecord> fromShareCode(std::string_view code, std::string& error) {
    while (!code.empty() && std::isspace(static_cast<unsigned char>(code.front()))) code.remove_prefix(1);
    if (!code.starts_with(kCodePrefix)) {
        error = "not a run's code (it starts with " + std::string(kCodePrefix) + ")";
        return std::nullopt;
    }
    code.remove_prefix(kCodePrefix.size());
    // Base64 turns 3 bytes into 4 characters, so twice the file limit leaves ample room, and an
    // overlong text is refused before it is decoded.
    if (code.size() > kMaxFileBytes * 2) {
        error = "a code longer than any run's";
        return std::nullopt;
    }
    auto bytes = platform::Base64::decode(code);
    // With fewer than 4 bytes there is no checksum to split off, and the size() - 4 below would
    // wrap around.
    if (!bytes || bytes->size() < 4) {
        error = "a damaged code (not Base64)";
        return std::nullopt;
    }
    // These views point into `bytes`, which has to stay alive until decode returns.
    std::string_view all(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::string_view body = all.substr(0, all.size() - 4);
    ByteReader tail(all.substr(all.size() - 4));
    if (tail.u32() != platform::crc32Of(body)) {
        error = "a damaged code (checksum mismatch)";
        return std::nullopt;
    }
    return RunRecord::decode(body, error);
}

}  // namespace game
