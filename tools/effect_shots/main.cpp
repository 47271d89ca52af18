// Pictures of the run's feedback effects, offscreen, in the real game scene: the bot runs the
// first seconds of a run, then each moment is shown where it happens and the frame a little
// after it is written as a PNG, for docs/effects.md.
//
//   effect_shots [OUTPUT_DIR]      (default: docs/effects)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend/Confetti.h"
#include "game/AutoPlayer.h"
#include "game/Scenes.h"
#include "platform/app/WindowApp.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Screenshot.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "run/InGameScript.h"
#include "run/RunFeedback.h"

namespace {

using namespace platform;

constexpr int kWidth = 540, kHeight = 960;

struct Shot {
    const char* file;
    int frames;  // frames between the moment and the picture
    std::function<void(Engine&, run::RunFeedback&, Node* runner)> moment;
};

// A named effect, born over a few frames where the runner is, carried by it.
void around(Engine& engine, Node* runner, const char* effect, int count, Vector3 offset = {}) {
    auto& ps = engine.system<ParticleSystem>();
    ps.burst(ps.findEffect(effect), runner->drawnPose().position + offset, count, {}, ps.carrier(runner));
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : "docs/effects";
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Log::setConsoleEnabled(false);
    Engine engine;
    engine.random().setSeed(5);
    WindowAppOptions options;
    options.window.width = kWidth;
    options.window.height = kHeight;
    options.window.hidden = true;
    options.audio = false;
    options.fixedFrameSeconds = 1.0 / 60.0;
    std::string error;
    auto app = WindowApp::create(engine, options, error);
    if (!app) {
        std::fprintf(stderr, "effect_shots: no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    // A player who has seen the first-run hints: they would stand over the runner.
    Store::setInt("GuideDone", 1);
    game::registerScenes(engine);
    game::AutoPlayer bot;
    engine.setInputSource(&bot);
    if (!engine.scenes().loadSceneNow("GameScene")) return 1;
    Node* runner = engine.find("Player");
    auto* session = runner ? runner->getComponent<run::InGameScript>() : nullptr;
    run::RunFeedback* fx = run::RunFeedback::of(runner);
    if (!session || !fx) {
        std::fprintf(stderr, "effect_shots: the game scene has no runner\n");
        return 1;
    }
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) app->step();
    };
    // Through the countdown and into the run.
    for (int i = 0; i < 600 && session->isGamePaused(); ++i) app->step();
    frames(60);

    const Vector3 chest{0, 6, 0};
    const std::vector<Shot> shots = {
        {"diamond-caught.png", 6, [&](Engine&, run::RunFeedback& f, Node* r) { f.diamondCaught(r->position()); }},
        {"magnet-trails.png", 0,
         [&](Engine& e, run::RunFeedback& f, Node* r) {
             for (int i = 0; i < 10; ++i) {
                 f.diamondPulled(r->position() + Vector3{2.0f + i * 3.0f, 5.0f - i * 0.3f, (i % 3 - 1) * 6.0f});
                 app->step();
             }
             (void)e;
         }},
        {"magnet-aura.png", 2,
         [&](Engine& e, run::RunFeedback&, Node* r) {
             for (int i = 0; i < 30; ++i) {
                 if (i % 8 == 0) around(e, r, "MagnetAura", 1, chest);
                 around(e, r, "MagnetSparks", 1, chest);
                 app->step();
             }
         }},
        {"landing-dust.png", 8, [&](Engine&, run::RunFeedback& f, Node*) { f.landed(); }},
        {"slide-dust.png", 2,
         [&](Engine& e, run::RunFeedback&, Node* r) {
             for (int i = 0; i < 24; ++i) {
                 if (i % 2 == 0) around(e, r, "SlideDust", 2);
                 app->step();
             }
         }},
        {"stumble-flash.png", 3, [&](Engine&, run::RunFeedback& f, Node*) { f.stumbled(); }},
        {"crash-burst.png", 4, [&](Engine&, run::RunFeedback& f, Node*) { f.crashed(); }},
        {"record-confetti.png", 12, [&](Engine& e, run::RunFeedback&, Node*) { frontend::celebrate(e, true); }},
    };
    std::filesystem::create_directories(out);
    for (const Shot& s : shots) {
        engine.system<ParticleSystem>().clear();
        s.moment(engine, *fx, runner);
        frames(s.frames);
        // The frame the window just showed, drawn again for reading back.
        app->renderer().render(engine.system<RenderWorld>(), kWidth, kHeight);
        const Image frame = app->renderer().readPixels(kWidth, kHeight);
        const std::string file = (out / s.file).string();
        if (!Screenshot::writePng(file, frame)) return 1;
        std::printf("%s\n", file.c_str());
        frames(30);
    }
    return 0;
}
