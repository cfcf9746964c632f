// Where frames are drawn: an offscreen software surface (Targets.cpp) or a window
// (WindowTarget.cpp).
#pragma once
#include "eng/Types.h"
#include <string>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace eng::backend {

class Target {
  public:
    virtual ~Target() = default;
    virtual SDL_Renderer* renderer() const = 0;
    /// Drawable size in pixels.
    virtual Size pixelSize() const = 0;
    virtual void present() = 0;
    /// Destroys the renderer and makes a new one for the same surface or window (its textures
    /// must be gone first); false, with the old one gone, when none can be made.
    virtual bool recreateRenderer() { return false; }
    /// PNG of what was drawn last; false on failure.
    bool savePng(const std::string& path) const;
};

class OffscreenTarget : public Target {
  public:
    explicit OffscreenTarget(Size frame);
    ~OffscreenTarget() override;
    bool ok() const { return renderer_ != nullptr; }
    SDL_Renderer* renderer() const override { return renderer_; }
    Size pixelSize() const override;
    void present() override {}
    bool recreateRenderer() override;

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

class WindowTarget : public Target {
  public:
    WindowTarget(const std::string& title, int w, int h);
    ~WindowTarget() override;
    bool ok() const { return renderer_ != nullptr; }
    SDL_Renderer* renderer() const override { return renderer_; }
    SDL_Window* window() const { return window_; }
    /// The window's icon from a picture file, centred on a square; false if it cannot be read.
    bool setIcon(const std::string& path);
    Size pixelSize() const override;
    /// Makes the frame's drawing finish now, so that present() is only the swap and takes a
    /// steady time: with a software GL (llvmpipe) the swap would otherwise rasterize the frame.
    void finishDrawing();
    void present() override;
    bool recreateRenderer() override;

  private:
    void createRenderer();
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    void (*glFinish_)() = nullptr; // set when the renderer draws through OpenGL
};

} // namespace eng::backend
