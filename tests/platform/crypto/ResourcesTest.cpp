// Built-in resources live here with the key assets they serve.
#include <gtest/gtest.h>

#include <fstream>

#include "CryptoTestUtil.h"
#include "common/TestDir.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;
using crypto_test::ScopedEnv;
using platform::Resources;

namespace {

// The temporary stream is closed at the end of the statement, so the content is on disk before the
// caller reads it. Binary mode keeps CR LF as given.
void write(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A private assets root with a few resources and a separate key folder.
class ResourcesTest : public ::testing::Test {
protected:
    // The files come first, then the environment that points at them. Individual tests add a key
    // folder on top where they need one.
    void SetUp() override {
        root = test_support::freshTestDir("runaway_resources");
        write(root / "assets/Resources/Texts/hello.txt", "hello\n");
        // The explicit length is needed because the data starts with a zero byte, at which a C
        // string would end.
        write(root / "assets/Resources/data.bytes", std::string("\x00\x01\xff", 3));
        write(root / "assets/Resources/AESKey.bytes", "# dev\nkey=dev-key\niv=dev-iv\n");
        write(root / "keys/AESKey.bytes", "key=deploy-key\r\niv=deploy-iv\r\n");
        // This is what "../../outside" would reach from the resource folder, so a missing check
        // would find a real file.
        write(root / "outside.txt", "secret");
        assets.emplace("RUNAWAY_ASSETS", (root / "assets").string());
        keys.emplace("RUNAWAY_KEY_DIR", std::nullopt);
    }
    // The environment scopes end in the reverse order of their creation, before the folder they
    // refer to is removed.
    void TearDown() override {
        keys.reset();
        assets.reset();
        fs::remove_all(root);
    }

    fs::path root;
    // Optional because the value depends on root, which is not known until SetUp runs.
    std::optional<ScopedEnv> assets;
    std::optional<ScopedEnv> keys;
    platform::CaptureLogSink log;
};

}  // namespace

TEST_F(ResourcesTest, LoadsTextAndBytesByNameWithoutExtension) {
    EXPECT_EQ(Resources::assetsRoot(), root / "assets");
    EXPECT_EQ(Resources::loadText("Texts/hello"), "hello\n");
    EXPECT_EQ(Resources::loadBytes("data"), (std::vector<std::uint8_t>{0x00, 0x01, 0xff}));
    EXPECT_EQ(log.count(platform::LogLevel::Error), 0u);
}

TEST_F(ResourcesTest, MissingResourceIsEmptyAndLogsItsName) {
    EXPECT_FALSE(Resources::loadText("Texts/absent").has_value());
    EXPECT_TRUE(log.contains("\"Texts/absent\""));
    // The message also names the folder that was searched.
    EXPECT_TRUE(log.contains((root / "assets/Resources").string()));
}

// Names must be in one plain relative form. "./Texts/hello" and "Texts//hello" would lead to an
// existing file and are refused all the same, as are back slashes, drive letters and a trailing
// slash.
TEST_F(ResourcesTest, RefusesNamesThatLeaveTheResourceFolder) {
    for (const char* name : {"../outside", "../../outside", "Texts/../../outside", "/etc/passwd", "", "Texts/",
                             "./Texts/hello", "Texts//hello", "Texts\\..\\hello", "C:/x"}) {
        SCOPED_TRACE(name);
        log.clear();
        EXPECT_FALSE(Resources::loadText(name).has_value());
        EXPECT_FALSE(Resources::loadKeyAsset(name).has_value());
        // One error from each of the two loaders; the log is cleared for each name so that counts
        // do not add up.
        EXPECT_EQ(log.count(platform::LogLevel::Error), 2u);
    }
}

TEST_F(ResourcesTest, KeyAssetComesFromTheKeyFolderWhenOneIsSet) {
    const auto dev = Resources::loadKeyAsset("AESKey");
    ASSERT_TRUE(dev.has_value());
    EXPECT_EQ(dev->key, "dev-key");
    EXPECT_EQ(dev->iv, "dev-iv");

    // Lives until the end of the test body, so it is undone before TearDown ends the outer scope
    // for the same variable.
    ScopedEnv keyDir("RUNAWAY_KEY_DIR", (root / "keys").string());
    EXPECT_EQ(Resources::keyFolder(), root / "keys");
    const auto deployed = Resources::loadKeyAsset("AESKey");
    ASSERT_TRUE(deployed.has_value());
    EXPECT_EQ(deployed->key, "deploy-key");  // CR LF line ends are not part of the value
    EXPECT_EQ(deployed->iv, "deploy-iv");
}

// Once a key folder is set, a missing key there is a failure, even when the resource folder has
// one. Otherwise a deployment with a forgotten file would quietly run on development keys.
TEST_F(ResourcesTest, KeyFolderWithoutTheAssetNeverFallsBackToDevelopmentKeys) {
    ScopedEnv keyDir("RUNAWAY_KEY_DIR", (root / "keys").string());
    EXPECT_FALSE(Resources::loadKeyAsset("DESKey").has_value());
    // Now a development key exists, and the second load must still refuse it.
    write(root / "assets/Resources/DESKey.bytes", "key=devdes01\niv=devdes02\n");
    EXPECT_FALSE(Resources::loadKeyAsset("DESKey").has_value());
    EXPECT_TRUE(log.contains("key folder"));
}

// The cases are a missing iv, a missing key, a repeated key, an unknown field and a line without
// "=". The log may say that the asset is broken but must not repeat any of these values.
TEST_F(ResourcesTest, MalformedKeyAssetIsRefusedWithoutShowingItsContent) {
    const char* files[] = {"key=only-a-key\n", "iv=only-an-iv\n", "key=a\nkey=b\niv=c\n", "key=a\niv=b\nextra=zz\n",
                           "garbage-content\n"};
    for (const char* content : files) {
        SCOPED_TRACE(content);
        log.clear();
        write(root / "assets/Resources/Broken.bytes", content);
        EXPECT_FALSE(Resources::loadKeyAsset("Broken").has_value());
        EXPECT_EQ(log.count(platform::LogLevel::Error), 1u);
        for (const char* secret : {"only-a-key", "only-an-iv", "garbage-content", "zz"}) {
            EXPECT_FALSE(log.contains(secret)) << secret;
        }
    }
}

// Nothing is cached, so a replaced key file takes effect at the next load without a restart.
TEST_F(ResourcesTest, KeyAssetIsReadAgainOnEveryUse) {
    ASSERT_EQ(Resources::loadKeyAsset("AESKey")->key, "dev-key");
    write(root / "assets/Resources/AESKey.bytes", "key=rotated\niv=dev-iv\n");
    EXPECT_EQ(Resources::loadKeyAsset("AESKey")->key, "rotated");
}

TEST(ResourcesRoot, FallsBackToTheSourceTreeAssets) {
    ScopedEnv unset("RUNAWAY_ASSETS", std::nullopt);
    // The test binary has no assets folder beside it, so the source tree's one serves.
    EXPECT_EQ(Resources::assetsRoot(), fs::path(RUNAWAY_SOURCE_DIR) / "assets");
    // Relies on the source tree itself holding an AESKey asset.
    EXPECT_TRUE(Resources::find("AESKey", platform::ResourceType::KeyAsset).has_value());
}
