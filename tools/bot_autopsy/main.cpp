// How the player bot's runs end: plays seeds headless until the bot's first death (no revive)
// or a cap and prints, per seed, the time, what ended the run (the obstacle met, the sensor, a
// gap), the lane and speed, what lay around the runner, the bot's last keys and its last plan
// that found no way through.
//   bot_autopsy [--cap SECONDS] [--frame-time SECONDS] SEED|FIRST-LAST ...
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/BotTrial.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
    double cap = 600;
    double frame = 1.0 / 60;
    std::vector<unsigned long long> seeds;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--cap" && i + 1 < argc) {
            cap = std::atof(argv[++i]);
            continue;
        }
        if (a == "--frame-time" && i + 1 < argc) {
            frame = std::atof(argv[++i]);
            continue;
        }
        size_t dash = a.find('-');
        unsigned long long from = std::strtoull(a.c_str(), nullptr, 10);
        unsigned long long to = dash == std::string::npos ? from : std::strtoull(a.c_str() + dash + 1, nullptr, 10);
        for (unsigned long long s = from; s <= to; ++s) seeds.push_back(s);
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "usage: bot_autopsy [--cap SECONDS] [--frame-time SECONDS] SEED|FIRST-LAST ...\n");
        return 2;
    }
    platform::Log::setConsoleEnabled(false);
    for (unsigned long long s : seeds) {
        game::BotTrial t = game::runBotTrial(s, cap, frame > 0 ? frame : 1.0 / 60);
        std::fputs(game::describeTrial(t).c_str(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
