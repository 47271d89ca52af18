/*
 * Exercises the cache of downloaded files: how a URL becomes a file name, how loading, saving and
 * removing work together, and what happens when symbolic links sit in the cache folder. Loading
 * and saving are separate steps, so a test passes the loaded request on to SaveAsset to fill the
 * cache. A local HTTP server supplies the answers, and changing them between loads shows whether a
 * text came from the web or from disk.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/net/LocalHttpServer.h"
#include "platform/net/WebRequest.h"
#include "platform/scene/Engine.h"
#include "plugin/Update/ResManager.h"
#include "plugin/Update/UResources.h"
#include "plugin/Update/UpdateTestUtil.h"

namespace {

using VelmoPlugin::Update::RequestPtr;
using VelmoPlugin::Update::ResManager;
using VelmoPlugin::Update::UResources;
namespace fs = std::filesystem;

TEST(WebCache, UrlHashIsFnv1aInDecimal) {
    const struct {
        const char* url;
        std::uint32_t hash;
    } cases[] = {
        {"", 2166136261u},
        {"a", 0xe40c292cu},
        {"foobar", 0xbf9cf968u},
    };
    for (const auto& c : cases) EXPECT_EQ(ResManager::UrlHash(c.url), c.hash) << c.url;
    // 0xe40c292c is 3826002220 in decimal. The prefix is joined without a separator, so the
    // directories used below end in a slash.
    EXPECT_EQ(ResManager::CacheFile("/cache/img_", "a"), "/cache/img_3826002220");
}

TEST(WebCache, LoadsFromTheWebUntilSavedThenFromTheCacheFile) {
    update_test::LoaderRoot root("runaway_webcache");
    testing_net::LocalHttpServer server;
    server.on("/pic.png", {200, "OK", "PICTURE", false});
    server.on("/gone.png", {404, "Not Found", "error page", false});
    platform::CaptureLogSink log;
    platform::Engine engine;
    const std::string dir = (root.data() / "webcache/").string();
    const std::string url = server.url("/pic.png");
    const fs::path cacheFile = ResManager::CacheFile(dir, url);

    RequestPtr first = UResources::LoadAsset(dir, url);
    EXPECT_EQ(first->text(), "PICTURE");
    EXPECT_FALSE(fs::exists(cacheFile));  // loading stores nothing
    EXPECT_TRUE(UResources::SaveAsset(dir, url, *first));
    EXPECT_TRUE(fs::exists(cacheFile));

    server.on("/pic.png", {200, "OK", "CHANGED", false});
    EXPECT_EQ(UResources::LoadAsset(dir, url)->text(), "PICTURE");  // from the file
    // Still only the first load: had the second one reached the server, the count would be 2 and
    // the text CHANGED.
    EXPECT_EQ(server.received().size(), 1u);
    EXPECT_TRUE(UResources::SaveAsset(dir, url, *UResources::LoadAsset(dir, url)));  // exists: kept

    // An error answer never becomes the cached copy.
    RequestPtr gone = UResources::LoadAsset(dir, server.url("/gone.png"));
    EXPECT_EQ(gone->error(), "HTTP/1.1 404 Not Found");
    EXPECT_FALSE(UResources::SaveAsset(dir, server.url("/gone.png"), *gone));
    EXPECT_FALSE(fs::exists(ResManager::CacheFile(dir, server.url("/gone.png"))));
    EXPECT_TRUE(log.contains("[UPDATER_LOG] not caching"));

    EXPECT_TRUE(UResources::RemoveAsset(dir, url));
    EXPECT_FALSE(fs::exists(cacheFile));
    EXPECT_TRUE(UResources::RemoveAsset(dir, url));  // nothing to remove is fine

    std::string asyncText;
    // The cache file was removed above, so this load has to fetch the new answer. The callback
    // needs engine frames to be delivered, and an empty asyncText means it has not run yet.
    UResources::LoadAssetAsync(dir, url, [&](RequestPtr r) { asyncText = r->text(); });
    // Only ends a hang; the text is then still empty and the final check fails.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (asyncText.empty() && std::chrono::steady_clock::now() < giveUp) {
        engine.runFrame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(asyncText, "CHANGED");
}

TEST(WebCache, LinksPlantedInTheCacheAreNeverReadOrWrittenThrough) {
    update_test::LoaderRoot root("runaway_webcache_links");
    testing_net::LocalHttpServer server;
    server.on("/pic.png", {200, "OK", "PICTURE", false});
    platform::CaptureLogSink log;
    platform::Engine engine;
    const std::string dir = (root.data() / "webcache/").string();
    // The links are placed before anything is saved, so the folder has to be made by hand.
    fs::create_directories(dir);
    const std::string url = server.url("/pic.png");
    const fs::path cacheFile = ResManager::CacheFile(dir, url);
    const fs::path secret = root.data() / "secret.txt";
    const fs::path victim = root.data() / "victim.txt";
    assets_test::writeFile(secret, "SECRET");
    assets_test::writeFile(victim, "VICTIM");
    auto textOf = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    // A link at the cache file: the web answers instead, and saving replaces the link itself.
    fs::create_symlink(secret, cacheFile);
    RequestPtr first = UResources::LoadAsset(dir, url);
    EXPECT_EQ(first->text(), "PICTURE");
    EXPECT_TRUE(log.contains("through a link"));
    EXPECT_TRUE(UResources::SaveAsset(dir, url, *first));
    EXPECT_FALSE(fs::is_symlink(cacheFile));
    EXPECT_EQ(textOf(cacheFile), "PICTURE");
    // Shows that the save did not write through the link into its target.
    EXPECT_EQ(textOf(secret), "SECRET");

    // A link at the old temporary name is left alone; the download lands only in the cache.
    fs::remove(cacheFile);
    fs::path part = cacheFile;
    // Appends to the file name itself, where /= would name a child of it.
    part += ".part";
    fs::create_symlink(victim, part);
    // The cache file had to go first, since an existing one is kept and nothing would be written.
    // The request still holds its body, so it can be saved a second time.
    EXPECT_TRUE(UResources::SaveAsset(dir, url, *first));
    EXPECT_EQ(textOf(victim), "VICTIM");
    EXPECT_EQ(textOf(cacheFile), "PICTURE");
    // Nothing but the cache file and the planted link is left in the folder.
    int entries = 0;
    // The iterator lists a link as an entry of its own, so a leftover temporary file would make
    // the count 3.
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 2);
}

}  // namespace
