#pragma once
// What the program runs on: a window with an accelerated renderer, or headless (a software
// renderer on an off-screen surface, no video or audio device). Creating a backend installs its
// renderer, frame size and input hooks in the director; destroying it removes them.

#include <memory>
#include <string>

#include "engine/render/ImageCodec.h"

namespace engine {

class SdlRenderer;

struct BackendOptions {
    bool headless = true;
    // Frame (window or surface) size in pixels.
    int width = 960;
    int height = 640;
    // Window only: the top left corner on the desktop; unset, the window opens centred.
    bool placed = false;
    int x = 0, y = 0;
    std::string title = "game";
    // Sound through SDL2_mixer (the dummy driver when headless). Off: the core's recording device.
    bool audio = false;
    bool vsync = true;
};

class Backend {
public:
    // Null (with a log line) when the display or renderer cannot be set up.
    static std::unique_ptr<Backend> create(const BackendOptions& options);
    virtual ~Backend();

    bool isHeadless() const { return m_options.headless; }
    SdlRenderer* getRenderer() const { return m_renderer.get(); }

    // Draws the running scene now, without stepping the scheduler (a screenshot after changes).
    void drawFrame();
    // Saves the last finished frame (drawing one first when none was drawn yet) as PNG.
    bool saveScreenshot(const std::string& path);
    // The last finished frame's pixels.
    bool readFrame(RawImage& out);

    // Window only: processes pending window events (input goes to the director's injection
    // queue). False once the window was closed.
    virtual bool pollEvents() { return true; }
    // Window only: where the window stands now and its size (false headless).
    virtual bool windowPlace(int& x, int& y, int& width, int& height) const { return false; }

protected:
    explicit Backend(const BackendOptions& options);
    void install();
    // After the generic installation (a window puts its real output size and its event hook).
    virtual void afterInstall() {}
    void uninstall();
    bool startAudio();

    BackendOptions m_options;
    std::unique_ptr<SdlRenderer> m_renderer;
    bool m_audioStarted = false;
    bool m_drewFrame = false;
};

}  // namespace engine
