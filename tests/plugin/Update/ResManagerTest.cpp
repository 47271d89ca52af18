/*
 * Tests a resource loader that lets files in a download directory take the place of built-in and
 * packaged ones. The fixture is built anew for each test and fills three folders with overlapping
 * names but different contents, so the text that comes back tells which source answered. The tree
 * has to exist before the first ResManager::Ins(), because the manager lists the downloads when it
 * is created. Calls through UResources and through the manager work on the same instance and
 * caches. Queued loads and the clean-up after a scene change advance with engine frames, which the
 * tests step by hand to see the state in between.
 */
#include <gtest/gtest.h>

#include "platform/assets/Bundle.h"
#include "platform/assets/BundleWriter.h"
#include "platform/net/WebRequest.h"
#include "platform/scene/Engine.h"
#include "plugin/Update/ResManager.h"
#include "plugin/Update/UResources.h"
#include "plugin/Update/UpdateTestUtil.h"

namespace {

using assets_test::writeFile;
using platform::BundleWriter;
using platform::ResourceType;
using platform::TextAsset;
using VelmoPlugin::Update::AssetPtr;
using VelmoPlugin::Update::ResManager;
using VelmoPlugin::Update::UResources;
namespace fs = std::filesystem;

// The cast gives null for a missing asset and for one that is not text, so both compare as
// "<null>" instead of crashing the test.
std::string textOf(const AssetPtr& a) {
    auto t = std::dynamic_pointer_cast<TextAsset>(a);
    return t ? t->text() : "<null>";
}

class ResManagerTest : public ::testing::Test {
protected:
    ResManagerTest() : root("runaway_resmanager") {
        // A bundle's file name is its resource path with "/" written as "_!_", so this file
        // answers for "ui/atlas". The built-in resources hold the same path with other text.
        BundleWriter::write(root.update() / "ui_!_atlas", {BundleWriter::text("atlas.txt", "bundled atlas")});
        BundleWriter::write(root.update() / "GameScene", {BundleWriter::text("Scenes/GameScene.scene", "")});
        // The scene inside does not carry the name of the file, and no builder is registered for
        // "OtherScene" either, so a request for it has nothing to succeed with.
        BundleWriter::write(root.update() / "OtherScene", {BundleWriter::text("Scenes/Else.scene", "")});
        writeFile(root.update() / "language", "zht");
        writeFile(root.update() / "Config.json", "downloaded config");
        fs::create_directories(root.update() / "folder");
        // Outside the download directory: must never be reached through the loader.
        BundleWriter::write(root.data() / "secret", {BundleWriter::text("secret.txt", "SECRET")});
        // The link points at a well-formed bundle. Following it would yield "SECRET", so a null
        // result shows that the link was refused and not that its target was broken.
        fs::create_symlink(root.data() / "secret", root.update() / "evil");
        writeFile(root.resources() / "ui/atlas.txt", "built-in atlas");
        writeFile(root.resources() / "Texts/hello.txt", "hello");
        writeFile(root.streaming() / "language.txt", "en");
        writeFile(root.streaming() / "Config.json", "packaged config");
        // GameScene has a builder and a downloaded bundle, MenuScene a builder alone. Together
        // they cover both ways in which a scene request can be granted.
        engine.scenes().registerScene("GameScene", [](platform::Engine&) {});
        engine.scenes().registerScene("MenuScene", [](platform::Engine&) {});
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(1.0 / 60);
    }

    // Members are built in this order and destroyed in reverse, so the directories are set up
    // before the engine and outlive it.
    update_test::LoaderRoot root;
    platform::CaptureLogSink log;
    platform::Engine engine;
};

TEST_F(ResManagerTest, InsCreatesOneSurvivingInstanceThatListsTheDownloadDirectory) {
    ResManager* m = ResManager::Ins();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ResManager::Ins(), m);
    EXPECT_EQ(m->node()->name(), "ResManager(AUTO)");
    EXPECT_TRUE(m->node()->persistent());
    EXPECT_EQ(ResManager::FullDownloadDir(), root.data().string() + "/Update/");
    std::vector<std::string> names;
    // The comparison below is ordered as well as complete: names come in byte order, which puts
    // capitals before "language" and "ui_!_atlas".
    for (auto& [name, info] : m->DownloadedFiles) names.push_back(name);
    // Plain files only: no folder, no link.
    EXPECT_EQ(names, (std::vector<std::string>{"Config.json", "GameScene", "OtherScene", "language", "ui_!_atlas"}));
    EXPECT_EQ(m->ReqFile("language")->FullName, root.update() / "language");
    EXPECT_EQ(m->ReqFile("language")->Length, 3u);
    EXPECT_EQ(m->ReqFile("evil"), nullptr);
    engine.scenes().loadSceneNow("MenuScene");
    EXPECT_EQ(ResManager::Ins(), m);
}

TEST_F(ResManagerTest, MissingDownloadDirectoryIsCreatedAndTheInstanceGoesWithItsNode) {
    fs::remove_all(root.update());
    ResManager* m = ResManager::Ins();
    EXPECT_TRUE(fs::is_directory(root.update()));
    EXPECT_TRUE(m->DownloadedFiles.empty());
    platform::Node::destroy(m->node());
    frames(1);
    // Current() only looks, while Ins() creates a manager when there is none. Asking Ins() here
    // would hide that the old one is gone.
    EXPECT_EQ(ResManager::Current(), nullptr);
    engine.scenes().loadSceneNow("MenuScene");  // the old listener must stay quiet
    EXPECT_NE(ResManager::Ins(), nullptr);
}

TEST_F(ResManagerTest, LoadPrefersDownloadedBundlesAndCachesOnlyTheirAssets) {
    ResManager* m = ResManager::Ins();
    AssetPtr bundled = UResources::Load("ui/atlas", ResourceType::Text);
    EXPECT_EQ(textOf(bundled), "bundled atlas");
    EXPECT_EQ(UResources::Load("ui/atlas", ResourceType::Text), bundled);  // cached
    // The key is the path the caller asked for, not the file name "ui_!_atlas".
    EXPECT_EQ(m->CachedObjects.count("ui/atlas"), 1u);

    AssetPtr builtIn = UResources::Load("Texts/hello");
    EXPECT_EQ(textOf(builtIn), "hello");
    // builtIn still holds the first object, so its address cannot be reused and a different
    // pointer proves a second read.
    EXPECT_NE(UResources::Load("Texts/hello"), builtIn);  // read again every time
    EXPECT_EQ(m->CachedObjects.count("Texts/hello"), 0u);
    EXPECT_EQ(UResources::Load<TextAsset>("Texts/hello", ResourceType::Text)->text(), "hello");
}

TEST_F(ResManagerTest, CraftedNamesNeverReachOutsideTheDownloadDirectory) {
    ResManager* m = ResManager::Ins();
    const std::string abs = (root.data() / "secret").string();
    // With downloads in data/Update, both "../secret" and "../Update/../secret" resolve to
    // data/secret, a real bundle. The absolute path names the same file, and "evil" reaches it
    // through the link, with and without a leading slash.
    for (const std::string& name : {std::string("../secret"), std::string("../Update/../secret"), abs,
                                    std::string("evil"), std::string("/evil"), std::string("..")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(textOf(m->Load(name, ResourceType::Any)), "<null>");
        EXPECT_EQ(m->ReqFile(name), nullptr);
        EXPECT_FALSE(m->ReqScene(name));
        EXPECT_EQ(m->GetUpdatedStreamingAssetPath(name).find(root.update().string()), std::string::npos);
    }
    // A refused name must not leave an entry behind either, not even an empty one, or a later
    // lookup would find it in the cache.
    EXPECT_TRUE(m->CachedObjects.empty());
    EXPECT_TRUE(m->CachedSceneBundles.empty());
}

TEST_F(ResManagerTest, AsyncLoadsServeEveryCallerOfAPathWithOneLoadInCallOrder) {
    ResManager* m = ResManager::Ins();
    for (const char* path : {"ui/atlas", "Texts/hello"}) {
        SCOPED_TRACE(path);
        std::vector<std::pair<int, AssetPtr>> got;
        m->LoadAsync(path, ResourceType::Text, [&](AssetPtr a) { got.emplace_back(1, a); });
        // The throw sits between two good callers: the third must still be served, which is why
        // two results are expected from three calls.
        m->LoadAsync(path, ResourceType::Text, [&](AssetPtr) { throw std::runtime_error("caller fault"); });
        m->LoadAsync(path, ResourceType::Text, [&](AssetPtr a) { got.emplace_back(3, a); });
        // The queue has one key per path and a list of waiting callbacks under it: one entry
        // holding three.
        ASSERT_EQ(m->AsyncLoadingQueue.size(), 1u);
        EXPECT_EQ(m->AsyncLoadingQueue.begin()->second.size(), 3u);
        frames(3);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].first, 1);
        EXPECT_EQ(got[1].first, 3);
        ASSERT_NE(got[0].second, nullptr);
        EXPECT_EQ(got[0].second, got[1].second);  // one load
        EXPECT_TRUE(m->AsyncLoadingQueue.empty());
    }
    EXPECT_TRUE(log.contains("[UPDATER_LOG] LoadAsync callback for ui/atlas: caller fault"));
    EXPECT_EQ(m->CachedObjects.count("ui/atlas"), 1u);
    EXPECT_EQ(m->CachedObjects.count("Texts/hello"), 0u);
    // Cached now: answered at once.
    AssetPtr immediate;
    // No frame runs between this call and the check, so the callback must be made inside LoadAsync
    // itself.
    m->LoadAsync("ui/atlas", ResourceType::Text, [&](AssetPtr a) { immediate = a; });
    EXPECT_EQ(textOf(immediate), "bundled atlas");
}

TEST_F(ResManagerTest, SceneBundlesAreOpenedForTheirSceneOnly) {
    ResManager* m = ResManager::Ins();
    EXPECT_TRUE(UResources::ReqScene("GameScene"));
    // Has to stop the test on failure: operator[] in the next line would add an empty entry for a
    // missing name, and the call would go through a null pointer.
    ASSERT_EQ(m->CachedSceneBundles.count("GameScene"), 1u);
    EXPECT_TRUE(m->CachedSceneBundles["GameScene"]->isOpen());
    EXPECT_TRUE(UResources::ReqScene("MenuScene"));    // built in, no bundle
    EXPECT_FALSE(UResources::ReqScene("OtherScene"));  // its bundle holds another scene, and no builder
    EXPECT_EQ(m->CachedSceneBundles.count("OtherScene"), 0u);
    EXPECT_FALSE(UResources::ReqScene("NoScene"));

    // Without this the bundle opened above would still be cached, and the requests below would not
    // have to load it.
    m->CachedSceneBundles.clear();
    std::vector<int> answers;
    // Each callback records its own number, so the vector shows order as well as outcome. NoScene
    // is asked last but answers first with -1; the two GameScene callers follow with 1 and 2 after
    // the frames, and a 0 would mean a failed load.
    m->ReqSceneAsync("GameScene", [&](bool ok) { answers.push_back(ok ? 1 : 0); });
    m->ReqSceneAsync("GameScene", [&](bool ok) { answers.push_back(ok ? 2 : 0); });
    m->ReqSceneAsync("NoScene", [&](bool ok) { answers.push_back(ok ? 9 : -1); });  // nothing to load: at once
    EXPECT_EQ(answers, (std::vector<int>{-1}));
    frames(2);
    EXPECT_EQ(answers, (std::vector<int>{-1, 1, 2}));
    EXPECT_EQ(m->CachedSceneBundles.count("GameScene"), 1u);
}

TEST_F(ResManagerTest, ASceneLoadClosesSceneBundlesAndEmptiesTheCachesOneFrameLater) {
    ResManager* m = ResManager::Ins();
    ASSERT_TRUE(m->ReqScene("GameScene"));
    // Keeps the bundle object alive after the cache has let go of it, so that its closed state can
    // be read.
    auto bundle = m->CachedSceneBundles["GameScene"];
    ASSERT_NE(m->Load("ui/atlas", ResourceType::Text), nullptr);
    engine.scenes().loadScene("GameScene");
    frames(1);  // the load happens at the end of this frame
    EXPECT_FALSE(bundle->isOpen());
    // Closing and emptying are separate steps: after the first frame the bundle is already closed
    // while the asset cache still holds "ui/atlas".
    EXPECT_EQ(m->CachedObjects.size(), 1u);
    frames(1);
    EXPECT_TRUE(m->CachedObjects.empty());
    EXPECT_TRUE(m->CachedSceneBundles.empty());
}

TEST_F(ResManagerTest, StreamingAssetsAreReplacedOnlyByADownloadedFileNamedWithoutExtension) {
    ResManager* m = ResManager::Ins();
    // The extension is dropped before the downloads are searched: "language.txt" finds "language",
    // whereas "Config.json" would need a download called "Config".
    EXPECT_EQ(m->GetUpdatedStreamingAssetPath("language.txt"), "file://" + (root.update() / "language").string());
    // "Config.json" is downloaded with its extension, which the rule does not look at.
    EXPECT_EQ(m->GetUpdatedStreamingAssetPath("Config.json"), "file://" + (root.streaming() / "Config.json").string());
    EXPECT_EQ(UResources::LoadStreamingAsset("language.txt")->text(), "zht");
    EXPECT_EQ(UResources::LoadStreamingAsset("Config.json")->text(), "packaged config");
    // A missing file still gives a request object, already finished and carrying an error, so
    // callers test error() and not for null.
    auto missing = UResources::LoadStreamingAsset("absent.txt");
    EXPECT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->error().empty());

    // Names that climb out of the folder are refused, however they are written; names that
    // only look odd stay inside and are served.
    writeFile(root.streaming() / "sub/inner.txt", "inner");
    writeFile(root.streaming() / "..x", "dots");
    // This file really exists one level above the packaged folder, so a climbing name that got
    // through would return its text.
    writeFile(root.streaming().parent_path() / "secret", "SECRET");
    // Escapes are judged after decoding, repeatedly if need be: "%252e" becomes "%2e" and then
    // ".". "sub/../../secret" enters one folder and leaves two, ending one level above the start.
    // An encoded zero byte is turned down with the same message.
    for (const char* bad : {"../secret", "sub/../../secret", "%2e%2e/secret", "%2E%2E%2Fsecret", "%252e%252e/secret",
                            "./../secret", "sub/%2e%2e/%2e%2e/secret", "a%00b"}) {
        auto r = UResources::LoadStreamingAsset(bad);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->isDone()) << bad;
        EXPECT_NE(r->error().find("leaves the folder"), std::string::npos) << bad << ": " << r->error();
        EXPECT_TRUE(r->bytes().empty()) << bad;
    }
    // This one goes down, back up to the folder itself and down again, never above it, so ".."
    // alone is no ground for refusal.
    EXPECT_EQ(UResources::LoadStreamingAsset("sub/../sub/inner.txt")->text(), "inner");
    EXPECT_EQ(UResources::LoadStreamingAsset("..x")->text(), "dots");
    std::string refusedError;
    m->LoadStreamingAssetAsync("%2e%2e/secret", [&](VelmoPlugin::Update::RequestPtr r) { refusedError = r->error(); });
    frames(1);
    EXPECT_NE(refusedError.find("leaves the folder"), std::string::npos);

    // A link inside the packaged folder is never read through, whether it is the file itself or a
    // folder on the way to it, as in the web cache.
    fs::create_directories(root.root() / "elsewhere");
    writeFile(root.root() / "elsewhere/inner.txt", "ELSEWHERE");
    fs::create_symlink(root.streaming().parent_path() / "secret", root.streaming() / "linked.txt");
    fs::create_symlink(root.root() / "elsewhere", root.streaming() / "linkedDir");
    fs::create_symlink(root.streaming() / "sub", root.streaming() / "subLink");  // even one that stays inside
    // The last two reach linked.txt only after ".." is resolved or "%2e" is decoded, so the link
    // check has to work on the final path. "subLink/inner.txt" leads to a file that is served
    // under its direct name, which leaves the link as the sole reason to refuse it.
    for (const char* linked :
         {"linked.txt", "linkedDir/inner.txt", "subLink/inner.txt", "sub/../linked.txt", "linked%2etxt"}) {
        auto r = UResources::LoadStreamingAsset(linked);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->isDone()) << linked;
        EXPECT_NE(r->error().find("through a link"), std::string::npos) << linked << ": " << r->error();
        EXPECT_TRUE(r->bytes().empty()) << linked;
    }
    refusedError.clear();
    m->LoadStreamingAssetAsync("linkedDir/inner.txt",
                               [&](VelmoPlugin::Update::RequestPtr r) { refusedError = r->error(); });
    frames(1);
    EXPECT_NE(refusedError.find("through a link"), std::string::npos);
    EXPECT_TRUE(log.contains("through a link"));

    std::string asyncText;
    m->LoadStreamingAssetAsync("Config.json", [&](VelmoPlugin::Update::RequestPtr r) { asyncText = r->text(); });
    // Even a local file is not handed over within the call; the callback waits for a frame, unlike
    // a cached asset in LoadAsync.
    EXPECT_TRUE(asyncText.empty());
    frames(1);
    EXPECT_EQ(asyncText, "packaged config");
}

}  // namespace
