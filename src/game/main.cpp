#include <cstdio>
#include <string>
#include <vector>

#include "game/HeadlessRunner.h"
#include "game/RunnerOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = game::parseRunnerOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "runaway: %s\n%s", error.c_str(), game::runnerUsage());
        return 2;
    }
    if (options->help) {
        std::fputs(game::runnerUsage(), stdout);
        return 0;
    }
    if (!options->headless) {
        // The window arrives with the renderer; until then the game runs headless.
        std::fprintf(stderr, "runaway: no window yet, running headless\n");
    }
    std::string summary;
    int code = game::runHeadless(*options, summary);
    std::fprintf(code == 0 ? stdout : stderr, "runaway: %s\n", summary.c_str());
    return code;
}
