#pragma once
#include <string>

#include "game/RunnerOptions.h"

namespace game {

// Runs the game without a window or audio device, deterministically. Returns the process exit
// code: 0 done, 2 bad input script or scene, 1 a failure at run time. `summary` receives one
// human-readable line about what ran.
int runHeadless(const RunnerOptions& options, std::string& summary);

}  // namespace game
