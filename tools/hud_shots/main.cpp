// A picture of the run's HUD at its fullest, offscreen, in the real game scene: the bot runs on
// a fresh store until its first mission is done, and while that toast shows the runner is given
// the magnet, the shield and double diamonds as if caught, so all three timers run beside it.
// The language is the device's (LANG), as on a first start.
//
//   hud_shots OUT.png [WIDTHxHEIGHT] [SEED]      (default 540x960, seed 3)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/AutoPlayer.h"
#include "game/GameEngine.h"
#include "platform/app/WindowApp.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "run/InGameScript.h"
#include "run/PowerupsMainController.h"

using namespace platform;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hud_shots OUT.png [WIDTHxHEIGHT] [SEED]\n");
        return 2;
    }
    const std::string file = argv[1];
    int width = 540, height = 960;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) return 2;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 3;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Log::setConsoleEnabled(false);
    // The game's own engine on a fresh store of its own.
    char dir[] = "/tmp/hud_shots.XXXXXX";
    if (!mkdtemp(dir)) return 1;
    game::RunnerOptions o;
    o.seed = seed;
    o.seedGiven = true;
    o.dataDir = dir;
    o.screenWidth = width;
    o.screenHeight = height;
    std::string dataDir;
    auto owned = game::makeGameEngine(o, dataDir);
    Engine& engine = *owned;
    WindowAppOptions options;
    options.window.width = width;
    options.window.height = height;
    options.window.hidden = true;
    options.audio = false;
    options.fixedFrameSeconds = 1.0 / 60.0;
    std::string error;
    auto app = WindowApp::create(engine, options, error);
    if (!app) {
        std::fprintf(stderr, "hud_shots: no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    Store::setInt("GuideDone", 1);  // the first-run hints would stand over the runner
    game::AutoPlayer bot;
    engine.setInputSource(&bot);
    if (!engine.scenes().loadSceneNow("GameScene")) return 1;
    Node* runner = engine.find("Player");
    auto* session = runner ? runner->getComponent<run::InGameScript>() : nullptr;
    auto* powerups = runner ? runner->getComponent<run::PowerupsMainController>() : nullptr;
    Node* toast = engine.find("HUD/MissionToast");
    if (!session || !powerups || !toast) {
        std::fprintf(stderr, "hud_shots: the game scene has no runner or no mission toast\n");
        return 1;
    }
    for (int i = 0; i < 600 && session->isGamePaused(); ++i) app->step();
    // The toast is laid out hidden in the first frames; then it shows when a mission is done.
    for (int i = 0; i < 30; ++i) app->step();
    int frames = 0;
    for (; frames < 60 * 240 && !toast->activeSelf(); ++frames)
        if (!app->step()) break;
    if (!toast->activeSelf()) {
        std::fprintf(stderr, "hud_shots: no mission was done in %d frames\n", frames);
        return 1;
    }
    for (run::PowerUps kind : {run::PowerUps::Magnetism, run::PowerUps::Shield, run::PowerUps::DoubleDiamonds})
        powerups->collectedPowerup(kind);
    for (int i = 0; i < 40; ++i) app->step();
    app->addScreenshot({engine.time().unscaledTime, file});
    app->step();
    if (app->screenshotsWritten().empty()) return 1;
    std::filesystem::remove_all(dir);
    std::printf("%s (the toast after %.1f s of the run)\n", file.c_str(), frames / 60.0);
    return 0;
}
