#include "platform/app/WindowApp.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/app/SdlInput.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"

namespace platform {

namespace {
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

WindowApp::WindowApp(Engine& engine, const WindowAppOptions& options) : engine_(engine), options_(options) {}

WindowApp::~WindowApp() {
    if (engine_.findSystem<AudioMixer>()) engine_.system<AudioMixer>().setDevice(nullptr);
    engine_.setInputSource(nullptr);
    for (void*& f : fences_)
        if (f) glDeleteSync(reinterpret_cast<GLsync>(f));
    // Members go in reverse order: the input, then the renderer's GL objects while the window's
    // context still exists, then the window.
}

std::unique_ptr<WindowApp> WindowApp::create(Engine& engine, const WindowAppOptions& options, std::string& error) {
    std::unique_ptr<WindowApp> app(new WindowApp(engine, options));
    app->window_ = Window::create(options.window, error);
    if (!app->window_) return nullptr;
    if (!app->renderer_.init(error)) {
        error = "renderer: " + error;
        return nullptr;
    }
    Log::info("Window: " + std::string(app->window_->offscreen() ? "offscreen, " : "") + "OpenGL " +
              app->window_->glDescription() + ", " + std::to_string(app->window_->msaaSamples()) + "x MSAA" +
              (app->window_->vsyncActive() ? ", vsync" : ""));
    app->input_ = std::make_unique<SdlInput>(app->window_.get());
    Window* w = app->window_.get();
    WindowApp* self = app.get();
    app->input_->setWindowCallback([w, self](SdlInput::WindowRequest r) {
        switch (r) {
            case SdlInput::WindowRequest::ToggleFullscreen: w->toggleFullscreen(); break;
            case SdlInput::WindowRequest::Background: self->enterBackground(); break;
            case SdlInput::WindowRequest::Foreground: self->leaveBackground(); break;
            case SdlInput::WindowRequest::LowMemory: self->lowMemory(); break;
            case SdlInput::WindowRequest::Resized: break;
        }
    });
    engine.setInputSource(app->input_.get());
    engine.system<RenderWorld>();
    if (options.audio) engine.system<AudioMixer>().setDevice(std::make_unique<SdlAudioDevice>(options.audioDevice));
    app->taken_.assign(options.screenshots.size(), false);
    return app;
}

long long WindowApp::run() {
    while (step()) {}
    return frames_;
}

bool WindowApp::inBackground() const { return input_ && input_->inBackground(); }

void WindowApp::enterBackground() {
    AudioMixer& mixer = engine_.system<AudioMixer>();
    audioWasPaused_ = mixer.paused();
    mixer.setPaused(true);
    engine_.store().save();  // the pause saved already; a phone may end the process any time now
    Log::info("Window: in the background; sound stopped, no frames until the foreground");
}

void WindowApp::leaveBackground() {
    engine_.system<AudioMixer>().setPaused(audioWasPaused_);
    lastFrameStart_ = -1;  // the time away is not a frame's time
    Log::info("Window: in the foreground again");
}

// No frames in the background: only the events, waited for, until the foreground or the quit.
bool WindowApp::stepInBackground() {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 50)) {
        input_->handleEvent(e, engine_, engine_.input());
        while (SDL_PollEvent(&e)) input_->handleEvent(e, engine_, engine_.input());
    }
    if (engine_.quitRequested()) {
        finished_ = true;
        return false;
    }
    return true;
}

size_t WindowApp::lowMemory() {
    const size_t gpu = renderer_.releaseUnused();
    const EngineSystem::Released content = engine_.sendLowMemory();
    Log::info("Low memory: gave back " + std::to_string((gpu + content.bytes) / 1024) + " KiB (GPU copies " +
              std::to_string(gpu / 1024) + " KiB" + (content.what.empty() ? "" : "; " + content.what) + " " +
              std::to_string(content.bytes / 1024) + " KiB)");
    return gpu + content.bytes;
}

void WindowApp::warmUp() {
    warmedFor_ = engine_.scenes().loadCount();
    RenderWorld* world = engine_.findSystem<RenderWorld>();
    if (!world) return;
    const double start = nowSeconds();
    const int uploads = renderer_.warmUp(*world);
    char line[160];
    std::snprintf(line, sizeof line, "Warm-up for %s: %d meshes and textures up, every draw set up once, in %.1f ms",
                  engine_.scenes().activeSceneName().c_str(), uploads, (nowSeconds() - start) * 1e3);
    Log::info(line);
}

void WindowApp::logGpuMemory() {
    const GpuMemory m = renderer_.gpuMemory();
    char line[200];
    std::snprintf(
        line, sizeof line, "GPU memory for %s: %.1f MiB (%d textures %.1f MiB, %d meshes + instances %.1f MiB)",
        engine_.scenes().activeSceneName().c_str(), static_cast<double>(m.total()) / (1 << 20), m.textures,
        static_cast<double>(m.textureBytes) / (1 << 20), m.meshes, static_cast<double>(m.bufferBytes) / (1 << 20));
    Log::info(line);
}

bool WindowApp::step() {
    if (finished_) return false;
    if (inBackground()) return stepInBackground();
    const double start = nowSeconds();
    double dt = 1.0 / 60.0;
    if (options_.fixedFrameSeconds)
        dt = *options_.fixedFrameSeconds;
    else if (lastFrameStart_ >= 0)
        dt = pacedStep(start - lastFrameStart_);
    lastFrameStart_ = start;

    const uint64_t loads = engine_.scenes().loadCount();
    const int count = frameCount_ ? std::max(1, frameCount_()) : 1;
    for (int i = 0; i < count && !engine_.quitRequested(); ++i) {
        engine_.runFrame(frameStep_ ? frameStep_(dt) : dt);
        ++frames_;
        if (engine_.scenes().loadCount() != loads) break;
    }
    // A scene load takes effect at the very end of the frame, after the widgets were laid out
    // from the scene that was: drawn now, the new scene's world would show through the old
    // scene's overlay (the run behind the loading screen). Such a frame is not shown; the screen
    // keeps the last one of the old scene until the new scene has had its first frame.
    const bool sceneSwitched = engine_.scenes().loadCount() != loads;

    if (options_.contextLossSeconds && !contextLossDone_ &&
        engine_.time().unscaledTime + 1e-9 >= *options_.contextLossSeconds) {
        contextLossDone_ = true;
        if (!loseContext()) {
            finished_ = true;
            if (!engine_.quitRequested()) engine_.sendApplicationQuit();
            return false;
        }
    }

    int w = 0, h = 0;
    window_->drawableSize(w, h);
    bool minimised = (SDL_GetWindowFlags(window_->sdlWindow()) & SDL_WINDOW_MINIMIZED) != 0;
    if (sceneSwitched) {
        ++framesNotShown_;
        warmUp();  // in the frame that is not shown, behind the last frame of the old scene
    } else if (!minimised && w > 0 && h > 0) {
        if (warmedFor_ != engine_.scenes().loadCount()) warmUp();  // the first scene's first frame
        if (RenderWorld* world = engine_.findSystem<RenderWorld>()) renderer_.render(*world, w, h);
        if (gpuLoggedFor_ != engine_.scenes().loadCount()) {
            gpuLoggedFor_ = engine_.scenes().loadCount();
            logGpuMemory();
        }
        takeScreenshots(w, h);
        window_->swap();
        pace();
    } else {
        SDL_Delay(10);  // nothing to show: do not spin
    }

    bool done = engine_.quitRequested();
    if (!done && options_.frames && frames_ >= *options_.frames) done = true;
    if (!done && options_.durationSeconds && engine_.time().unscaledTime + 1e-9 >= *options_.durationSeconds)
        done = true;
    if (done) {
        if (!engine_.quitRequested()) engine_.sendApplicationQuit();
        finished_ = true;
        return false;
    }
    waitForFrameRate(start);
    return true;
}

bool WindowApp::loseContext() {
    // The fences and the renderer's objects die with the context: forget them, delete nothing.
    fences_[0] = fences_[1] = nullptr;
    renderer_.contextLost();
    std::string error;
    if (!window_->recreateContext(error)) {
        Log::error("Window: the GL context was lost and no new one could be made: " + error);
        return false;
    }
    if (!renderer_.init(error)) {
        Log::error("Window: the renderer could not be set up again after the context loss: " + error);
        return false;
    }
    ++contextLosses_;
    Log::info("Window: GL context lost and made again (" + window_->glDescription() + ")");
    warmUp();  // everything goes up again now, not piece by piece in the frames that follow
    return true;
}

double WindowApp::pacedStep(double measured) {
    int fps = engine_.time().targetFrameRate;
    if (fps <= 0) fps = window_ ? window_->refreshRate() : 60;
    if (fps <= 0) fps = 60;
    const double nominal = 1.0 / fps;
    stepDebt_ += std::max(0.0, measured);
    double step;
    if (std::abs(stepDebt_ - nominal) <= 0.1 * nominal)
        step = nominal;
    else
        step = std::round(std::min(stepDebt_, 1.0) * 1e6) / 1e6;
    stepDebt_ = std::clamp(stepDebt_ - step, -nominal, nominal);
    return step;
}

void WindowApp::addScreenshot(const ScreenshotRequest& request) {
    options_.screenshots.push_back(request);
    taken_.push_back(false);
}

void WindowApp::takeScreenshots(int width, int height) {
    const double t = engine_.time().unscaledTime + 1e-9;
    Image frame;
    for (size_t i = 0; i < options_.screenshots.size(); ++i) {
        if (taken_[i] || t < options_.screenshots[i].seconds) continue;
        taken_[i] = true;
        if (frame.width == 0) frame = renderer_.readPixels(width, height);
        const std::string& path = options_.screenshots[i].path;
        if (Screenshot::writePng(path, frame)) {
            written_.push_back(path);
            Log::info("Screenshot written: " + path);
        }
    }
}

void WindowApp::pace() {
    // At most two frames in flight: a driver that does not block in the swap (a software
    // renderer offscreen, some compositors) would otherwise queue frames, and memory, without end.
    GLsync& slot = reinterpret_cast<GLsync&>(fences_[fenceIndex_]);
    if (slot) {
        glClientWaitSync(slot, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        glDeleteSync(slot);
    }
    slot = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    fenceIndex_ = (fenceIndex_ + 1) % 2;
}

void WindowApp::waitForFrameRate(double frameStart) {
    if (options_.fixedFrameSeconds) return;
    int fps = engine_.time().targetFrameRate;
    if (fps <= 0) {
        if (window_->vsyncActive() && !window_->offscreen()) return;  // the swap paces us
        fps = window_->refreshRate();
    }
    const double until = frameStart + 1.0 / fps;
    double now = nowSeconds();
    // Sleep most of the way, then yield for the last bit: sleeps overshoot by a millisecond or so.
    if (until - now > 0.002) std::this_thread::sleep_for(std::chrono::duration<double>(until - now - 0.0015));
    while ((now = nowSeconds()) < until) std::this_thread::yield();
}

}  // namespace platform
