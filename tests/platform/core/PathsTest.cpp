/*
 * Sets the data folder and the streaming assets folder to various forms and checks the text that
 * comes back. Both settings are static and outlive a test, so each test ends by setting an empty
 * path, which selects the default again.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/assets/StreamingAssets.h"
#include "platform/core/Paths.h"

namespace {

using platform::Paths;
namespace fs = std::filesystem;

TEST(Paths, PersistentDataPathIsAbsoluteWithoutTrailingSlash) {
    const struct {
        fs::path set;
        std::string expected;
    } cases[] = {
        {"/tmp/runaway-data/", "/tmp/runaway-data"},
        {"/tmp/a/../b", "/tmp/b"},
        {"rel/dir", (fs::current_path() / "rel/dir").string()},
        {"", Paths::defaultDataDir().is_absolute() ? Paths::defaultDataDir().lexically_normal().string()
                                                   : (fs::current_path() / Paths::defaultDataDir()).string()},
    };
    // Relative paths are resolved against the current folder, and "/tmp/a/../b" is reduced to
    // "/tmp/b".
    for (const auto& c : cases) {
        Paths::setPersistentDataPath(c.set);
        EXPECT_EQ(Paths::persistentDataPath(), c.expected) << c.set;
    }
    Paths::setPersistentDataPath({});
}

TEST(StreamingAssets, UrlsAreFileUrlsUnlessTheFolderIsAUrl) {
    platform::StreamingAssets::setPath("/pkg/StreamingAssets/");
    EXPECT_EQ(platform::StreamingAssets::url("language.txt"), "file:///pkg/StreamingAssets/language.txt");
    platform::StreamingAssets::setPath("jar:file:///app.apk!/assets");
    EXPECT_EQ(platform::StreamingAssets::url("Config.json"), "jar:file:///app.apk!/assets/Config.json");
    platform::StreamingAssets::setPath({});
    EXPECT_TRUE(platform::StreamingAssets::path().ends_with("/StreamingAssets"));
}

}  // namespace
