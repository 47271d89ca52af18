/*
 * Checks the event log that the analytics SDK writes as one JSON object per line: its size cap,
 * its exact line format, and that it holds whole lines only, even after a full disk or an
 * interrupted write. The SDK is driven through static calls, so directory, app name and channel
 * carry over from one test to the next. Each test therefore sets what it relies on, and those that
 * choose a directory clear it again at the end. The file tests write events, then read the file
 * back and inspect its text.
 */
#include "platform/analytics/AnalyticsSdk.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "common/TestDir.h"
#include "common/TmpfsMount.h"
#include "platform/core/Log.h"

namespace {

// Counts a last line without a newline too, and gives 0 for a file that can't be opened.
size_t lines(const std::filesystem::path& p) {
    std::ifstream in(p);
    size_t n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    return n;
}

TEST(AnalyticsSdk, FileStaysUnderItsCap) {
    const auto dir = std::filesystem::temp_directory_path() / ("runaway-sdk-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    platform::AnalyticsSdk::setDirectory(dir);
    platform::AnalyticsSdk::setCapBytes(1000);
    platform::AnalyticsSdk::start("app", "chan");
    // Each line takes more than 80 bytes, so 100 events come to over 8000, about eight times the
    // cap.
    for (int i = 0; i < 100; ++i) platform::AnalyticsSdk::event("e", {{"i", int32_t{i}}});
    EXPECT_LE(std::filesystem::file_size(dir / "events.jsonl"), 1000u);
    // This overload of file_size throws when the file is missing, so the check also demands that a
    // second file was made.
    EXPECT_LE(std::filesystem::file_size(dir / "events.1.jsonl"), 1000u);
    EXPECT_GT(lines(dir / "events.jsonl"), 0u);
    platform::AnalyticsSdk::event("huge", {{"s", std::string(2000, 'x')}});  // larger than the cap: dropped
    EXPECT_LE(std::filesystem::file_size(dir / "events.jsonl"), 1000u);
    // The cap is shared by the whole process; left at 1000 it would limit later tests as well.
    platform::AnalyticsSdk::setCapBytes(platform::AnalyticsSdk::DefaultCapBytes);
    platform::AnalyticsSdk::setDirectory({});
    std::filesystem::remove_all(dir);
}

TEST(AnalyticsSdk, LinesAreJsonWithTheirParameters) {
    platform::AnalyticsSdk::start("a\"pp", "c");
    const platform::AnalyticsParams params{{"n", int64_t{5}}, {"ok", true}, {"t", std::string("x\ny")}};
    // In the raw string the \n and \" are a backslash and a character, so the line break and the
    // quote must come out escaped and the record stays on one line.
    EXPECT_EQ(
        platform::AnalyticsSdk::line(7, "event", "id", &params),
        R"({"time":7,"type":"event","id":"id","params":{"n":5,"ok":true,"t":"x\ny"},"appId":"a\"pp","channel":"c"})");
}

}  // namespace

namespace {

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every line whole: an object from its opening to its closing brace, and a newline after it.
void expectWholeLines(const std::string& text) {
    // Must come first, since back() on an empty string is undefined. A failure here leaves only
    // this helper; the calling test goes on.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(line.starts_with("{\"time\":")) << line;
        // The channel is the last field, so a line cut short lacks this ending. It matches only
        // events sent under the channel that SdkFolder starts with.
        EXPECT_TRUE(line.ends_with("\"channel\":\"chan\"}")) << line;
    }
}

// Points the SDK at a folder for one test. The destructor undoes it even when a failed assertion
// returns early.
struct SdkFolder {
    explicit SdkFolder(std::filesystem::path at) : dir(std::move(at)) {
        platform::Log::setConsoleEnabled(false);
        platform::AnalyticsSdk::setDirectory(dir);
        platform::AnalyticsSdk::start("app", "chan");
    }
    ~SdkFolder() {
        platform::AnalyticsSdk::setDirectory({});
        platform::Log::setConsoleEnabled(true);
    }
    std::filesystem::path dir;
};

}  // namespace

// A disk that fills up in the middle of a line: the line goes whole or not at all, and the
// failure is said.
TEST(AnalyticsSdk, AFullDiskLeavesNoPartOfALine) {
    const auto base = test_support::freshTestDir("runaway-sdk");
    test_support::TmpfsMount disk(base / "disk", "64k");
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    platform::CaptureLogSink log;
    SdkFolder sdk(base / "disk");
    std::filesystem::create_directories(sdk.dir);
    {
        // The inner block closes the stream, so all 48 KiB are on the disk before the first event.
        // That leaves at most 16 KiB, while the padding of the 400 events alone adds up to 24,600
        // bytes.
        std::ofstream filler(sdk.dir / "filler", std::ios::binary);
        filler << std::string(48 * 1024, 'x');
    }
    // Lines of odd lengths, so that one of them meets the disk's end in its middle.
    for (int i = 0; i < 400; ++i)
        platform::AnalyticsSdk::event("progress", {{"i", int32_t{i}}, {"pad", std::string(37 + i % 50, 'p')}});
    expectWholeLines(fileText(platform::AnalyticsSdk::file()));
    EXPECT_TRUE(log.contains("[Analytics] cannot write"));

    // With the space back, the next event must be written whole, right after the last complete
    // line.
    std::filesystem::remove(sdk.dir / "filler");
    platform::AnalyticsSdk::sessionEnd();
    const std::string text = fileText(platform::AnalyticsSdk::file());
    expectWholeLines(text);
    EXPECT_TRUE(text.ends_with(",\"type\":\"session_end\",\"appId\":\"app\",\"channel\":\"chan\"}\n"));
}

// A fragment left by a process that died in the middle of a line is cut off before the next one.
TEST(AnalyticsSdk, AFragmentLeftBeforeIsCutBackToTheLastWholeLine) {
    const auto base = test_support::freshTestDir("runaway-sdk");
    SdkFolder sdk(base);
    const std::string whole = platform::AnalyticsSdk::line(1, "event", "a", nullptr) + "\n";
    for (const std::string& fragment :
         {std::string("{\"time\":2,\"type\":\"session_end\",\"appId\""), std::string("{"), std::string(5000, 'z')}) {
        SCOPED_TRACE(fragment.substr(0, 20));
        // The temporary stream closes at the end of this statement, so the SDK finds the fragment
        // already on disk. Truncating gives each round the same start.
        std::ofstream(platform::AnalyticsSdk::file(), std::ios::binary | std::ios::trunc) << whole << fragment;
        platform::AnalyticsSdk::sessionEnd();
        const std::string text = fileText(platform::AnalyticsSdk::file());
        expectWholeLines(text);
        EXPECT_TRUE(text.starts_with(whole));
        // One newline ends the line kept from before, the other the new session_end.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    }
    // Nothing but a fragment: it goes.
    std::ofstream(platform::AnalyticsSdk::file(), std::ios::binary | std::ios::trunc) << "{\"ti";
    platform::AnalyticsSdk::sessionEnd();
    const std::string text = fileText(platform::AnalyticsSdk::file());
    expectWholeLines(text);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    std::filesystem::remove_all(base);
}
