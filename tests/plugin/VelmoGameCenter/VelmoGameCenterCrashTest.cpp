// A game killed between sending a batch and hearing back loses nothing: the batch was on disk
// before it left, so the next start sends it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/store/SettingsStore.h"
#include "platform/store/Store.h"
#include "plugin/Data/Json/JArray.h"
#include "plugin/VelmoGameCenter/BackendFixture.h"

namespace {

namespace fs = std::filesystem;
using reporter_test::BackendFixture;
using VelmoPlugin::JArray;
using VelmoPlugin::VelmoGameCenter::VelmoGameCenter;

class ReporterCrash : public BackendFixture {
protected:
    std::unique_ptr<platform::SettingsStore> makeStore() override {
        if (storeDir.empty()) storeDir = reporter_test::freshTempDir("store");
        return std::make_unique<platform::SettingsStore>((storeDir / storeName).string());
    }
    void TearDown() override {
        BackendFixture::TearDown();
        std::error_code ec;
        fs::remove_all(storeDir, ec);
    }
    // What a kill leaves: the database files as they are on disk at this moment. The store's
    // writer may copy the log into the file meanwhile: the log is taken first, so the file taken
    // after it holds at least what the log's start held (a kill sees both at one moment).
    void snapshotDisk(const std::string& to) {
        for (const char* suffix : {"-wal", ""}) {
            const fs::path from = storeDir / (storeName + suffix);
            if (fs::exists(from)) fs::copy_file(from, storeDir / (to + suffix), fs::copy_options::overwrite_existing);
        }
    }

    fs::path storeDir;
    std::string storeName = "settings.sqlite";
};

TEST_F(ReporterCrash, KillBetweenSendAndAnswerResendsTheBatchOnNextStart) {
    backend->setDelayMs(60000);  // the answer never comes before the kill
    backend->injectFault(devbackend::Fault::Delay);
    VelmoGameCenter::Init(config);
    VelmoGameCenter::SetAccount("player-7", "player-7");
    ASSERT_TRUE(pumpUntil([&] { return VelmoGameCenter::Uploading() && reports() == 1; }));
    const std::string sid = VelmoGameCenter::SessionID();
    snapshotDisk("killed.sqlite");

    // The process dies here; the next one starts from what was on disk.
    VelmoGameCenter::ResetProcessState();
    engine.reset();
    storeName = "killed.sqlite";
    engine = std::make_unique<platform::Engine>(makeStore());
    engine->makeCurrent();
    clock.install();
    startBackend(devbackend::CertKind::Trusted);
    clock.seconds += 5;
    VelmoGameCenter::Init(config);
    // No alive stamp reached the disk before the kill, so a new session opens after the old batch.
    EXPECT_NE(VelmoGameCenter::SessionID(), sid);
    EXPECT_EQ(VelmoGameCenter::PendingCount(), 3u);
    ASSERT_TRUE(deliverAll());

    const auto entries = backend->entries();
    ASSERT_EQ(entries.size(), 5u);  // the backend stored the first send before its answer was lost
    EXPECT_NE(entries[0].text.find("\"open\""), std::string::npos);
    EXPECT_NE(entries[1].text.find("\"login\""), std::string::npos);
    EXPECT_EQ(entries[2].text, entries[0].text);
    EXPECT_EQ(entries[3].text, entries[1].text);
    EXPECT_FALSE(entries[0].repeat);
    EXPECT_TRUE(entries[2].repeat);
    EXPECT_TRUE(entries[3].repeat);
    EXPECT_NE(entries[4].text.find(VelmoGameCenter::SessionID()), std::string::npos);
    EXPECT_FALSE(entries[4].repeat);
    EXPECT_EQ(platform::Store::getString(VelmoGameCenter::PREF_SE_LOG), "[]");
}

}  // namespace
