// Classic mode plays the game exactly as it first shipped: a seeded game's trace, outside its "ui"
// part, is byte for byte the golden one that build wrote (tests/data/classic, which says how it
// was made), whether classic comes from the command line or from the stored setting. Without
// classic the same game goes otherwise (the later power-ups take places on the track).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/TestDir.h"
#include "game/HeadlessRunner.h"
#include "game/RunnerOptions.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "session/Classic.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(RUNAWAY_SOURCE_DIR) / "tests" / "data" / "classic";

// A trace line without its "ui" object (always the last member).
std::string outsideUi(const std::string& line) {
    const size_t at = line.find(",\"ui\":");
    return at == std::string::npos ? line : line.substr(0, at) + "}";
}

std::vector<std::string> readGzipLines(const fs::path& file) {
    std::vector<std::string> lines;
    gzFile in = gzopen(file.c_str(), "rb");
    if (!in) return lines;
    std::string line;
    char buf[4096];
    while (gzgets(in, buf, sizeof buf)) {
        line += buf;
        if (line.back() != '\n') continue;
        line.pop_back();
        lines.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty()) lines.push_back(std::move(line));  // a last line without its newline
    gzclose(in);
    return lines;
}

std::vector<std::string> readTrace(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(outsideUi(line));
    return lines;
}

// The first line where the two differ, or -1.
long firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

TEST(ClassicTrace, ASeededGameTracesAsTheFirstReleaseDid) {
    const std::vector<std::string> golden = readGzipLines(kData / "trace.jsonl.gz");
    ASSERT_EQ(golden.size(), 8400u) << "the golden trace: 140 s at 60 frames a second";
    platform::Log::setConsoleEnabled(false);
    const struct {
        const char* how;
        bool option, setting, same;
    } cases[] = {
        {"--classic", true, false, true},
        {"the stored setting", false, true, true},
        {"neither", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const fs::path dir = test_support::freshTestDir("runaway-classic") / "data";
        fs::create_directories(dir);
        if (c.setting) {
            platform::SettingsStore store((dir / "settings.db").string());
            store.setInt(session::key::ClassicMode, 1);
            ASSERT_TRUE(store.save());
        }
        const fs::path trace = dir.parent_path() / "t.jsonl";
        const std::string input = (kData / "run.input").string();
        std::vector<std::string> args = {
            "--headless",          "--scene", "GameScene",  "--seed",     "7",          "--autoplay",
            "--autoplay-gives-up", "50",      "--input",    input,        "--duration", "140",
            "--trace-nodes",       "Player",  "--data-dir", dir.string(), "--trace",    trace.string()};
        if (c.option) args.push_back("--classic");
        std::string error, summary;
        auto o = game::parseRunnerOptions(args, error);
        ASSERT_TRUE(o) << error;
        ASSERT_EQ(game::runHeadless(*o, summary), 0) << summary;
        const std::vector<std::string> now = readTrace(trace);
        const long at = firstDifference(golden, now);
        if (c.same && at >= 0) {
            const std::string was = at < static_cast<long>(golden.size()) ? golden[at] : "(no line)";
            const std::string got = at < static_cast<long>(now.size()) ? now[at] : "(no line)";
            size_t col = 0;
            while (col < was.size() && col < got.size() && was[col] == got[col]) ++col;
            const size_t from = col > 40 ? col - 40 : 0;
            ADD_FAILURE() << "first difference at line " << at + 1 << ", column " << col + 1 << ":\n  was ..."
                          << was.substr(from, 100) << "\n  now ..." << got.substr(from, 100) << "\nwhole lines:\n  was "
                          << was << "\n  now " << got;
        } else if (!c.same) {
            EXPECT_NE(at, -1) << "the later power-ups change nothing of this game";
        }
        fs::remove_all(dir.parent_path());
    }
    session::setClassicOption(false);
    platform::Log::setConsoleEnabled(true);
}

}  // namespace
