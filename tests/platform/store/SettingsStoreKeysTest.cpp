// Key handles, transient keys and unchanged writes of the settings store.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "common/FailingReadsVfs.h"
#include "common/TestDir.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/StoreKey.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

StoreKey kScore{"score"};
StoreKey kSignal{"signal", KeyLife::Transient};
StoreKey kName{"name"};

class SettingsStoreKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::freshTestDir("runaway-store-keys");
        path = (dir / "settings.db").string();
        Log::setConsoleEnabled(false);
    }
    void TearDown() override {
        Log::setConsoleEnabled(true);
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string path;
};

TEST_F(SettingsStoreKeysTest, AHandleReadsWhatItsStoreHoldsWhicheverWayItWasWritten) {
    SettingsStore a, b;
    EXPECT_EQ(a.getInt(kScore, -1), -1);  // absent: the default, and nothing created
    EXPECT_FALSE(a.hasKey("score"));
    a.setInt("other", 1);  // another key made: still absent
    EXPECT_FALSE(a.hasKey(kScore));
    a.setInt("score", 5);  // by name, after the handle looked twice
    EXPECT_EQ(a.getInt(kScore, -1), 5);
    b.setInt(kScore, 9);  // the same handle in another store
    EXPECT_EQ(b.getInt("score", -1), 9);
    EXPECT_EQ(a.getInt(kScore, -1), 5);
    a.setInt(kScore, 6);
    EXPECT_EQ(a.getInt("score", -1), 6);
    EXPECT_EQ(b.getInt(kScore, -1), 9);
    // Types as by name: another type replaces the value, the wrong type reads the default.
    a.setString(kScore, "six");
    EXPECT_EQ(a.getInt(kScore, -1), -1);
    ASSERT_NE(a.findString(kScore), nullptr);
    EXPECT_EQ(*a.findString(kScore), "six");
    a.setFloat(kScore, 0.5f);
    EXPECT_EQ(a.getFloat(kScore, 0), 0.5f);
    EXPECT_EQ(a.kind("score"), SettingsStore::Kind::Float);
    // A store made where an old one was is another store to the handle.
    auto c = std::make_unique<SettingsStore>();
    c->setInt(kScore, 1);
    c = std::make_unique<SettingsStore>();
    EXPECT_EQ(c->getInt(kScore, -1), -1);
    c->setInt(kScore, 2);
    EXPECT_EQ(c->getInt("score", -1), 2);
}

TEST_F(SettingsStoreKeysTest, TransientKeysAreNeverWrittenNorReadFromTheFile) {
    {
        // An older build saved a signal that is transient now.
        SettingsStore old(path);
        old.setInt("pause", 2);
        old.setInt("score", 100);
        ASSERT_TRUE(old.save());
    }
    {
        SettingsStore s(path, 2000, {"pause"});
        EXPECT_FALSE(s.hasKey("pause"));  // not this process's signal
        EXPECT_EQ(s.getInt("score", 0), 100);
        s.setInt("pause", 1);  // transient by the store's list
        s.setInt(kSignal, 3);  // transient by its handle
        s.setInt(kScore, 101);
        EXPECT_EQ(s.getInt("pause", 0), 1);
        EXPECT_EQ(s.getInt("signal", 0), 3);
        ASSERT_TRUE(s.save());
        s.setInt(kSignal, 4);
        s.setInt("pause", 5);
        EXPECT_FALSE(s.dirty());
    }
    SettingsStore reopened(path);  // told of no transient key: sees what the file holds
    EXPECT_EQ(reopened.getInt("score", 0), 101);
    EXPECT_EQ(reopened.getInt("pause", 0), 2);  // the old row, never written over
    EXPECT_FALSE(reopened.hasKey("signal"));
}

// A file that could be read only later: its values are taken then, but not its transient ones,
// which would put an older build's signal into a running game.
TEST_F(SettingsStoreKeysTest, AFileReadLateBringsNoTransientValue) {
    {
        SettingsStore old(path);
        old.setInt("pause", 2);
        old.setInt("score", 100);
        ASSERT_TRUE(old.save());
    }
    test_support::FailingReadsVfs vfs;
    CaptureLogSink log;
    vfs.failReads = 1'000'000;
    SettingsStore s(path, 2000, {"pause"});
    ASSERT_FALSE(s.hasKey("score"));  // started on defaults
    s.setInt("pause", 1);
    s.setInt(kSignal, 3);
    vfs.failReads = 0;
    EXPECT_TRUE(s.save());  // reads the file first
    EXPECT_EQ(s.getInt("score", 0), 100);
    EXPECT_EQ(s.getInt("pause", 0), 1);
    EXPECT_EQ(s.getInt(kSignal, 0), 3);
}

TEST_F(SettingsStoreKeysTest, AWriteOfTheValueAKeyHoldsMarksNothingToSave) {
    SettingsStore s(path);
    s.setInt("i", 3);
    s.setFloat("f", 0.25f);
    s.setFloat("nan", std::nanf(""));
    s.setString("s", "text");
    s.setInt(kName, 0);
    ASSERT_TRUE(s.save());
    const uint64_t before = s.handOvers();
    struct Case {
        const char* what;
        void (*write)(SettingsStore&);
        bool changes;
    };
    const Case cases[] = {
        {"same int", [](SettingsStore& t) { t.setInt("i", 3); }, false},
        {"same float", [](SettingsStore& t) { t.setFloat("f", 0.25f); }, false},
        {"same NaN", [](SettingsStore& t) { t.setFloat("nan", std::nanf("")); }, false},
        {"same string", [](SettingsStore& t) { t.setString("s", "text"); }, false},
        {"same through a handle", [](SettingsStore& t) { t.setInt(kName, 0); }, false},
        {"another int", [](SettingsStore& t) { t.setInt("i", 4); }, true},
        {"another type, same number", [](SettingsStore& t) { t.setFloat("i", 4.0f); }, true},
        {"another float", [](SettingsStore& t) { t.setFloat("f", 0.0f); }, true},
        {"-0 for +0", [](SettingsStore& t) { t.setFloat("f", -0.0f); }, true},
        {"another string", [](SettingsStore& t) { t.setString("s", "texts"); }, true},
        {"a new key at what a reader defaults to", [](SettingsStore& t) { t.setInt("new", 0); }, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(s.save());
        c.write(s);
        EXPECT_EQ(s.dirty(), c.changes) << c.what;
    }
    EXPECT_EQ(s.handOvers() - before, 5u);  // one save for each change before the last
}

}  // namespace
