// What the store does when the disk, the folder or another process gets in the way: the stored
// progress is never thrown away.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/FailingReadsVfs.h"
#include "common/TestDir.h"
#include "common/TmpfsMount.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class SettingsStoreRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::freshTestDir("runaway-recovery");
        path = (dir / "settings.db").string();
        Log::setConsoleEnabled(false);
    }
    void TearDown() override {
        Log::setConsoleEnabled(true);
        fs::remove_all(dir);
    }
    // Files set aside as corrupt beside the database.
    int asideCount(const fs::path& folder) const {
        int n = 0;
        for (auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++n;
        return n;
    }
    void seed(const std::string& at) {
        SettingsStore s(at);
        s.setInt("bestScore", 4200);
        s.setString("name", "Runner");
        ASSERT_TRUE(s.save());
    }
    fs::path dir;
    std::string path;
};

// A raw connection of another "process" (SQLite keeps its locks per file, across connections).
struct Connection {
    explicit Connection(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    ~Connection() { sqlite3_close(db); }
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    int count(const char* sql) {
        sqlite3_stmt* st = nullptr;
        int n = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    }
    sqlite3* db = nullptr;
};

}  // namespace

TEST_F(SettingsStoreRecoveryTest, AFileLockedByAnotherProcessIsWaitedForNeverSetAside) {
    seed(path);
    {
        // Held until the store has been refused the lock: the store waits and reads the values.
        Connection other(path);
        ASSERT_EQ(other.exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;"), SQLITE_OK);
        test_support::FailingReadsVfs vfs;  // the store's connection only, opened after this
        std::thread release([&] {
            while (vfs.locksRefused == 0) std::this_thread::yield();
            other.exec("PRAGMA locking_mode=NORMAL; SELECT 1 FROM settings;");
            sqlite3_close(other.db);
            other.db = nullptr;
        });
        CaptureLogSink log;
        SettingsStore s(path, 60000);
        release.join();
        EXPECT_GT(vfs.locksRefused, 0);
        EXPECT_EQ(s.getInt("bestScore", 0), 4200);
        EXPECT_EQ(log.count(LogLevel::Error), 0u);
    }
    {
        // Held for good: the file is left alone, nothing is written into it this session.
        Connection other(path);
        ASSERT_EQ(other.exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;"), SQLITE_OK);
        CaptureLogSink log;
        {
            SettingsStore s(path, 50);
            EXPECT_TRUE(log.contains("is left as it is"));
            EXPECT_EQ(s.getInt("bestScore", 0), 0);
            s.setInt("bestScore", 1);
            EXPECT_FALSE(s.save());
        }
    }
    EXPECT_EQ(asideCount(dir), 0);
    SettingsStore again(path);
    EXPECT_EQ(again.getInt("bestScore", 0), 4200);
    EXPECT_EQ(again.getString("name"), "Runner");
}

TEST_F(SettingsStoreRecoveryTest, ATableWithoutItsPrimaryKeyIsMigratedAndWideIntegersClamped) {
    {
        Connection old(path);
        ASSERT_EQ(old.exec("CREATE TABLE settings (key TEXT, kind INTEGER, value);"
                           "INSERT INTO settings VALUES ('bestScore', 0, 10), ('bestScore', 0, 20), ('name', 2, 'A'),"
                           "('bestScore', 0, 30), ('wide', 0, 9999999999), ('low', 0, -9999999999);"),
                  SQLITE_OK);
    }
    CaptureLogSink log;
    {
        SettingsStore s(path);
        EXPECT_EQ(s.getInt("bestScore", 0), 30);  // the newest row wins
        EXPECT_EQ(s.getString("name"), "A");
        EXPECT_EQ(s.getInt("wide", 0), INT_MAX);
        EXPECT_EQ(s.getInt("low", 0), INT_MIN);
        EXPECT_TRUE(log.contains("wide held 9999999999, beyond the integer range; clamped"));
        EXPECT_TRUE(log.contains("no primary key; migrated"));
        for (int i = 0; i < 5; ++i) {
            s.setInt("bestScore", 31 + i);
            ASSERT_TRUE(s.save());
        }
    }
    Connection check(path);
    EXPECT_EQ(check.count("SELECT count(*) FROM settings"), 4);  // one row per key, however many saves
    EXPECT_EQ(check.count("SELECT value FROM settings WHERE key = 'bestScore'"), 35);
    EXPECT_EQ(asideCount(dir), 0);
}

TEST_F(SettingsStoreRecoveryTest, SavesGoOffTheCallingThreadAndQuitWaitsForThem) {
    seed(path);
    CaptureLogSink log;
    SettingsStore s(path, 5000);
    Connection other(path);
    // Another writer holds the file: the saving frame hands over and goes on at once; the store's
    // writer waits for the lock, which is given back only after the hand-over returned.
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    s.setInt("bestScore", 4300);
    s.saveInBackground();
    EXPECT_FALSE(s.dirty());
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    EXPECT_TRUE(s.save());  // waits for the write
    EXPECT_EQ(other.count("SELECT value FROM settings WHERE key = 'bestScore'"), 4300);
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST_F(SettingsStoreRecoveryTest, AnAutosavingFrameReturnsWhileTheFileIsStillBusy) {
    seed(path);
    CaptureLogSink log;
    Engine engine(std::make_unique<SettingsStore>(path, 5000));
    Connection other(path);
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);  // held for as long as the test likes
    engine.store().setInt("bestScore", 4400);
    const uint64_t before = engine.store().handOvers();
    for (int f = 0; f < 6 * 60 && engine.store().handOvers() == before; ++f) engine.runFrame(1.0 / 60);
    // The autosave frame handed the change over and came back with the file still held: a frame
    // that waited for the write would have run into the busy time-out and a failed save.
    EXPECT_EQ(engine.store().handOvers(), before + 1);
    EXPECT_FALSE(engine.store().dirty());
    EXPECT_EQ(other.count("SELECT value FROM settings WHERE key = 'bestScore'"), 4200);
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    EXPECT_TRUE(engine.store().save());
    EXPECT_EQ(other.count("SELECT value FROM settings WHERE key = 'bestScore'"), 4400);
}

TEST_F(SettingsStoreRecoveryTest, AFullDiskAtStartUpKeepsTheFileAndItsValues) {
    test_support::TmpfsMount disk(dir / "disk", "256k");
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const std::string at = (dir / "disk/settings.db").string();
    seed(at);
    {
        // Fill the disk to the last byte.
        std::ofstream filler(dir / "disk/filler", std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    }
    std::ofstream(dir / "disk/filler2", std::ios::binary) << std::string(4096, 'x');
    CaptureLogSink log;
    {
        SettingsStore s(at);
        EXPECT_EQ(s.getInt("bestScore", 0), 4200);
        EXPECT_EQ(s.getString("name"), "Runner");
        EXPECT_TRUE(log.contains("cannot be written"));
        s.setInt("bestScore", 4300);
        EXPECT_FALSE(s.save());
        EXPECT_FALSE(s.save());
        fs::remove(dir / "disk/filler");
        EXPECT_TRUE(s.save());  // retried, now with room
        EXPECT_TRUE(log.contains("saved again"));
    }
    EXPECT_EQ(asideCount(dir / "disk"), 0);
    SettingsStore again(at);
    EXPECT_EQ(again.getInt("bestScore", 0), 4300);
    EXPECT_EQ(again.getString("name"), "Runner");
}

TEST_F(SettingsStoreRecoveryTest, AFailedSaveOnALittleDiskIsRecoveredByTruncatingTheLog) {
    test_support::TmpfsMount disk(dir / "disk", "96k");
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const std::string at = (dir / "disk/settings.db").string();
    // Values of a fixed size, so the file itself never grows after its first save; only the
    // write-ahead log does, until the disk is full.
    auto write = [](SettingsStore& s, int round) {
        s.setInt("bestScore", round);
        s.setString("pad", std::string(500, static_cast<char>('a' + round % 26)));
        return s.save();
    };
    {
        SettingsStore first(at);
        ASSERT_TRUE(write(first, 0));
    }
    CaptureLogSink log;
    int failed = 0;
    {
        SettingsStore s(at);
        for (int round = 1; round <= 40; ++round)
            if (!write(s, round)) ++failed;
    }
    EXPECT_EQ(failed, 0);
    SettingsStore again(at);
    EXPECT_EQ(again.getInt("bestScore", 0), 40);
}

TEST_F(SettingsStoreRecoveryTest, AReadOnlyFolderIsLoadedReadOnly) {
    test_support::TmpfsMount disk(dir / "disk", "256k");
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const std::string at = (dir / "disk/settings.db").string();
    seed(at);
    ASSERT_TRUE(disk.remountReadOnly());
    CaptureLogSink log;
    SettingsStore s(at);
    EXPECT_EQ(s.getInt("bestScore", 0), 4200);
    EXPECT_EQ(s.getString("name"), "Runner");
    s.setInt("bestScore", 4300);
    EXPECT_FALSE(s.save());
    EXPECT_FALSE(s.save());
    EXPECT_EQ(s.getInt("bestScore", 0), 4300);  // kept in memory
    EXPECT_EQ(asideCount(dir / "disk"), 0);
    EXPECT_EQ(log.count(LogLevel::Error), 1u);  // said once
}

namespace {

// Fills what is left of a disk to the last byte with a file of its own.
void fillDisk(const fs::path& filler) {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    out.close();
    std::ofstream(fs::path(filler).concat("-tail"), std::ios::binary) << std::string(4096, 'x');
}

std::uintmax_t sizeOr0(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

const char* const kLittleDisks[] = {"64k", "1m", "2m", "4m"};

}  // namespace

// A play session saves every few seconds for hours. The write-ahead log must not grow with the
// saves: left alone it takes a little disk's last byte, and then no save (nor the checkpoint that
// would free the log) can be written again.
TEST_F(SettingsStoreRecoveryTest, ManySavesKeepTheLogSmallOnLittleDisks) {
    for (const char* size : kLittleDisks) {
        SCOPED_TRACE(size);
        const fs::path folder = dir / (std::string("disk-") + size);
        test_support::TmpfsMount disk(folder, size);
        if (!disk.ok()) GTEST_SKIP() << disk.why();
        const std::string at = (folder / "settings.db").string();
        CaptureLogSink log;
        std::uintmax_t longestLog = 0;
        int failed = 0;
        {
            SettingsStore s(at);
            for (int round = 0; round < 1200; ++round) {
                s.setInt("bestScore", round);
                s.setString("VELMO_ALIVE", std::to_string(1700000000 + round));
                s.setString("pad", std::string(300, static_cast<char>('a' + round % 26)));
                if (!s.save()) ++failed;
                longestLog = std::max(longestLog, sizeOr0(at + "-wal"));
            }
        }
        EXPECT_EQ(failed, 0);
        EXPECT_LE(longestLog, 96u * 1024);  // 64 KiB and the save that went past them
        EXPECT_EQ(log.count(LogLevel::Error), 0u);
        SettingsStore again(at);
        EXPECT_EQ(again.getInt("bestScore", 0), 1199);
    }
}

// Another writer fills the disk to the last byte. The store keeps some room in reserve, as much
// as a save of the whole file takes, which it gives back for the save and the checkpoint that
// need it; once the disk has room again, saving goes on and nothing kept in memory is lost.
TEST_F(SettingsStoreRecoveryTest, SavingResumesOnceAFullDiskHasRoomAgain) {
    for (const char* size : kLittleDisks) {
        SCOPED_TRACE(size);
        // A long text rewritten at every change, as the reporter's pending entries are, where the
        // disk can hold one.
        const size_t longText = std::string(size) == "64k" ? 0 : 100 * 1024;
        const fs::path folder = dir / (std::string("disk-") + size);
        test_support::TmpfsMount disk(folder, size);
        if (!disk.ok()) GTEST_SKIP() << disk.why();
        const std::string at = (folder / "settings.db").string();
        CaptureLogSink log;
        {
            SettingsStore s(at);
            s.setInt("bestScore", 1);
            s.setString("pending", std::string(longText, 'a'));
            ASSERT_TRUE(s.save());
            ASSERT_TRUE(s.save());  // the reserve follows the file's size after a save
            fillDisk(folder / "filler");
            // New keys, so that the file itself must grow by a page or more.
            for (int k = 0; k < 24; ++k) s.setString("key" + std::to_string(k), std::string(120, 'k'));
            s.setString("pending", std::string(longText, 'b'));
            s.setInt("bestScore", 2);
            const bool savedWhileFull = s.save();
            // A 64-KiB disk has no room for a reserve besides the file and its log's index.
            if (std::string(size) != "64k") {
                EXPECT_TRUE(savedWhileFull) << "the reserve was not given back";
            }
            for (int round = 3; round < 20; ++round) {
                s.setInt("bestScore", round);
                s.save();
            }
            fs::remove(folder / "filler");
            s.setInt("bestScore", 20);
            EXPECT_TRUE(s.save());
            s.setInt("bestScore", 21);
            EXPECT_TRUE(s.save());
        }
        EXPECT_FALSE(log.contains("closing with changes that could not be saved"));
        SettingsStore again(at);
        EXPECT_EQ(again.getInt("bestScore", 0), 21);
        EXPECT_EQ(again.getString("key23"), std::string(120, 'k'));
        EXPECT_EQ(again.getString("pending"), std::string(longText, 'b'));
        EXPECT_EQ(asideCount(folder), 0);
    }
}

// A storage device that fails a few reads now and then: the store reads again instead of starting
// on defaults, and while the file could not be read nothing of this session is written over it;
// once it reads, its values are taken and saving goes on.
TEST_F(SettingsStoreRecoveryTest, AReadErrorAtOpenIsReadAgainAndNeverSavedOver) {
    seed(path);
    test_support::FailingReadsVfs vfs;
    CaptureLogSink log;
    {
        vfs.failReads = 3;
        SettingsStore s(path);
        EXPECT_EQ(vfs.failed, 3);
        EXPECT_EQ(s.getInt("bestScore", 0), 4200);
        EXPECT_EQ(s.getString("name"), "Runner");
        EXPECT_FALSE(log.contains("cannot be read"));
        s.setInt("bestScore", 4300);
        EXPECT_TRUE(s.save());
    }
    {
        // Failing for longer than start-up waits: the session starts on defaults, the file stays.
        vfs.failReads = 1'000'000;
        SettingsStore s(path);
        EXPECT_TRUE(log.contains("cannot be read"));
        EXPECT_EQ(s.getInt("bestScore", 0), 0);
        s.setInt("bestScore", 7);    // made on a default: must not replace the stored value
        s.setInt("musicVolume", 3);  // a key the file does not have
        EXPECT_FALSE(s.save());
        {
            vfs.failReads = 0;
            Connection other(path);
            EXPECT_EQ(other.count("SELECT value FROM settings WHERE key = 'bestScore'"), 4300);
            EXPECT_EQ(other.count("SELECT count(*) FROM settings WHERE key = 'musicVolume'"), 0);
        }
        // The device reads again: the next save reads the file first and takes its values.
        EXPECT_TRUE(s.save());
        EXPECT_EQ(s.getInt("bestScore", 0), 4300);
        EXPECT_EQ(s.getString("name"), "Runner");
        EXPECT_EQ(s.getInt("musicVolume", 0), 3);
        s.setInt("bestScore", 4400);
        EXPECT_TRUE(s.save());
    }
    SettingsStore again(path);
    EXPECT_EQ(again.getInt("bestScore", 0), 4400);
    EXPECT_EQ(again.getInt("musicVolume", 0), 3);
    EXPECT_EQ(again.getString("name"), "Runner");
    EXPECT_EQ(asideCount(dir), 0);
}
