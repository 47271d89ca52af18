/*
 * Checks that a recorded run survives being stored and passed on, and that bad input is refused
 * with a message that says why. One filled-in record from sample() goes through the byte encoding,
 * a file and a sharing code; damaged copies of each must come back empty with the expected text in
 * the error string. Separate tests pin how Unix time maps to a day and a day to its seed, and
 * bound the encoded size of ten minutes of simulated touch input.
 */
#include "game/RunRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/TestDir.h"
#include "game/RunRecords.h"
#include "platform/store/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

// Gives the fields distinct values, so one that is dropped or swapped shows up in the comparison.
// The two times differ only in the tenth decimal, which a float could not hold apart, while 540.5,
// 95.5 and 0.25 are exact in binary. The store mixes settings a record keeps with four that
// takeSettings must leave out.
game::RunRecord sample() {
    game::RunRecord r;
    r.kind = game::RunRecord::Kind::Daily;
    r.day = 20457;
    r.random = {1, 2, 3, 0xdeadbeef};
    r.time = 1.4;
    r.unscaledTime = 1.4000000001;
    r.fixedTime = 1.38;
    r.fixedAccumulator = 0.0133;
    r.frameCount = 84;
    r.input.pointerHeld = true;
    r.input.pointerPosition = {540.5f, 12};
    r.input.screenWidth = 540;
    r.input.screenHeight = 1260;
    r.baseStep = 1.0 / 60.0;
    r.frames = 13;
    r.inputLog = std::string("\x01\x01\x01\x41", 4);  // Up pressed in the second frame
    r.score = 1234;
    r.diamonds = 56;
    r.ghost = {{50, 0.6f, 0, 0}, {70, 0.6f, 0.5f, 1}, {95.5f, 4, 1, 2}};
    platform::SettingsStore store;
    store.setInt("DiamondCount", 150);
    store.setFloat("Volume", 0.25f);
    store.setString("Language", "zh-Hans");
    store.setString("DeviceID", "0123456789abcdef");
    store.setString("VELMO_SESSION_LOG", "[]");
    store.setString("DesktopLeaderboard.1", "[500]");
    store.setString("Long", std::string(500, 'x'));
    r.takeSettings(store);
    return r;
}

}  // namespace

// Doubles are compared with EXPECT_EQ, not with a tolerance, because the encoding has to return
// them bit for bit as far as value goes: a rounded 1.4000000001 would fail here.
TEST(RunRecord, ReadsBackWhatItWroteAndKeepsOnlyTheSettingsARunReads) {
    const game::RunRecord r = sample();
    std::string error;
    auto back = game::RunRecord::decode(r.encode(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->version, game::buildVersion());
    EXPECT_EQ(back->kind, game::RunRecord::Kind::Daily);
    EXPECT_EQ(back->day, 20457);
    EXPECT_EQ(back->random, r.random);
    EXPECT_EQ(back->time, r.time);
    EXPECT_EQ(back->unscaledTime, r.unscaledTime);
    EXPECT_EQ(back->fixedAccumulator, r.fixedAccumulator);
    EXPECT_EQ(back->frameCount, 84u);
    EXPECT_TRUE(back->input.pointerHeld);
    EXPECT_EQ(back->input.pointerPosition.x, 540.5f);
    EXPECT_EQ(back->input.screenHeight, 1260);
    EXPECT_EQ(back->inputLog, r.inputLog);
    EXPECT_EQ(back->frames, 13u);
    EXPECT_EQ(back->score, 1234);
    EXPECT_EQ(back->diamonds, 56);
    ASSERT_EQ(back->ghost.size(), 3u);
    EXPECT_FLOAT_EQ(back->ghost[2].x, 95.5f);
    EXPECT_FLOAT_EQ(back->ghost[2].y, 4);
    EXPECT_EQ(back->ghost[2].pose, 2);

    // The device's id, the reporter's log, the leaderboards and long texts stay at home.
    platform::SettingsStore store;
    // The store starts empty, so a key found in it afterwards can only have come out of the
    // record.
    back->putSettings(store);
    EXPECT_EQ(store.getInt("DiamondCount"), 150);
    EXPECT_EQ(store.getFloat("Volume"), 0.25f);
    EXPECT_EQ(store.getString("Language"), "zh-Hans");
    for (const char* key : {"DeviceID", "VELMO_SESSION_LOG", "DesktopLeaderboard.1", "Long"})
        EXPECT_FALSE(store.hasKey(key)) << key;
}

// Damages one good encoding in several ways and expects a different reason for each. The altered
// version and format bytes get no new checksum, yet their own messages are expected, so decode has
// to report those two ahead of a checksum mismatch.
TEST(RunRecord, DamagedForeignAndOtherBuildsRecordsAreRefusedByName) {
    const std::string good = sample().encode();
    std::string otherVersion = good;
    // The version stands in the clear after the magic and the format: "0.1.0" becomes "9.1.0".
    const size_t at = otherVersion.find(game::buildVersion());
    ASSERT_NE(at, std::string::npos);
    // Swaps in a digit that is sure to differ: a leading 9 becomes 8, anything else becomes 9. The
    // length stays the same, so the text cut out below is the whole altered version.
    otherVersion[at] = otherVersion[at] == '9' ? '8' : '9';
    const std::string shown = otherVersion.substr(at, std::string(game::buildVersion()).size());
    std::string flipped = good;
    // Flipping one bit changes the byte whatever it held and keeps the length, so only the
    // checksum can tell.
    flipped[flipped.size() - 3] ^= 0x20;
    std::string otherFormat = good;
    otherFormat[10] = 7;

    struct Case {
        std::string bytes;
        std::string error;
    } cases[] = {
        {"", "not a run record"},
        {"PK\x03\x04 a zip file, not ours", "not a run record"},
        {good.substr(0, 12), "a damaged run record (cut short)"},
        {good.substr(0, good.size() - 5), "a damaged run record (checksum mismatch)"},
        {flipped, "a damaged run record (checksum mismatch)"},
        {otherVersion, "a run record of version " + shown + " (format 1); this build is version " +
                           game::buildVersion() + " and plays only its own"},
        {otherFormat, "(format 7)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(game::RunRecord::decode(c.bytes, error));
        // Looks for a part of the message, which lets a case give just the piece that matters,
        // such as "(format 7)".
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(RunRecord, FilesAreReplacedWholeAndABadOneIsNamed) {
    const fs::path dir = test_support::freshTestDir("runaway-record");
    const fs::path file = dir / "replays" / "last.rec";
    std::string error;
    // The test does not make the replays folder itself; writing the record has to create it.
    ASSERT_TRUE(game::writeRecordFile(file, sample(), error)) << error;
    // concat changes the path it is called on, hence the copy of the const file path.
    EXPECT_FALSE(fs::exists(fs::path(file).concat(".tmp")));
    auto back = game::readRecordFile(file, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->score, 1234);

    // The temporary stream closes at the end of this statement, so the garbage is on disk before
    // the next line reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "garbage";
    EXPECT_FALSE(game::readRecordFile(file, error));
    EXPECT_EQ(error, file.string() + ": not a run record");
    EXPECT_FALSE(game::readRecordFile(dir / "none.rec", error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_FALSE(game::readRecordFile(dir, error));  // a folder
    fs::remove_all(dir);
}

TEST(RunRecord, ASharingCodeCarriesTheRecordAndRefusesATypo) {
    const game::RunRecord r = sample();
    const std::string code = game::shareCode(r);
    EXPECT_TRUE(code.starts_with("RUNAWAY-"));
    EXPECT_LT(code.size(), 600u);
    std::string error;
    // Pasted with line breaks around and inside, as messengers do.
    std::string pasted = "\n  " + code.substr(0, 40) + "\n" + code.substr(40) + "\n";
    auto back = game::fromShareCode(pasted, error);
    ASSERT_TRUE(back) << error;
    // Comparing the two encodings covers everything a record stores without listing the fields
    // again.
    EXPECT_EQ(back->encode(), r.encode());

    std::string typo = code;
    // Position 30 lies past the eight characters of the prefix, and both A and B are valid Base64,
    // so the typo gets through the alphabet check and has to be caught by the checksum.
    typo[30] = typo[30] == 'A' ? 'B' : 'A';
    struct Case {
        std::string code;
        const char* error;
    } cases[] = {
        {typo, "a damaged code (checksum mismatch)"},
        {code.substr(0, code.size() - 4), "a damaged code"},
        {"hello", "not a run's code"},
        {"RUNAWAY-!!!!", "a damaged code (not Base64)"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(game::fromShareCode(c.code, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(DailyRun, TheDayTurnsAtMidnightUtcAndEveryDayHasItsOwnSeed) {
    struct Case {
        int64_t unix;
        const char* day;
    } cases[] = {
        {0, "1970-01-01"},          {86399, "1970-01-01"},      {86400, "1970-01-02"},
        {-1, "1969-12-31"},         {1767225599, "2025-12-31"},  // 23:59:59 UTC
        {1767225600, "2026-01-01"},                              // 00:00:00 UTC
        {1803081600, "2027-02-20"},
    };
    // The case of -1 needs division that rounds down: plain integer division by 86400 gives 0,
    // which would be 1970-01-01 and not the day before.
    for (const Case& c : cases) EXPECT_EQ(game::dayText(game::utcDay(c.unix)), c.day) << c.unix;
    // 1767225600 is exactly 20454 days of 86400 seconds, so one second less belongs to the day
    // before.
    const int d = game::utcDay(1767225600);
    EXPECT_EQ(d, game::utcDay(1767225599) + 1);
    EXPECT_NE(game::dailySeed(d), game::dailySeed(d + 1));
    EXPECT_NE(game::dailySeed(d), game::dailySeed(d - 1));
    // Every machine draws the same track on a day: the seed is a fixed function of the day.
    EXPECT_EQ(game::dailySeed(0), 0x6c5e9554a6e1c442ull);
}

// Ten minutes of play by touch, as a phone reports it: a swipe about every second, its path a
// pixel or two off a straight line and its positions fractions of the screen (the finger's
// whole pixels through the normalised coordinates the platform hands over), a key now and
// then, and a 60 Hz display with a hitch every few seconds.
TEST(RunRecord, TenMinutesOfTouchPlayStayUnderTenKilobytes) {
    // The recorder takes its starting state from here, so the screen size is set before begin().
    platform::InputState s;
    s.screenWidth = 1080;
    s.screenHeight = 2400;
    platform::InputRecorder recorder;
    recorder.begin(s, 1.0 / 60.0);
    uint32_t noise = 12345;
    // Returns a repeatable value from 0 up to but not including 1. The unsigned product wraps by
    // definition; the shift leaves 24 bits, which a float holds exactly, and the divisor is 2 to
    // the 24th.
    auto jitter = [&] {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<float>(noise >> 8) / 16777216.0f;
    };
    platform::Vector2 from;
    // 36000 frames at 60 Hz are 600 seconds. Each cycle of 57 frames, 0.95 s, presses at phase 0,
    // moves through phases 1 to 8 and releases at 9.
    for (int f = 0; f < 36000; ++f) {
        s.beginFrame();
        const int phase = f % 57;
        if (phase == 0) {
            from = {std::round(1080 * (0.3f + 0.4f * jitter())), std::round(2400 * (0.3f + 0.4f * jitter()))};
            s.pressPointer(from);
        } else if (phase < 9) {
            const float dir = (f / 57) % 4 < 2 ? 1.0f : -1.0f;
            // The start lies between 324 and 756 and the last move goes at most 308 pixels, so the
            // swipe stays between 16 and 1064 on the 1080 wide screen.
            const float px = from.x + dir * std::round(38.0f * static_cast<float>(phase) + 4 * jitter());
            const float py = from.y + std::round(2 * jitter());
            // Dividing and multiplying by the same number is deliberate: float rounding can leave
            // a value just off the whole pixel, which is harder to store compactly. Simplifying it
            // would make the test easier.
            s.movePointer({(px / 1080.0f) * 1080.0f, (py / 2400.0f) * 2400.0f});
        } else if (phase == 9) {
            s.releasePointer(s.pointerPosition);
        } else if (phase == 30 && f % 5 == 0) {
            // Phase 30 falls on a multiple of 5 only in every fifth cycle, so the key goes down
            // about every 4.75 seconds.
            s.pressKey(platform::Key::Up);
        } else if (phase == 31) {
            s.releaseKey(platform::Key::Up);
        }
        // Comes after the frame's input changes so that they are recorded with it. Every 400th
        // frame lasts 17.3 to 18.3 ms in place of 16.7.
        recorder.frame(f % 400 == 399 ? 0.0173 + 0.001 * jitter() : 1.0 / 60.0, s);
    }
    game::RunRecord r = sample();
    // The frame count, log and starting input come from the same recording and belong together;
    // the ghost stays at three points, so the limit below bounds mainly the input log.
    r.frames = recorder.frames();
    r.inputLog = recorder.bytes();
    r.input = recorder.start();
    const size_t size = r.encode().size();
    // Puts the size into the test report, where its growth can be seen while the limit still
    // holds.
    RecordProperty("bytes", static_cast<int>(size));
    EXPECT_LT(size, 10u * 1024) << "raw input log " << r.inputLog.size() << " bytes";
    std::string error;
    EXPECT_TRUE(game::RunRecord::decode(r.encode(), error)) << error;
}
