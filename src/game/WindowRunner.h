#pragma once
// Runs the game in a desktop window (or offscreen, without a display), with sound and desktop
// controls. Same scenes, same frame loop as the headless runner.
#include <optional>
#include <string>
#include <vector>

#include "game/RunnerOptions.h"

namespace game {

struct WindowRunnerOptions {
    struct Shot {
        double seconds;
        std::string path;
    };
    std::vector<Shot> screenshots;  // --screenshot SECONDS:FILE, repeatable
    bool screenGiven = false;       // --screen was on the command line (else a 540×960 window)
    bool fullscreen = false;        // --fullscreen
    bool mute = false;              // --mute: no audio device
#ifdef __ANDROID__
    bool gles = true;  // a phone has nothing else
#else
    bool gles = false;  // --gles: OpenGL ES 3.0 through EGL, as on a phone
#endif
    std::optional<double> contextLossSeconds;  // --simulate-context-loss SECONDS
    int msaa = 4;                              // --msaa N: samples per pixel, 0 for none
};

// Takes the window's own arguments out of `args` (leaving --screen for the common parser, which
// reads it). Nothing, with `error` set, on a bad one.
std::optional<WindowRunnerOptions> takeWindowOptions(std::vector<std::string>& args, std::string& error);
const char* windowUsage();

// Returns the process exit code as runHeadless does; `summary` gets one line about the run.
int runWindow(const RunnerOptions& options, const WindowRunnerOptions& window, std::string& summary);

}  // namespace game
