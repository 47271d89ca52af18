#pragma once
// The engine both runners start: settings in the data directory, the clock and seed the
// options ask for, the persistent data path, and the game's scenes.
#include <cstdint>
#include <memory>
#include <string>

#include "game/RunnerOptions.h"

namespace platform {
class Engine;
}

namespace game {

// Installs the native plug-in the options name ("desktop" or "jvm:CLASSPATH"); a Java plug-in
// that cannot start is logged and the desktop one takes its place.
void installPlugin(const std::string& choice, platform::Engine& engine);

// A seed from the system's entropy source, for a session that was given none.
uint64_t entropySeed();

// Seeds a person's session before any scene draws from the engine's generator: the seed the
// options give (a replay), else one from the system's entropy, logged so it can be replayed
// with --seed. Returns the seed.
uint64_t seedSession(platform::Engine& engine, const RunnerOptions& options);

// Mounts the one source the game's content is read from: the package file the options name
// (--assets FILE.zip), else the assets folder. False, with the reason, when the package cannot
// be read (missing, not a zip, damaged).
bool mountAssets(const RunnerOptions& options, std::string& error);

// `dataDir` receives the data directory in use.
std::unique_ptr<platform::Engine> makeGameEngine(const RunnerOptions& options, std::string& dataDir);

}  // namespace game
