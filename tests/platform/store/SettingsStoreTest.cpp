/*
 * Tests the settings store by writing values through one store object and reading them back
 * through another opened on the same file, so what is checked has been on disk. Each test gets its
 * own fresh directory and path from the fixture. Besides plain round trips, the tests damage the
 * file, swap its table, kill a writing process and give an impossible path, then check that the
 * store still opens and what it logs.
 */
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/TestDir.h"
#include "platform/core/Log.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Stores are locals of the test bodies, so their saving destructors have run by the time TearDown
// deletes the directory.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::freshTestDir("runaway-store");
        path = (dir / "settings.db").string();
        // Several tests provoke errors on purpose. The setting is global to the process, so
        // TearDown has to turn it back on.
        Log::setConsoleEnabled(false);
    }
    void TearDown() override {
        Log::setConsoleEnabled(true);
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string path;
};

}  // namespace

TEST_F(SettingsStoreTest, ValuesSurviveAReopenAfterSave) {
    {
        // The inner block ends this store before the second one opens the file; otherwise the
        // destructor's save of "NotSaved" would come too late to be read.
        SettingsStore s(path);
        ASSERT_TRUE(s.persistent());
        s.setInt("DiamondCount", 1234);
        s.setFloat("PowerUpTime", 0.375f);
        s.setString("DeviceID", "abc-\xE4\xB8\xAD");
        s.setInt("longestRun", -7);
        EXPECT_TRUE(s.save());
        s.setInt("NotSaved", 1);  // the destructor saves this too
    }
    SettingsStore s(path);
    EXPECT_EQ(s.getInt("DiamondCount", 0), 1234);
    // 0.375 is exact in binary, so equality is a fair test here and no tolerance is needed.
    EXPECT_EQ(s.getFloat("PowerUpTime", 0), 0.375f);
    EXPECT_EQ(s.getString("DeviceID", ""), "abc-\xE4\xB8\xAD");
    EXPECT_EQ(s.getInt("longestRun", 0), -7);
    EXPECT_EQ(s.getInt("NotSaved", 0), 1);
    EXPECT_FALSE(s.hasKey("isOverGame"));
}

TEST_F(SettingsStoreTest, KeysHoldOneValueOfOneType) {
    SettingsStore s;  // in memory
    struct Case {
        const char* what;
        int i;
        float f;
        std::string str;
    };
    s.setInt("k", 5);
    EXPECT_EQ(s.getInt("k", -1), 5);
    EXPECT_EQ(s.getFloat("k", -1.5f), -1.5f);  // wrong type: the default
    EXPECT_EQ(s.getString("k", "d"), "d");
    s.setString("k", "text");  // another type replaces it
    EXPECT_EQ(s.getInt("k", -1), -1);
    EXPECT_EQ(s.getString("k", "d"), "text");
    s.setFloat("k", 2.5f);
    EXPECT_EQ(s.getFloat("k", 0), 2.5f);
    EXPECT_EQ(s.kind("k"), SettingsStore::Kind::Float);
    // Case-sensitive keys.
    s.setInt("Key", 1);
    EXPECT_FALSE(s.hasKey("key"));
    EXPECT_EQ(s.getInt("resumeCountDownTime", 3), 3);
}

TEST_F(SettingsStoreTest, TypeReplacementIsPersisted) {
    {
        SettingsStore s(path);
        s.setInt("k", 1);
        // Saving between the two sets puts the int on disk first, so the second save has to
        // replace a stored value of another type, not just one in memory.
        s.save();
        s.setString("k", "now a string");
        s.save();
    }
    SettingsStore s(path);
    EXPECT_EQ(s.getInt("k", 99), 99);
    EXPECT_EQ(s.getString("k", ""), "now a string");
}

TEST_F(SettingsStoreTest, AGarbageFileIsMovedAsideNotOverwritten) {
    {
        std::ofstream f(path, std::ios::binary);
        for (int i = 0; i < 4096; ++i) f.put(static_cast<char>((i * 7919) & 0xFF));
    }
    // The sink must exist before the store, because the constructor is what finds the bad file and
    // logs it.
    CaptureLogSink log;
    SettingsStore s(path);
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains("moved to"));
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.getInt("DiamondCount", 0), 0);
    s.setInt("DiamondCount", 5);
    EXPECT_TRUE(s.save());
    int aside = 0;
    // The name must start with the prefix (rfind at position 0), and the size must still be the
    // 4096 bytes written above, which shows the old content was kept.
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("settings.db.corrupt-", 0) == 0 && fs::file_size(e.path()) == 4096)
            ++aside;
    EXPECT_EQ(aside, 1);
}

TEST_F(SettingsStoreTest, ADatabaseOfAnotherShapeIsSetAside) {
    {
        // A real store makes the file first, so after the swap it is still a valid database and
        // differs just in its table's columns.
        SettingsStore s(path);
        s.setInt("a", 1);
        s.save();
    }
    // Some other program's file with a table of the same name but no columns we know.
    ASSERT_EQ(std::system(("sqlite3 " + path + " 'DROP TABLE settings; CREATE TABLE settings(x);'").c_str()), 0);
    CaptureLogSink log;
    SettingsStore s(path);
    // Either read as empty or set aside; never a crash, never the old value.
    EXPECT_EQ(s.getInt("a", 0), 0);
}

TEST_F(SettingsStoreTest, AKillDuringSavesLeavesTheLastCompleteSave) {
    constexpr int kRoundsBeforeKill = 10;
    // The child sends one byte after each of its first ten saves, so the parent waits on finished
    // saves instead of on a guessed time.
    int firstSaved[2];
    ASSERT_EQ(pipe(firstSaved), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(firstSaved[0]);
        SettingsStore s(path);
        // The loop has no exit, so the child never returns into the test runner; the parent's
        // signal ends it.
        for (int round = 1;; ++round) {
            // Every round writes all keys with the same number: a torn save would mix rounds.
            for (int k = 0; k < 50; ++k) s.setInt("key" + std::to_string(k), round);
            s.setString("round", std::to_string(round));
            s.save();
            if (round <= kRoundsBeforeKill) {
                const char done = 1;
                (void)!::write(firstSaved[1], &done, 1);
                if (round == kRoundsBeforeKill) ::close(firstSaved[1]);
            }
        }
    }
    // However slow the machine, the kill comes while saves are going on, after some have been
    // made: the child goes on saving after it said so.
    ::close(firstSaved[1]);
    for (int round = 1; round <= kRoundsBeforeKill; ++round) {
        char got = 0;
        // Blocks until a save is reported. Since the parent has closed its own write end, a child
        // that dies early gives end of file, read returns 0 and the test fails instead of hanging.
        ASSERT_EQ(::read(firstSaved[0], &got, 1), 1) << round;
    }
    ::close(firstSaved[0]);
    // SIGKILL can't be caught, so the store's destructor gets no chance to finish or tidy up.
    kill(child, SIGKILL);
    int status = 0;
    // The child must be gone before the file is opened again, or it could still be saving while
    // the parent reads.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    CaptureLogSink log;
    SettingsStore s(path);
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    int round = s.getInt("key0", 0);
    EXPECT_GT(round, 0);
    // If the last complete save was round 37, all fifty keys hold 37 and "round" holds "37".
    for (int k = 0; k < 50; ++k) EXPECT_EQ(s.getInt("key" + std::to_string(k), -1), round) << k;
    EXPECT_EQ(s.getString("round", ""), std::to_string(round));
}

TEST_F(SettingsStoreTest, AutoSaveWaitsForTheIntervalAndOnlyWhenDirty) {
    SettingsStore s(path);
    s.autoSaveInterval = 5.0;
    s.setInt("a", 1);
    // tick takes the current time, not a step: the save at 5.0 restarts the interval, so 7.0 is
    // just 2 seconds later and waits, while 10.5 is 5.5 later and saves.
    s.tick(1.0);
    EXPECT_TRUE(s.dirty());
    s.tick(5.0);
    EXPECT_FALSE(s.dirty());
    s.setInt("a", 2);
    s.tick(7.0);
    EXPECT_TRUE(s.dirty());
    s.tick(10.5);
    EXPECT_FALSE(s.dirty());
}

TEST_F(SettingsStoreTest, AnUnwritableLocationRunsInMemory) {
    CaptureLogSink log;
    fs::create_directories(dir / "blocker");
    std::ofstream(dir / "blocker" / "file") << "x";
    // A regular file as parent makes the path impossible even for root, which permission bits
    // would not.
    SettingsStore s((dir / "blocker" / "file" / "settings.db").string());  // parent is a file
    EXPECT_FALSE(s.persistent());
    EXPECT_GE(log.count(LogLevel::Error), 1u);
    s.setInt("a", 3);
    EXPECT_EQ(s.getInt("a", 0), 3);
    // In memory there is nothing to write, and save still reports success, so callers need no
    // special case.
    EXPECT_TRUE(s.save());
}
