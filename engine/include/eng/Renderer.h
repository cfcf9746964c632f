// What nodes draw with: textured quads in design pixels.
#pragma once
#include "eng/Types.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace eng {

class Texture;
class View;

enum class Blend { Alpha, Additive };

class Renderer {
  public:
    /// Draws on a window's renderer or a software surface. Does not own either.
    /// view null: the director's view at drawing time.
    Renderer(SDL_Renderer* r, View* view) : sdl_(r), view_(view) {}
    /// corners: bottom-left, bottom-right, top-left, top-right in design pixels of the screen;
    /// uv: the texture part (0..1, v down).
    void drawQuad(Texture* tex, const Vec2 corners[4], const Rect& uv, Color4B color, Blend blend);
    /// Fills the whole frame (bars included) with a colour; alpha blends.
    void fillScreen(Color4B color);
    void clear();
    void present();
    SDL_Renderer* sdl() const { return sdl_; }
    long quadsDrawn() const { return quads_; }

  private:
    void clip();
    View* currentView() const;
    SDL_Renderer* sdl_;
    View* view_;
    long quads_ = 0;
};

} // namespace eng
