/*
 * Creates an SDL window with an OpenGL or OpenGL ES context, on a display or through SDL's
 * offscreen driver, and answers questions about it. Window::create sets the driver hints, brings
 * video up, then tries with multisampling, without it, and offscreen if the options allow.
 * describeContext afterwards replaces what was asked for with what the driver really gave, and
 * runs again whenever the context is recreated. A Window owns its SDL window and context, while
 * the video subsystem is shared and outlives it.
 */
#include "platform/app/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/render/Screenshot.h"

namespace platform {

namespace {

// A variable that is set but empty counts as not set.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Plain handles without ownership. tryCreate returns either both or neither, so callers need to
// test only the window.
struct Attempt {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

Attempt tryCreate(const WindowOptions& o, int samples, std::string& error) {
    // Attributes are global to SDL and are read when the window and context are created, so they
    // are set before both; the reset keeps values of an earlier attempt from carrying over.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, o.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, o.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    Attempt a;
    a.window =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!a.window) {
        error = std::string("window: ") + SDL_GetError();
        return a;
    }
    a.context = SDL_GL_CreateContext(a.window);
    if (!a.context) {
        error = std::string(o.gles ? "OpenGL ES 3.0 context: " : "OpenGL 3.3 context: ") + SDL_GetError();
        // A window without a context is of no use to the caller, and leaving it open would leak it
        // when the next attempt overwrites the handles.
        SDL_DestroyWindow(a.window);
        a.window = nullptr;
    }
    return a;
}

// Video with the driver SDL picks (or the one in the hint); the events subsystem comes with it.
// Once up it stays up for the process, with the GL driver held loaded: unloading Mesa's driver
// strands its allocations (leak reports in every test run), and the next window comes faster.
bool initVideo(std::string& error) {
    // SDL counts inits, so another one here would need another quit before create could bring
    // video down and change the driver.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error = std::string("SDL video: ") + SDL_GetError();
    return false;
}

}  // namespace

std::string Window::clipboardText() {
    // The clipboard belongs to the video subsystem; before that is up the answer is an empty
    // string.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    // SDL hands over an allocated string, which has to go back through SDL_free once it is copied.
    SDL_free(text);
    return out;
}

bool Window::setClipboardText(const std::string& text) {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0;
}

// Looks only at the environment and connects to nothing, so creating a window can still fail after
// a true. A driver named explicitly counts as a display.
bool Window::displayAvailable() { return envSet("SDL_VIDEODRIVER") || envSet("DISPLAY") || envSet("WAYLAND_DISPLAY"); }

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string& error) {
    WindowOptions o = options;
    // One bad dimension replaces both: 800 × 0 becomes 540 × 960, not 800 × 960.
    if (o.width <= 0 || o.height <= 0) {
        o.width = 540;
        o.height = 960;
    }
    bool offscreen = false;
    // ES through EGL on X11 too (the offscreen driver has only EGL), as on a phone.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, o.gles ? "1" : "0");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, o.gles ? "1" : "0");
    if (!displayAvailable()) {
        if (!o.allowOffscreen) {
            error = "no display";
            return nullptr;
        }
        // The driver is chosen when video starts, so this hint has to be set before initVideo.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        offscreen = true;
    }

    std::string reason;
    Attempt a;
    bool videoUp = initVideo(reason);
    if (videoUp) {
        a = tryCreate(o, o.msaaSamples, reason);
        // Multisampling is the one request given up here; with 0 samples a second try would merely
        // repeat the first.
        if (!a.window && o.msaaSamples > 0) a = tryCreate(o, 0, reason);
    }
    if (!a.window && !offscreen && o.allowOffscreen) {
        // A display that will not give us a window: render offscreen rather than not at all.
        Log::warning("Window: " + reason + "; rendering offscreen instead");
        // SDL picks its driver only at init, so video must go down before the new hint can take
        // effect.
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        offscreen = true;
        videoUp = initVideo(reason);
        if (videoUp) {
            a = tryCreate(o, o.msaaSamples, reason);
            if (!a.window && o.msaaSamples > 0) a = tryCreate(o, 0, reason);
        }
    }
    if (!a.window) {
        error = reason;
        return nullptr;
    }

    // SDL counts loads of the GL library. This one extra load is never given back, so closing the
    // last window does not unload the driver; if it fails, the next create tries again.
    static bool driverHeld = false;
    if (!driverHeld) driverHeld = SDL_GL_LoadLibrary(nullptr) == 0;

    std::unique_ptr<Window> w(new Window());
    w->window_ = a.window;
    w->context_ = a.context;
    w->gles_ = o.gles;
    const char* driver = SDL_GetCurrentVideoDriver();
    // Also true when the environment, not the fallback above, selected the offscreen driver.
    w->offscreen_ = offscreen || (driver && std::string(driver) == "offscreen");
    w->vsyncWanted_ = o.vsync;
    w->describeContext();
    // describeContext has just overwritten gles_ with the kind of context obtained. Returning here
    // destroys w, and with it the window and context.
    if (o.gles && !w->gles_) {
        error = "asked for OpenGL ES, got " + w->glDescription_;
        return nullptr;
    }
    if (!o.iconFile.empty()) w->setIcon(o.iconFile);
    return w;
}

void Window::describeContext() {
    // The GL queries below need a current context, and the swap interval applies to the current
    // one.
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    // True only if vsync was wanted and the driver accepted it; a refusal is not an error.
    vsync_ = vsyncWanted_ && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsyncWanted_) SDL_GL_SetSwapInterval(0);
    int samples = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    samples_ = samples;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    glDescription_ = std::string(version ? version : "?") + " / " + (renderer ? renderer : "?");
    gles_ = !epoxy_is_desktop_gl();
}

// Everything the old context held is gone afterwards, so GL objects have to be built again. On
// failure the window stays but context_ is null, which a later call and the destructor both allow
// for.
bool Window::recreateContext(std::string& error) {
    // The attributes of the first context are still set: the new one is of the same kind.
    SDL_GL_MakeCurrent(window_, nullptr);
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("new GL context: ") + SDL_GetError();
        return false;
    }
    describeContext();
    return true;
}

Window::~Window() {
    // The context goes before the window it was made for.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

void Window::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void Window::windowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void Window::swap() { SDL_GL_SwapWindow(window_); }

// The desktop fullscreen flag used by setFullscreen contains the SDL_WINDOW_FULLSCREEN bit, so
// this test covers it.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::warning(std::string("Window: fullscreen switch failed: ") + SDL_GetError());
}

// Asks the display the window is on now, so the answer can change when it is moved. SDL reports 0
// for an unknown rate; that and failed queries give 60.
int Window::refreshRate() const {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

uint32_t Window::id() const { return SDL_GetWindowID(window_); }

bool Window::setIcon(const std::string& pngFile) {
    Image image = Screenshot::readPng(pngFile);
    if (image.width <= 0 || image.height <= 0) {
        Log::warning("Window: [" + pngFile + "] is not a readable PNG; keeping the default icon");
        return false;
    }
    // The surface borrows the pixels of `image` instead of copying them, so it must be freed
    // before `image` goes out of scope. A row is width × 4 bytes, 256 for a 64-pixel icon.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::warning("Window: [" + pngFile + "] icon: " + SDL_GetError());
        return false;
    }
    SDL_SetWindowIcon(window_, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
    return true;
}

}  // namespace platform
