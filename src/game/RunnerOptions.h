#pragma once
// Command line of the game's executable.
#include <optional>
#include <string>
#include <vector>

namespace game {

struct RunnerOptions {
    bool headless = false;
    std::string scene;  // empty: the start-up scene
    unsigned long long seed = 1;
    bool seedGiven = false;  // --seed was given: replay it even in a window
    double frameTime = 1.0 / 60.0;
    double fixedStep = 0.02;
    std::optional<double> duration;
    std::optional<long long> frames;
    std::string dataDir;  // empty: the per-user data directory
    // --assets FILE.zip: every piece of content from this package (tools/pack_assets), as a
    // phone reads it; empty: the assets folder.
    std::string assetsPackage;
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::string inputFile;
    std::string traceFile;
    std::vector<std::string> traceKeys;
    std::vector<std::string> traceNodes;
    // Nodes whose drawn (interpolated) world position each trace line carries under "drawn".
    std::vector<std::string> traceDrawn;
    // The native plug-in: "desktop" (played in C++) or "jvm:CLASSPATH" (a Java plug-in in an
    // embedded Java VM).
    std::string plugin = "desktop";
    bool autoplay = false;  // the player bot plays; a finished run starts again
    // --touch: only fingers play, as on a phone (keys, mouse and pads are not taken; the bot
    // swipes; the hints speak of swipes).
    bool touch = false;
    // --safe-area L,T,R,B: a display cutout's insets in pixels; the HUD and dialogs stay inside.
    float safeArea[4] = {0, 0, 0, 0};
    // The bot lets go of the keys this many seconds into every run, so that runs end soon (a
    // test of what comes after a run); negative: never.
    double botGivesUp = -1;
    // Measure every frame of the loop in wall-clock time and print the start-up time and the
    // frame-time percentiles at exit (a "runaway: frame stats: ..." line on stdout).
    bool frameStats = false;
    // --classic: the game without missions, the daily reward, outfits and the newer power-ups.
    bool classic = false;
    // A run's record to play (a file, or a sharing code) instead of a session.
    std::string replayFile;
    std::string replayCode;
    // Prints the sharing code of a record and exits.
    std::string shareFile;
    bool help = false;
};

// Returns nothing and fills `error` on a bad argument.
std::optional<RunnerOptions> parseRunnerOptions(const std::vector<std::string>& args, std::string& error);
const char* runnerUsage();
std::string defaultDataDir();

}  // namespace game
