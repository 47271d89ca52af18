#pragma once
// The engine both runners start: settings in the data directory, the clock and seed the
// options ask for, the persistent data path, and the game's scenes.
#include <memory>
#include <string>

#include "game/RunnerOptions.h"

namespace platform {
class Engine;
}

namespace game {

// `dataDir` receives the data directory in use.
std::unique_ptr<platform::Engine> makeGameEngine(const RunnerOptions& options, std::string& dataDir);

}  // namespace game
