// Content from one package file: what the folder held reads the same from inside the zip, through
// every content reader, and a damaged package is refused with its reason.
#include "platform/assets/PackageSource.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/TestDir.h"
#include "platform/assets/Resources.h"
#include "platform/core/AssetSource.h"
#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Texture.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

std::string text(const std::vector<unsigned char>& b) { return {b.begin(), b.end()}; }

class PackageSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::freshTestDir("runaway-package");
        folder = dir / "assets";
        writeFile(folder / "Resources/greeting.txt", "hello" + std::string(300, '!'));
        writeFile(folder / "Resources/deep/er/note.json", "{\"a\":1}");
        writeFile(folder / "StreamingAssets/language.txt", "en");
        Image img;
        img.width = img.height = 2;
        img.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        ASSERT_TRUE(Screenshot::writePng((folder / "ui/tile.png").string(), img));
        writeFile(dir / "font.ttf", "not really a font");
        package = dir / "game.zip";
        std::string error;
        ASSERT_TRUE(PackageSource::pack(folder, {{"ui/fonts/font.ttf", dir / "font.ttf"}}, package, error)) << error;
    }
    void TearDown() override {
        AssetFiles::unmount();
        fs::remove_all(dir);
    }
    fs::path dir, folder, package;
};

}  // namespace

TEST_F(PackageSourceTest, TheFolderReadsTheSameFromInsideThePackageMountedAtItsOwnPath) {
    std::string error;
    auto source = PackageSource::open(package, error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->fileCount(), 5u);
    EXPECT_TRUE(source->isFile("Resources/deep/er/note.json"));
    EXPECT_FALSE(source->isFile("Resources/deep"));
    EXPECT_TRUE(source->isDirectory("Resources/deep"));
    EXPECT_TRUE(source->isDirectory(""));
    EXPECT_EQ(source->list(""), (std::vector<std::string>{"Resources", "StreamingAssets", "ui"}));
    EXPECT_EQ(source->list("Resources"), (std::vector<std::string>{"deep", "greeting.txt"}));
    EXPECT_FALSE(source->localFile("Resources/greeting.txt"));

    // The folder gone, the package mounted where content is looked for: every reader finds it.
    fs::remove_all(folder);
    AssetFiles::mount(source, package);
    EXPECT_EQ(Resources::assetsRoot(), package);
    EXPECT_EQ(Resources::loadText("greeting"), "hello" + std::string(300, '!'));
    EXPECT_EQ(Resources::loadText("deep/er/note"), "{\"a\":1}");
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(readFileBytes(package / "StreamingAssets/language.txt", bytes));
    EXPECT_EQ(text(bytes), "en");
    ASSERT_TRUE(readFileBytes(package / "ui/fonts/font.ttf", bytes));
    EXPECT_EQ(text(bytes), "not really a font");
    auto tile = Texture::load(package / "ui/tile.png");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->width, 2);
    EXPECT_EQ(tile->pixels[4 + 1], 255);  // the second texel is green
    EXPECT_EQ(AssetFiles::list(package / "Resources"),
              (std::vector<fs::path>{package / "Resources/deep", package / "Resources/greeting.txt"}));
    EXPECT_FALSE(AssetFiles::isFile(package / "Resources/missing.txt"));
    EXPECT_FALSE(readFileBytes(package / "Resources/missing.txt", bytes));

    // Outside the package's root is the file system, as before (the data directory, updates).
    writeFile(dir / "data/settings.txt", "kept");
    ASSERT_TRUE(readFileBytes(dir / "data/settings.txt", bytes));
    EXPECT_EQ(text(bytes), "kept");
    EXPECT_EQ(AssetFiles::localFile(dir / "data/settings.txt"), dir / "data/settings.txt");
    // A path that only begins like the root is not inside it.
    writeFile(dir / "game.zip.bak/x.txt", "beside");
    ASSERT_TRUE(readFileBytes(dir / "game.zip.bak/x.txt", bytes));
    EXPECT_EQ(text(bytes), "beside");

    AssetFiles::unmount();
    EXPECT_NE(Resources::assetsRoot(), package);
    EXPECT_FALSE(readFileBytes(package / "Resources/greeting.txt", bytes));
}

// A package that is not one, is cut short, or has a changed byte in an entry: opened, it says
// which file and why; an entry whose bytes no longer match their checksum fails its own read.
TEST_F(PackageSourceTest, ADamagedPackageIsRefusedWithTheReason) {
    std::ifstream in(package, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 200u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> broken = {
        {"text.zip", "this is not a zip archive at all"},
        {"cut.zip", whole.substr(0, whole.size() / 2)},
        {"tail.zip", whole.substr(0, whole.size() - 10)},
        {"empty.zip", ""},
    };
    for (const Case& c : broken) {
        writeFile(dir / c.name, c.bytes);
        std::string error;
        EXPECT_FALSE(PackageSource::open(dir / c.name, error)) << c.name;
        EXPECT_NE(error.find((dir / c.name).string()), std::string::npos) << error;
        EXPECT_NE(error.find("not a readable asset package"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(PackageSource::open(dir / "missing.zip", error));
    EXPECT_NE(error.find("missing.zip"), std::string::npos) << error;

    // One byte changed inside the stored greeting: the archive opens, that entry does not read.
    std::string patched = whole;
    const size_t at = patched.find("greeting.txt");
    ASSERT_NE(at, std::string::npos);
    patched[at + 12 + 4] ^= 0x5a;  // into the entry's data, just after its local header
    writeFile(dir / "patched.zip", patched);
    auto source = PackageSource::open(dir / "patched.zip", error);
    ASSERT_TRUE(source) << error;
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(source->read("Resources/greeting.txt", bytes, error));
    EXPECT_NE(error.find("greeting.txt"), std::string::npos) << error;
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(source->read("StreamingAssets/language.txt", bytes, error)) << error;
}

TEST_F(PackageSourceTest, EntriesThatWouldLeaveThePackageAreRefused) {
    std::string error;
    ASSERT_TRUE(PackageSource::pack(folder, {{"../outside.txt", dir / "font.ttf"}}, dir / "evil.zip", error));
    EXPECT_FALSE(PackageSource::open(dir / "evil.zip", error));
    EXPECT_NE(error.find("../outside.txt"), std::string::npos) << error;
}
