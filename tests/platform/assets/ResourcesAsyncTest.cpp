/*
 * Tests how Resources finds files by name and type, and when asynchronous loads finish. The
 * fixture fills a temporary asset folder, makes it the root for the test and captures the log.
 * With an Engine alive a request stays open until the next frame; without one it is done when the
 * call returns.
 */
#include <gtest/gtest.h>

#include "platform/assets/AssetsTestUtil.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace {

using assets_test::writeFile;
using platform::Asset;
using platform::Resources;
using platform::ResourceType;
using platform::TextAsset;

class ResourcesAsync : public ::testing::Test {
protected:
    ResourcesAsync() : root("runaway_res_async"), scoped(root.path()) {
        writeFile(root.path() / "Resources/Texts/hello.txt", "hello");
        writeFile(root.path() / "Resources/ui/atlas.png", "PNG");
        // A decoy: without its last extension it is named atlas.meta, so a search for ui/atlas
        // must not pick it, which the contents "other" would show.
        writeFile(root.path() / "Resources/ui/atlas.meta.png", "other");
        writeFile(root.path() / "Resources/AESKey.bytes", "key=k\niv=i\n");
    }
    // The order matters: scoped is built from root's path, and members are destroyed in reverse,
    // so the folder outlives the setting.
    assets_test::TempRoot root;
    assets_test::ScopedAssetsRoot scoped;
    platform::CaptureLogSink log;
};

std::string textOf(const std::shared_ptr<Asset>& a) {
    auto t = std::dynamic_pointer_cast<TextAsset>(a);
    return t ? t->text() : "<null>";
}

TEST_F(ResourcesAsync, TypedLoadsFindTheirFilesAndMissingOnesAreQuietNulls) {
    const struct {
        const char* name;
        ResourceType type;
        const char* text;
    } cases[] = {
        {"Texts/hello", ResourceType::Text, "hello"},  {"Texts/hello", ResourceType::Any, "hello"},
        {"ui/atlas", ResourceType::Any, "PNG"},      // any extension for the generic type
        {"ui/atlas", ResourceType::Text, "<null>"},  // but not for text
        {"Texts/absent", ResourceType::Any, "<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textOf(Resources::load(c.name, c.type)), c.text);
    }
    EXPECT_EQ(Resources::load("ui/atlas")->name(), "atlas");
    // The missing file and the type mismatch above must not count as errors; the refusals below
    // must.
    EXPECT_EQ(log.count(platform::LogLevel::Error), 0u);
    // Names that leave the folder and key assets are refused, and say so.
    for (const char* bad : {"../outside", "/etc/passwd", "Texts/../../x"}) EXPECT_EQ(Resources::load(bad), nullptr);
    EXPECT_EQ(Resources::load("AESKey", ResourceType::KeyAsset), nullptr);
    // Three bad names and one key asset make four. The key file exists, so its error is not about
    // a missing file.
    EXPECT_EQ(log.count(platform::LogLevel::Error), 4u);
}

TEST_F(ResourcesAsync, AsyncLoadCompletesInTheNextFrameBeforeRoutinesResume) {
    struct Loader : platform::Script {
        std::string got;
        unsigned long long frame = 0;
        void start() override { startRoutine(run()); }
        platform::Routine run() {
            auto request = Resources::loadAsync("Texts/hello", ResourceType::Text);
            co_await platform::WaitFor{request};
            got = textOf(request->asset());
            frame = platform::Time::frameCount();
        }
    };
    platform::Engine engine;
    auto* loader = engine.createNode("Loader")->addComponent<Loader>();
    auto direct = Resources::loadAsync("Texts/absent");
    EXPECT_FALSE(direct->isDone());
    engine.runFrame(1.0 / 60);  // starts the routine: its request is queued
    EXPECT_TRUE(direct->isDone());
    EXPECT_EQ(direct->asset(), nullptr);
    EXPECT_TRUE(loader->got.empty());
    // Frame 1 finished direct, started the routine and left its request pending. Frame 2 completes
    // that request first and then resumes the routine, which reads the text and notes frame 2.
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(loader->got, "hello");
    EXPECT_EQ(loader->frame, 2u);
}

TEST_F(ResourcesAsync, WithoutAnEngineAsyncLoadsAreDoneAtOnce) {
    auto request = Resources::loadAsync("Texts/hello", ResourceType::Text);
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(textOf(request->asset()), "hello");
}

}  // namespace
