// Draws the desktop's bottom strip: its pictures side by side on its colour.
#pragma once
#include "eng/Runtime.h"
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace eng::backend {

class StripPainter {
  public:
    explicit StripPainter(BottomStrip strip) : strip_(std::move(strip)) {}
    ~StripPainter();
    StripPainter(const StripPainter&) = delete;
    StripPainter& operator=(const StripPainter&) = delete;
    const BottomStrip& strip() const { return strip_; }
    /// Draws into `area` (pixels, top-left origin); the pictures are loaded on first use.
    void draw(SDL_Renderer* r, const SDL_Rect& area);
    /// Lets go of the pictures (the renderer is going); the next draw loads them again.
    void dropTextures();

  private:
    BottomStrip strip_;
    bool loaded_ = false;
    std::vector<SDL_Texture*> textures_;
};

} // namespace eng::backend
