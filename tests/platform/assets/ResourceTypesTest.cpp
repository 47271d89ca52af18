/*
 * Loads a texture, a model and a sound through Resources and checks that each arrives as its own
 * asset type, and that broken or absent content gives null. The fixture builds a temporary
 * Resources folder and points the RUNAWAY_ASSETS environment variable at it, so files must be
 * written there before load() is called with a name that lacks the extension.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "common/ScopedEnv.h"

#include "platform/assets/Model.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// A 2×1 PNG: one red and one half-transparent blue pixel.
const unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
                              0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4,
                              0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
                              0xcf, 0xc0, 0xf0, 0x1f, 0x08, 0x1b, 0x18, 0x00, 0x16, 0xf1, 0x04, 0x7e, 0x36, 0x5f, 0x3a,
                              0x3f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

class ResourceTypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        root = fs::temp_directory_path() / ("runaway-restypes-" + std::to_string(::getpid()));
        fs::create_directories(root / "Resources" / "ui");
        assets.emplace("RUNAWAY_ASSETS", root.string());
        Log::setConsoleEnabled(false);
    }
    void TearDown() override {
        // The environment setting is dropped while the folder still exists; the folder goes last.
        assets.reset();
        Log::setConsoleEnabled(true);
        fs::remove_all(root);
    }
    fs::path root;
    // Optional because the value depends on root, which is not known until SetUp.
    std::optional<test_support::ScopedEnv> assets;
};

}  // namespace

TEST_F(ResourceTypesTest, TexturesModelsAndClipsLoadAsTheirOwnAssets) {
    std::ofstream(root / "Resources" / "ui" / "atlas.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    // The cast gives null both for a failed load and for an asset of another type, so the check
    // after it covers both.
    auto t = std::dynamic_pointer_cast<TextureAsset>(Resources::load("ui/atlas", ResourceType::Texture));
    ASSERT_TRUE(t && t->texture);
    EXPECT_EQ(t->name(), "atlas");
    EXPECT_EQ(t->texture->width, 2);
    EXPECT_EQ(t->texture->height, 1);
    EXPECT_EQ(std::vector<uint8_t>(t->texture->pixels.begin(), t->texture->pixels.begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 255}));

    // The game's own content serves as a model and a clip.
    const fs::path assets = fs::path(RUNAWAY_SOURCE_DIR) / "assets";
    fs::copy_file(assets / "models" / "items" / "Diamond.glb", root / "Resources" / "Diamond.glb");
    fs::copy_file(assets / "sounds" / "tap.wav", root / "Resources" / "tap.wav");
    auto m = std::dynamic_pointer_cast<ModelAsset>(Resources::load("Diamond", ResourceType::Model));
    ASSERT_TRUE(m && m->model);
    // findNode gives an index, so 0 is a valid hit.
    EXPECT_GE(m->model->findNode("A_Crystal"), 0);
    auto c = std::dynamic_pointer_cast<AudioClipAsset>(Resources::load("tap", ResourceType::AudioClip));
    ASSERT_TRUE(c && c->clip);
    EXPECT_NEAR(c->clip->length(), 0.08f, 0.01f);
}

TEST_F(ResourceTypesTest, BrokenOrMissingContentIsNullAndLogged) {
    // The name and extension match, so the file is found and the failure comes from its contents.
    std::ofstream(root / "Resources" / "bad.png") << "not a png";
    CaptureLogSink log;
    EXPECT_EQ(Resources::load("bad", ResourceType::Texture), nullptr);
    EXPECT_TRUE(log.contains("bad.png"));
    EXPECT_EQ(Resources::load("nothing", ResourceType::Model), nullptr);
    EXPECT_EQ(Resources::load("../escape", ResourceType::AudioClip), nullptr);
}
