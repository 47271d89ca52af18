/*
 * Writes a small archive with BundleWriter, then opens it through Bundle from a file, from memory
 * and asynchronously. Assets are looked up by path, stem or name, optionally narrowed by type,
 * while scenes are only listed. Broken input is expected to give null and a logged error, so the
 * tests check the captured log together with the results.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/assets/AssetsTestUtil.h"
#include "platform/assets/Bundle.h"
#include "platform/assets/BundleWriter.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace {

using platform::Bundle;
using platform::BundleWriter;
using platform::ResourceType;
using platform::TextAsset;
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A null asset and one that is not text both give "<null>", which lets a table expect a miss as
// plain text.
std::string textOf(const std::shared_ptr<platform::Asset>& a) {
    auto t = std::dynamic_pointer_cast<TextAsset>(a);
    return t ? t->text() : "<null>";
}

class BundleTest : public ::testing::Test {
protected:
    BundleTest() : root("runaway_bundle") {
        file = root.path() / "ui_!_atlas";
        // Two entries share the stem "atlas" but differ in folder and type, so lookups can show
        // which one wins.
        EXPECT_TRUE(BundleWriter::write(
            file, {BundleWriter::text("ui/atlas.png", "PNG"), BundleWriter::text("texts/atlas.json", "{\"a\":1}"),
                   BundleWriter::text("Scenes/GameScene.scene", ""), BundleWriter::text("Scenes/MenuScene.scene", ""),
                   BundleWriter::text("texts/long.txt", std::string(5000, 'x'))}));
    }
    assets_test::TempRoot root;
    fs::path file;
    // Members exist before the constructor body runs, so errors logged while the archive is
    // written are captured too.
    platform::CaptureLogSink log;
};

TEST_F(BundleTest, FindsAssetsByPathStemOrNameAndListsScenes) {
    auto bundle = Bundle::loadFromFile(file);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->allScenePaths(), (std::vector<std::string>{"Scenes/GameScene.scene", "Scenes/MenuScene.scene"}));
    EXPECT_TRUE(bundle->isStreamedSceneBundle());
    const struct {
        const char* name;
        ResourceType type;
        const char* text;
    } cases[] = {
        {"atlas", ResourceType::Any, "PNG"},  // first in archive order
        {"atlas", ResourceType::Text, "{\"a\":1}"},
        {"texts/atlas", ResourceType::Any, "{\"a\":1}"},
        {"ui/atlas.png", ResourceType::Any, "PNG"},
        {"Atlas", ResourceType::Any, "<null>"},  // exact case
        {"absent", ResourceType::Any, "<null>"},
        {"GameScene", ResourceType::Any, "<null>"},  // scenes are not assets
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textOf(bundle->loadAsset(c.name, c.type)), c.text);
    }
    EXPECT_EQ(bundle->loadAsset("long")->name(), "long");
    EXPECT_EQ(textOf(bundle->loadAsset("long")).size(), 5000u);

    auto kept = bundle->loadAsset("atlas");
    bundle->unload();
    EXPECT_FALSE(bundle->isOpen());
    EXPECT_EQ(textOf(kept), "PNG");  // loaded assets outlive the archive
    EXPECT_EQ(bundle->loadAsset("atlas"), nullptr);
    // Names that are not found, and a load after unload, return null without logging an error.
    EXPECT_EQ(log.count(platform::LogLevel::Error), 0u);
}

TEST_F(BundleTest, CorruptArchivesAndDamagedEntriesAreLoggedNulls) {
    std::vector<std::uint8_t> good = readAll(file);
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<std::uint8_t> garbage(300, 0x5A);
    // Half an archive, a run of equal bytes and no bytes at all are each refused, with one error
    // apiece.
    for (const auto& bytes : {truncated, garbage, std::vector<std::uint8_t>()})
        EXPECT_EQ(Bundle::loadFromMemory(bytes, "bad"), nullptr);
    EXPECT_EQ(log.count(platform::LogLevel::Error), 3u);
    EXPECT_TRUE(log.contains("Bundle: [bad] is not a bundle"));
    EXPECT_EQ(Bundle::loadFromFile(root.path() / "absent"), nullptr);

    // Flip a byte inside the deflated data of "texts/long.txt": the archive opens, the entry fails.
    std::vector<std::uint8_t> damaged = good;
    const std::string marker = "texts/long.txt";
    // The search stops at the first place the name occurs, which is the one followed by the
    // entry's data; a few bytes past the name therefore lie inside that data.
    auto at = std::search(damaged.begin(), damaged.end(), marker.begin(), marker.end());
    ASSERT_NE(at, damaged.end());
    *(at + static_cast<long>(marker.size()) + 4) ^= 0xFF;
    // Drops the errors from the refused archives, so the message checked below comes from this
    // one.
    log.clear();
    auto bundle = Bundle::loadFromMemory(damaged, "damaged");
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->loadAsset("long"), nullptr);
    EXPECT_TRUE(log.contains("Bundle: [damaged] entry texts/long.txt is damaged"))
        << (log.entries.empty() ? "" : log.entries.back().text);
    // The damage stays within its entry; the others can still be read.
    EXPECT_EQ(textOf(bundle->loadAsset("ui/atlas.png")), "PNG");
}

TEST_F(BundleTest, AsyncOpenAndLoadCompleteInLaterFrames) {
    // Requests complete when a frame runs, so the test needs an engine even though it creates no
    // nodes.
    platform::Engine engine;
    auto create = Bundle::loadFromMemoryAsync(readAll(file), "async");
    EXPECT_FALSE(create->isDone());
    engine.runFrame(1.0 / 60);
    ASSERT_TRUE(create->isDone());
    ASSERT_NE(create->bundle(), nullptr);
    auto load = create->bundle()->loadAssetAsync("atlas", ResourceType::Text);
    // Opening and loading are separate requests, and each needs a frame of its own here.
    EXPECT_FALSE(load->isDone());
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(textOf(load->asset()), "{\"a\":1}");
}

}  // namespace
