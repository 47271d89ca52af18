#pragma once
// The desktop window with its OpenGL context (SDL2, OpenGL 3.3 core, functions through libepoxy),
// or an OpenGL ES 3.0 context through EGL, as a phone has (Mesa gives one on the desktop). The
// renderer uses only what OpenGL ES 3.0 also has, so the same code draws in both.
//
// Without a display (no DISPLAY / WAYLAND_DISPLAY and no SDL_VIDEODRIVER given), or when a
// real window cannot be made, the window is created with SDL's offscreen driver: the frames are
// still rendered (Mesa's software renderer) and can be read back, nothing is shown.
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace platform {

struct WindowOptions {
    std::string title = "Runaway";
    int width = 540;  // window size in screen points; portrait by default
    int height = 960;
    bool fullscreen = false;
    bool resizable = true;
    bool vsync = true;
    int msaaSamples = 4;  // 0: none; falls back to none when the driver has no multisampling
    bool hidden = false;  // tests: a window that never shows
    // Refuse the offscreen fallback (a test that wants to know whether a display exists).
    bool allowOffscreen = true;
    // A PNG for the title bar and the task switcher; empty: the system's default. One that
    // cannot be read is a warning, not a failure.
    std::string iconFile;
    // OpenGL ES 3.0 through EGL instead of desktop OpenGL 3.3 core; a phone has nothing else.
#ifdef __ANDROID__
    bool gles = true;
#else
    bool gles = false;
#endif
};

class Window {
public:
    // Null, with the reason in `error`, when no window or context can be made at all.
    static std::unique_ptr<Window> create(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // True when nothing is shown (SDL offscreen driver).
    bool offscreen() const { return offscreen_; }
    // Drawable size in pixels (larger than the window size on a high-DPI screen).
    void drawableSize(int& width, int& height) const;
    // Window size in screen points, as mouse positions come.
    void windowSize(int& width, int& height) const;
    void swap();
    bool fullscreen() const;
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!fullscreen()); }
    // Swap interval 1 was accepted.
    bool vsyncActive() const { return vsync_; }
    int msaaSamples() const { return samples_; }
    // Refresh rate of the display the window is on, 60 when unknown.
    int refreshRate() const;
    // "4.5 (Core Profile) Mesa 22.3.6 / llvmpipe ..."
    const std::string& glDescription() const { return glDescription_; }
    // The context is OpenGL ES.
    bool gles() const { return gles_; }

    // Destroys the GL context and makes a new one for the same window, as a phone does when
    // the system takes its context away. Everything made in the old one is gone: the caller
    // drops its GL objects first and builds them again afterwards. False (with the reason) when
    // no new context could be made.
    bool recreateContext(std::string& error);
    uint32_t id() const;
    // False (with a warning) when the file is not a readable PNG.
    bool setIcon(const std::string& pngFile);
    SDL_Window* sdlWindow() const { return window_; }

    // True when a display seems to be there: SDL_VIDEODRIVER set, or DISPLAY / WAYLAND_DISPLAY.
    static bool displayAvailable();
    // The system clipboard's text (empty when there is none or no video is up), and setting it.
    static std::string clipboardText();
    static bool setClipboardText(const std::string& text);

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    bool vsync_ = false;
    int samples_ = 0;
    bool gles_ = false;
    bool vsyncWanted_ = false;
    std::string glDescription_;
    void describeContext();
};

}  // namespace platform
