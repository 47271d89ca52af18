/*
 * Parses the command line in two passes, window options first and common ones second, then runs
 * the game headless or in a window and returns that run's exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "game/HeadlessRunner.h"
#include "game/RunnerOptions.h"
#include "game/WindowRunner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto window = game::takeWindowOptions(args, error);
    // Skipped when the first pass failed, so `error` still holds that pass's message.
    auto options = window ? game::parseRunnerOptions(args, error) : std::nullopt;
    if (!options) {
        std::fprintf(stderr, "runaway: %s\n%s%s", error.c_str(), game::runnerUsage(), game::windowUsage());
        return 2;
    }
    if (options->help) {
        std::fputs(game::runnerUsage(), stdout);
        std::fputs(game::windowUsage(), stdout);
        return 0;
    }
    std::string summary;
    int code = options->headless ? game::runHeadless(*options, summary) : game::runWindow(*options, *window, summary);
    std::fprintf(code == 0 ? stdout : stderr, "runaway: %s\n", summary.c_str());
    return code;
}
