/*
 * Sends analytics events into a file under a byte cap and checks that old lines move to a second
 * file, and that a record becomes one line of JSON. The cap and the directory are static settings,
 * so the first test puts both back before it deletes its files.
 */
#include "platform/analytics/AnalyticsSdk.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace {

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
    // A line holds the time, type, id, params, app and channel, far more than 10 bytes, so a
    // hundred of them overrun 1000 bytes. file_size throws for a missing file, so the checks below
    // also prove that the second file was made.
    for (int i = 0; i < 100; ++i) platform::AnalyticsSdk::event("e", {{"i", int32_t{i}}});
    EXPECT_LE(std::filesystem::file_size(dir / "events.jsonl"), 1000u);
    EXPECT_LE(std::filesystem::file_size(dir / "events.1.jsonl"), 1000u);
    EXPECT_GT(lines(dir / "events.jsonl"), 0u);
    platform::AnalyticsSdk::event("huge", {{"s", std::string(2000, 'x')}});  // larger than the cap: dropped
    EXPECT_LE(std::filesystem::file_size(dir / "events.jsonl"), 1000u);
    platform::AnalyticsSdk::setCapBytes(platform::AnalyticsSdk::DefaultCapBytes);
    platform::AnalyticsSdk::setDirectory({});
    std::filesystem::remove_all(dir);
}

TEST(AnalyticsSdk, LinesAreJsonWithTheirParameters) {
    platform::AnalyticsSdk::start("a\"pp", "c");
    const platform::AnalyticsParams params{{"n", int64_t{5}}, {"ok", true}, {"t", std::string("x\ny")}};
    // The time is passed in, so the whole line can be compared. The raw literal holds the
    // backslashes as the file would: the quote in the app name and the newline in t must both come
    // out escaped.
    EXPECT_EQ(
        platform::AnalyticsSdk::line(7, "event", "id", &params),
        R"({"time":7,"type":"event","id":"id","params":{"n":5,"ok":true,"t":"x\ny"},"appId":"a\"pp","channel":"c"})");
}

}  // namespace
