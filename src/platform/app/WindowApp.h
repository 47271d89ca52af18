#pragma once
// The desktop application loop: the engine's frame (the same Engine::runFrame the headless
// runner steps) with real elapsed time, then the renderer draws the frame into the window.
//
// - Input and the window's notifications come from SdlInput: focus loss and minimising are the
//   application pause, closing the window the quit (after which the settings are saved).
// - A phone's background (SDL's application events) is the pause too, and more: the sound
//   stops and no frame runs (no script, no heartbeat, no drawing) until the foreground, where
//   the clock goes on as if the time away had not passed. The low-memory warning drops the GPU
//   copies of what is not drawn and what the engine's systems can load again, and logs it.
// - The game's own GPU memory is logged once each scene has drawn its first frame.
// - The scripts' target frame rate is honoured; without one the loop runs at the display's
//   pace (vsync, or the refresh rate when vsync is refused).
// - With a fixed frame time (offscreen runs, tests) every frame counts that long and the loop
//   does not wait, so a slow software renderer still plays the game at its nominal speed.
// - Screenshots are taken at the first frame at or after their time (engine time since start,
//   unscaled) and written as PNG.
// - A frame at whose end a scene load took effect is not drawn: its widgets were laid out from
//   the old scene, its world is the new one. The window keeps showing the old scene's last
//   frame until the new scene has run its first frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Window.h"
#include "platform/render/GlRenderer.h"

namespace platform {

class Engine;
class SdlInput;

struct ScreenshotRequest {
    double seconds = 0;
    std::string path;
};

struct WindowAppOptions {
    WindowOptions window;
    std::optional<double> fixedFrameSeconds;
    std::optional<double> durationSeconds;  // then the quit notification
    std::optional<long long> frames;
    std::vector<ScreenshotRequest> screenshots;
    bool audio = true;
    std::string audioDevice;  // empty: the default output
    // Engine time (unscaled) at which the GL context is destroyed and made again, as a phone
    // loses it in the background; the frame at that time is drawn in the new context.
    std::optional<double> contextLossSeconds;
};

class WindowApp {
public:
    // Makes the window, the renderer and the input source and attaches them to `engine`. Null
    // with the reason in `error` when no OpenGL context can be had.
    static std::unique_ptr<WindowApp> create(Engine& engine, const WindowAppOptions& options, std::string& error);
    ~WindowApp();
    WindowApp(const WindowApp&) = delete;
    WindowApp& operator=(const WindowApp&) = delete;

    // Frames until the quit notification, the duration or the frame count; returns frames run.
    long long run();
    // One frame; false when the loop is over (quit, duration or frame count reached).
    bool step();

    void addScreenshot(const ScreenshotRequest& request);

    // Destroys the GL context and makes a new one: the renderer forgets its GL objects and
    // builds them again from what the engine keeps. False (logged) when no context or renderer
    // could be had again; the loop then ends.
    bool loseContext();
    int contextLosses() const { return contextLosses_; }
    // The low-memory warning, as SDL's event brings it; returns the bytes given back.
    size_t lowMemory();
    bool inBackground() const;
    // What a window frame runs: `count` engine frames (default one), each of `step(measured)`
    // seconds (default the paced step below). A replay gives its record's steps, two at double speed.
    void setFrameSteps(std::function<int()> count, std::function<double(double measured)> step) {
        frameCount_ = std::move(count);
        frameStep_ = std::move(step);
    }
    // The measured time as the engine's step: within a tenth of the display's frame it is that
    // frame exactly (whole microseconds otherwise), and the difference carries over to the next
    // frame so the game's clock keeps to the wall's. A steady display then gives one step for a
    // whole run, which is what a run's record stores once.
    double pacedStep(double measured);

    Window& window() { return *window_; }
    GlRenderer& renderer() { return renderer_; }
    SdlInput& input() { return *input_; }
    const RenderStats& lastStats() const { return renderer_.stats(); }
    const std::vector<std::string>& screenshotsWritten() const { return written_; }
    long long framesRun() const { return frames_; }
    // Frames run but not drawn because a scene load took effect at their end.
    long long framesNotShown() const { return framesNotShown_; }

private:
    WindowApp(Engine& engine, const WindowAppOptions& options);
    void takeScreenshots(int width, int height);
    void waitForFrameRate(double frameStart);
    void pace();

    Engine& engine_;
    WindowAppOptions options_;
    std::unique_ptr<Window> window_;
    GlRenderer renderer_;
    std::unique_ptr<SdlInput> input_;
    std::vector<bool> taken_;
    std::vector<std::string> written_;
    long long frames_ = 0;
    long long framesNotShown_ = 0;
    int contextLosses_ = 0;
    bool contextLossDone_ = false;
    bool audioWasPaused_ = false;  // before the background paused it
    uint64_t gpuLoggedFor_ = 0;    // the scene load whose GPU memory was logged
    uint64_t warmedFor_ = ~0ull;   // the scene load whose first-time GPU work is done
    void warmUp();
    void enterBackground();
    void leaveBackground();
    bool stepInBackground();
    void logGpuMemory();
    double lastFrameStart_ = -1;
    double stepDebt_ = 0;
    std::function<int()> frameCount_;
    std::function<double(double)> frameStep_;
    bool finished_ = false;
    void* fences_[2] = {nullptr, nullptr};  // GLsync of the last two frames
    int fenceIndex_ = 0;
};

}  // namespace platform
