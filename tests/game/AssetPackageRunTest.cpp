// The game from its package alone, as a phone runs it: the assets folder out of reach, every
// model, sound, text, atlas and font read from the zip the packing tool makes, and the run the
// same as from the folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/ScopedEnv.h"
#include "common/TestDir.h"
#include "frontend/Outfits.h"
#include "game/HeadlessRunner.h"
#include "game/RunnerOptions.h"
#include "platform/assets/PackageSource.h"
#include "platform/assets/Resources.h"
#include "platform/core/AssetSource.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class AssetPackageRunTest : public ::testing::Test {
protected:
    void SetUp() override { dir = test_support::freshTestDir("runaway-package-run"); }
    void TearDown() override {
        platform::AssetFiles::unmount();
        fs::remove_all(dir);
    }
    // A headless run of the game scene with the bot; returns the trace.
    std::string run(const std::string& name, const std::string& package, int expectedCode = 0,
                    std::vector<std::string> traceNodes = {}) {
        game::RunnerOptions o;
        o.headless = true;
        o.scene = "GameScene";
        o.seed = 5;
        o.seedGiven = true;
        o.autoplay = true;
        o.duration = 6;
        o.dataDir = (dir / ("data-" + name)).string();
        o.traceFile = (dir / (name + ".jsonl")).string();
        o.assetsPackage = package;
        o.traceNodes = std::move(traceNodes);
        std::string summary;
        EXPECT_EQ(game::runHeadless(o, summary), expectedCode) << summary;
        lastSummary = summary;
        return slurp(o.traceFile);
    }
    fs::path dir;
    std::string lastSummary;
};

}  // namespace

TEST_F(AssetPackageRunTest, TheGameRunsFromThePackageAloneAsItDoesFromTheFolder) {
    const fs::path package = dir / "game.zip";
    std::string error;
    ASSERT_TRUE(platform::PackageSource::pack(platform::Resources::assetsRoot(), {}, package, error)) << error;
    const std::string fromFolder = run("folder", "");
    ASSERT_FALSE(fromFolder.empty());

    platform::CaptureLogSink log;
    std::string fromPackage;
    {
        // No folder to fall back on: anything not read through the package would go missing.
        test_support::ScopedEnv nowhere("RUNAWAY_ASSETS", (dir / "no-assets-here").string());
        fromPackage = run("package", package.string());
    }
    EXPECT_EQ(fromPackage, fromFolder);
    EXPECT_TRUE(log.contains("Assets: package " + package.string()));
    for (const auto& entry : log.entries)
        EXPECT_TRUE(entry.level != platform::LogLevel::Error && entry.level != platform::LogLevel::Exception)
            << entry.text;
}

// A hat is read from the package as the runner's own model is: worn from the run's first frame.
TEST_F(AssetPackageRunTest, AnOutfitsHatComesFromThePackageToo) {
    const fs::path package = dir / "game.zip";
    std::string error;
    ASSERT_TRUE(platform::PackageSource::pack(platform::Resources::assetsRoot(), {}, package, error)) << error;
    int hatted = 0;
    while (!frontend::Outfits::all()[static_cast<size_t>(hatted)].hat) ++hatted;
    const std::string file = frontend::Outfits::all()[static_cast<size_t>(hatted)].hat;
    const std::string hat = "Player/PlayerRotation/PlayerMesh/Prisoner/Hips/Spine/Chest/Neck/Head/" +
                            file.substr(file.rfind('/') + 1, file.size() - file.rfind('/') - 5);
    {
        // A player who owns and wears it: the settings the run opens.
        fs::create_directories(dir / "data-hat");
        platform::SettingsStore settings((dir / "data-hat" / "settings.db").string());
        settings.setInt("OutfitsOwned", 1 << hatted);
        settings.setInt("OutfitChosen", hatted);
    }
    platform::CaptureLogSink log;
    std::string trace;
    {
        test_support::ScopedEnv nowhere("RUNAWAY_ASSETS", (dir / "no-assets-here").string());
        trace = run("hat", package.string(), 0, {hat});
    }
    EXPECT_NE(trace.find("\"" + hat + "\""), std::string::npos) << "no " << hat << " in the run";
    for (const auto& entry : log.entries)
        EXPECT_TRUE(entry.level != platform::LogLevel::Error && entry.level != platform::LogLevel::Exception)
            << entry.text;
}

TEST_F(AssetPackageRunTest, ADamagedPackageStopsTheStartWithAClearError) {
    std::ofstream(dir / "broken.zip", std::ios::binary) << "PK\x03\x04 and then nothing a zip would hold";
    platform::CaptureLogSink log;
    run("broken", (dir / "broken.zip").string(), 1);
    EXPECT_NE(lastSummary.find("assets: [" + (dir / "broken.zip").string() + "] is not a readable asset package"),
              std::string::npos)
        << lastSummary;
    EXPECT_TRUE(log.contains("is not a readable asset package"));
}
