// --screenshot's path: the loop writes PNGs of the frames at the asked times, offscreen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/app/WindowApp.h"
#include "platform/core/Log.h"
#include "platform/render/GlTestScene.h"
#include "platform/render/Screenshot.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace {
// RUNAWAY_KEEP_SHOTS=DIR keeps the test's pictures there, to look at.
const char* keepDir() {
    // An empty value counts as unset, so callers only have to test for null.
    const char* d = std::getenv("RUNAWAY_KEEP_SHOTS");
    return d && *d ? d : nullptr;
}
// Gives the directory for the pictures without creating it. A directory chosen by the user is left
// as it is; otherwise the process id keeps parallel runs apart, and leftovers under the same name
// are removed so that an old picture cannot pass for a new one.
std::filesystem::path tempDir() {
    if (keepDir()) return keepDir();
    auto d = std::filesystem::temp_directory_path() / ("runaway-shots-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    return d;
}
}  // namespace

TEST(Screenshot, LoopWritesEachRequestedFrameAsANonBlankPngWithTheSceneInIt) {
    Engine engine;
    gltest::buildScene(engine);
    auto dir = tempDir();
    WindowAppOptions o = gltest::offscreenOptions();
    // The later time is listed first on purpose: the pictures are expected in order of time, not
    // of request. The second path also needs a directory that does not exist yet.
    o.screenshots = {{0.5, (dir / "later.png").string()}, {0.0, (dir / "sub" / "first.png").string()}};
    o.durationSeconds = 1.0;
    std::string error;
    auto app = WindowApp::create(engine, o, error);
    if (!app) GTEST_SKIP() << "no OpenGL context: " << error;
    long long frames = app->run();
    EXPECT_EQ(frames, 60);
    EXPECT_TRUE(engine.quitRequested());
    ASSERT_EQ(app->screenshotsWritten().size(), 2u);
    EXPECT_EQ(app->screenshotsWritten()[0], (dir / "sub" / "first.png").string());

    for (const char* name : {"sub/first.png", "later.png"}) {
        Image img = Screenshot::readPng((dir / name).string());
        ASSERT_EQ(img.width, 540) << name;
        ASSERT_EQ(img.height, 960) << name;
        std::set<uint32_t> colours;
        size_t red = 0;
        for (size_t i = 0; i < img.rgba.size(); i += 4) {
            // Packs red, green and blue into one integer to count distinct colours; alpha is left
            // out.
            colours.insert(img.rgba[i] | (img.rgba[i + 1] << 8) | (img.rgba[i + 2] << 16));
            if (img.rgba[i] > 120 && img.rgba[i + 1] < 70 && img.rgba[i + 2] < 70) ++red;
        }
        EXPECT_GT(colours.size(), 50u) << name;
        EXPECT_GT(red, 1000u) << name;
        // Rows come top first: the sky is at the top of the file, the ground at the bottom.
        EXPECT_GT(img.pixel(270, 5)[2], img.pixel(270, 950)[2]) << name;
    }
    if (!keepDir()) std::filesystem::remove_all(dir);
}

TEST(Screenshot, UnwritablePathOrEmptyImageIsAWarningNotAFailure) {
    CaptureLogSink log;
    Image img{2, 2, std::vector<uint8_t>(16, 200)};
    // The pixels are valid here (2 × 2 × 4 = 16 bytes) and only the path fails, while the next
    // call has a plausible path and no pixels. Each must log one warning.
    EXPECT_FALSE(Screenshot::writePng("/proc/not-here/x.png", img));
    EXPECT_FALSE(Screenshot::writePng("/tmp/x.png", Image{}));
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);
    EXPECT_EQ(Screenshot::readPng("/nonexistent.png").width, 0);
}
