/*
 * Turns a command line into one run of the game and an exit code. The window's arguments are taken
 * out first and the common parser reads the rest. Help comes before sharing a record, and sharing
 * before a run, so only one of the three happens.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "game/HeadlessRunner.h"
#include "game/RunRecord.h"
#include "game/RunnerOptions.h"
#include "game/WindowRunner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    // Must come before parseRunnerOptions, which reads what is left in args. If it fails, the
    // parser is skipped and error keeps its text, so both failures end in the one usage branch.
    auto window = game::takeWindowOptions(args, error);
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
    if (!options->shareFile.empty()) {
        // A record as text to send: the friend plays it with --replay-code.
        std::string shareError;
        auto record = game::readRecordFile(options->shareFile, shareError);
        if (!record) {
            std::fprintf(stderr, "runaway: cannot share the record: %s\n", shareError.c_str());
            return 2;
        }
        std::printf("%s\n", game::shareCode(*record).c_str());
        return 0;
    }
    std::string summary;
    int code = options->headless ? game::runHeadless(*options, summary) : game::runWindow(*options, *window, summary);
    std::fprintf(code == 0 ? stdout : stderr, "runaway: %s\n", summary.c_str());
    return code;
}
