// The page's canvas as a drawing target, through SDL's WebGL renderer.
#pragma once
#include "sdl/Targets.h"

namespace eng::backend {

class WebTarget : public Target {
  public:
    /// The canvas gets w x h pixels; the page scales it to the window with CSS.
    WebTarget(int w, int h);
    ~WebTarget() override;
    bool ok() const { return renderer_ != nullptr; }
    SDL_Renderer* renderer() const override { return renderer_; }
    Size pixelSize() const override;
    void present() override;

  private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

} // namespace eng::backend
