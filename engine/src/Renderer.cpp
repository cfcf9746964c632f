#include "eng/Renderer.h"
#include "eng/Director.h"
#include "eng/Texture.h"
#include "eng/View.h"
#include <SDL.h>
#include <cmath>

namespace eng {

void Renderer::drawQuad(Texture* tex, const Vec2 corners[4], const Rect& uv, Color4B color,
                        Blend blend) {
    View* view = currentView();
    if (!tex || !tex->sdlTexture() || !sdl_ || !view) return;
    Rect vp = view->getViewportRect();
    float s = view->getScale();
    float dh = view->getDesignResolutionSize().height;
    SDL_Vertex v[4];
    const float us[4] = {uv.origin.x, uv.origin.x + uv.size.width, uv.origin.x,
                         uv.origin.x + uv.size.width};
    // v grows downwards in the texture while y grows upwards on screen.
    const float vs[4] = {uv.origin.y + uv.size.height, uv.origin.y + uv.size.height, uv.origin.y,
                         uv.origin.y};
    for (int i = 0; i < 4; ++i) {
        v[i].position.x = vp.origin.x + corners[i].x * s;
        v[i].position.y = vp.origin.y + (dh - corners[i].y) * s;
        v[i].color = SDL_Color{color.r, color.g, color.b, color.a};
        v[i].tex_coord.x = us[i];
        v[i].tex_coord.y = vs[i];
    }
    static const int idx[6] = {0, 1, 2, 1, 3, 2};
    SDL_Texture* t = tex->sdlTexture();
    if (blend == Blend::Additive) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
    SDL_RenderGeometry(sdl_, t, v, 4, idx, 6);
    if (blend == Blend::Additive) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    ++quads_;
}

void Renderer::fillScreen(Color4B c) {
    if (!sdl_) return;
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(sdl_, nullptr);
    clip();
}

void Renderer::clear() {
    if (!sdl_) return;
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    clip();
}

View* Renderer::currentView() const {
    return view_ ? view_ : Director::getInstance()->getOpenGLView();
}

void Renderer::clip() {
    View* view = currentView();
    if (!view) return;
    Rect vp = view->getViewportRect();
    SDL_Rect r{static_cast<int>(std::lround(vp.origin.x)),
               static_cast<int>(std::lround(vp.origin.y)),
               static_cast<int>(std::lround(vp.size.width)),
               static_cast<int>(std::lround(vp.size.height))};
    SDL_RenderSetClipRect(sdl_, &r);
}

void Renderer::present() {
    if (sdl_) SDL_RenderPresent(sdl_);
}

} // namespace eng
