#include "eng/Renderer.h"
#include "backend/SdlHandles.h"
#include "eng/Director.h"
#include "eng/Texture.h"
#include "eng/View.h"
#include <cmath>

namespace eng {

namespace {

constexpr float kSame = 1e-3f;

bool same(float a, float b) {
    return std::fabs(a - b) < kSame;
}

// Screen pixels of a quad whose sides run along the axes; false for turned quads.
bool axisAligned(const SDL_FPoint p[4], SDL_FRect& out, bool& flipX, bool& flipY) {
    // p: bottom-left, bottom-right, top-left, top-right (screen y grows downwards).
    if (!same(p[0].x, p[2].x) || !same(p[1].x, p[3].x) || !same(p[0].y, p[1].y) ||
        !same(p[2].y, p[3].y))
        return false;
    float x0 = p[0].x, x1 = p[1].x, top = p[2].y, bottom = p[0].y;
    flipX = x1 < x0;
    flipY = bottom < top;
    if (flipX) std::swap(x0, x1);
    if (flipY) std::swap(top, bottom);
    out = SDL_FRect{x0, top, x1 - x0, bottom - top};
    return true;
}

// Whole pixels: a side drawn at the picture's own size keeps that size exactly, any other side
// runs between rounded edges. Float corners otherwise lose a pixel to truncation and send a
// plain copy down the scaling path.
float snapSide(float start, float length, int sourceLength, float& snappedStart) {
    snappedStart = std::round(start);
    if (std::fabs(length - static_cast<float>(sourceLength)) < 0.5f)
        return static_cast<float>(sourceLength);
    return std::round(start + length) - snappedStart;
}

} // namespace

void Renderer::drawQuad(Texture* tex, const Vec2 corners[4], const Rect& uv, Color4B color,
                        Blend blend) {
    View* view = currentView();
    SDL_Renderer* r = backend::sdl(target_);
    if (!tex || !tex->handle() || !r || !view) return;
    Rect vp = view->getViewportRect();
    float s = view->getScale();
    float dh = view->getDesignResolutionSize().height;
    SDL_FPoint screen[4];
    for (int i = 0; i < 4; ++i)
        screen[i] =
            SDL_FPoint{vp.origin.x + corners[i].x * s, vp.origin.y + (dh - corners[i].y) * s};
    if (observer_) {
        DrawnQuad q{tex, {}, uv, color, blend};
        for (int i = 0; i < 4; ++i) q.corners[i] = Vec2(screen[i].x, screen[i].y);
        observer_(q);
    }
    SDL_Texture* t = backend::sdl(tex->handle());
    const bool opaque = tex->isOpaque() && color.a == 255 && blend == Blend::Alpha;
    SDL_SetTextureBlendMode(t, blend == Blend::Additive ? SDL_BLENDMODE_ADD
                               : opaque                 ? SDL_BLENDMODE_NONE
                                                        : SDL_BLENDMODE_BLEND);
    SDL_FRect dst;
    bool flipX = false, flipY = false;
    if (axisAligned(screen, dst, flipX, flipY)) {
        SDL_SetTextureColorMod(t, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(t, color.a);
        // The texture part in pixels; a negative uv side mirrors the picture.
        float u0 = uv.origin.x, u1 = uv.origin.x + uv.size.width;
        float v0 = uv.origin.y, v1 = uv.origin.y + uv.size.height;
        if (u1 < u0) std::swap(u0, u1), flipX = !flipX;
        if (v1 < v0) std::swap(v0, v1), flipY = !flipY;
        const int tw = tex->getPixelsWide(), th = tex->getPixelsHigh();
        SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                     static_cast<int>(std::lround((u1 - u0) * tw)),
                     static_cast<int>(std::lround((v1 - v0) * th))};
        dst.w = snapSide(dst.x, dst.w, src.w, dst.x);
        dst.h = snapSide(dst.y, dst.h, src.h, dst.y);
        if (dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0) return;
        if (clearOwed_) {
            // A first plain picture over the whole frame makes the clear needless.
            if (opaque && coverable_ && dst.x <= 0 && dst.y <= 0 &&
                dst.x + dst.w >= static_cast<float>(outW_) &&
                dst.y + dst.h >= static_cast<float>(outH_) && src.w == tw && src.h == th) {
                clearOwed_ = false;
                ++clearsSkipped_;
            } else {
                flushClear();
            }
        }
        int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        if (flip)
            SDL_RenderCopyExF(r, t, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        else
            SDL_RenderCopyF(r, t, &src, &dst);
        ++quads_;
        return;
    }

    flushClear();
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_Vertex v[4];
    const float us[4] = {uv.origin.x, uv.origin.x + uv.size.width, uv.origin.x,
                         uv.origin.x + uv.size.width};
    // v grows downwards in the texture while y grows upwards on screen.
    float vs[4] = {uv.origin.y + uv.size.height, uv.origin.y + uv.size.height, uv.origin.y,
                   uv.origin.y};
    const int th = tex->getPixelsHigh(), rows = tex->handleRows();
    if (rows > th) {
        // Spare rows below the picture: v runs over the picture's rows only. The software
        // renderer takes the row a vertex falls in, so aim at the middle of the same row it
        // would take in a texture of the picture's own height.
        for (float& v : vs)
            v = (std::trunc(v * static_cast<float>(th)) + 0.5f) / static_cast<float>(rows);
    }
    for (int i = 0; i < 4; ++i) {
        v[i].position = screen[i];
        v[i].color = SDL_Color{color.r, color.g, color.b, color.a};
        v[i].tex_coord.x = us[i];
        v[i].tex_coord.y = vs[i];
    }
    static const int idx[6] = {0, 1, 2, 1, 3, 2};
    SDL_RenderGeometry(r, t, v, 4, idx, 6);
    ++quads_;
}

void Renderer::setHandle(RenderHandle* r) {
    target_ = r;
    clearOwed_ = false; // the next frame's clear() starts it afresh
}

void Renderer::fillScreen(Color4B c) {
    SDL_Renderer* r = backend::sdl(target_);
    if (!r) return;
    flushClear();
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(r, nullptr);
    clip();
}

void Renderer::clear() {
    SDL_Renderer* r = backend::sdl(target_);
    if (!r) return;
    SDL_GetRendererOutputSize(r, &outW_, &outH_);
    // With bars around the field a picture over the field leaves the bars uncleared.
    View* view = currentView();
    Rect vp = view ? view->getViewportRect() : Rect();
    coverable_ = view && vp.origin.x <= 0 && vp.origin.y <= 0 &&
                 vp.origin.x + vp.size.width >= static_cast<float>(outW_) &&
                 vp.origin.y + vp.size.height >= static_cast<float>(outH_);
    clip();
    clearOwed_ = true;
}

void Renderer::flushClear() {
    if (!clearOwed_) return;
    clearOwed_ = false;
    SDL_Renderer* r = backend::sdl(target_);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    clip();
}

void Renderer::endFrame() {
    if (target_) flushClear();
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
    SDL_RenderSetClipRect(backend::sdl(target_), &r);
}

void Renderer::present() {
    if (!target_) return;
    flushClear();
    SDL_RenderPresent(backend::sdl(target_));
}

} // namespace eng
