#include "eng/Renderer.h"
#include "eng/Director.h"
#include "eng/Texture.h"
#include "eng/View.h"
#include "sdl/SdlHandles.h"
#include <algorithm>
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

// One axis of a copy: where it lands on the target and which source pixels it takes.
struct Span {
    float dst = 0, dstLength = 0;
    int src = 0, srcLength = 0;
};

// Splits one axis of a copy into the parts that land in [lo, hi), so that SDL never scales a
// picture's off-screen part (the software renderer stretches a copy that leaves the target
// whole into a temporary surface first). Whole source pixels, each put where the whole copy
// puts it, so a clipped picture moves rigidly; a source pixel cut by the edge is drawn as a
// sliver of its own. Unscaled copies come out exactly as SDL's own clipping makes them.
// mirrored: the source runs against the target on this axis. Returns the number of parts.
int clipAxis(const Span& whole, bool mirrored, float lo, float hi, Span out[3]) {
    const float end = whole.dst + whole.dstLength;
    if (whole.dst >= lo && end <= hi) {
        out[0] = whole;
        return 1;
    }
    if (end <= lo || whole.dst >= hi) return 0;
    const float from = std::max(whole.dst, lo), to = std::min(end, hi);
    const double k = double(whole.dstLength) / whole.srcLength; // target pixels a source pixel
    // Source pixels counted from the one drawn at whole.dst.
    auto sourceOf = [&](int first, int count) {
        return mirrored ? whole.src + whole.srcLength - first - count : whole.src + first;
    };
    auto placed = [&](int pixel) { return whole.dst + float(std::lround(pixel * k)); };
    constexpr double kSlack = 1e-6;
    const int first = int(std::ceil((from - whole.dst) / k - kSlack));
    const int last = int(std::floor((to - whole.dst) / k + kSlack)); // one past
    int n = 0;
    if (last < first) { // all within one source pixel
        out[n++] = Span{from, to - from, sourceOf(first - 1, 1), 1};
        return n;
    }
    if (placed(first) > from)
        out[n++] = Span{from, placed(first) - from, sourceOf(first - 1, 1), 1};
    if (placed(last) > placed(first))
        out[n++] = Span{placed(first), placed(last) - placed(first), sourceOf(first, last - first),
                        last - first};
    if (placed(last) < to) out[n++] = Span{placed(last), to - placed(last), sourceOf(last, 1), 1};
    return n;
}

// Copies the parts of a clipped copy; mirrored ones from the mirrored twin where there is one.
void copyParts(SDL_Renderer* r, SDL_Texture* t, SDL_Texture* mirror, int flip, const Span* xs,
               int nx, const Span* ys, int ny, int tw, int th) {
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            SDL_Rect part{xs[i].src, ys[j].src, xs[i].srcLength, ys[j].srcLength};
            const SDL_FRect to{xs[i].dst, ys[j].dst, xs[i].dstLength, ys[j].dstLength};
            if (mirror) {
                if (flip & SDL_FLIP_HORIZONTAL) part.x = tw - part.x - part.w;
                if (flip & SDL_FLIP_VERTICAL) part.y = th - part.y - part.h;
                SDL_RenderCopyF(r, mirror, &part, &to);
            } else if (flip) {
                SDL_RenderCopyExF(r, t, &part, &to, 0, nullptr,
                                  static_cast<SDL_RendererFlip>(flip));
            } else {
                SDL_RenderCopyF(r, t, &part, &to);
            }
        }
}

// One axis of a copy drawn from the picture's scaled copy, cut to [lo, hi): screen pixel d + i
// shows copy pixel c0 + i, all plain copies; where rounding made the screen side (n) longer
// than the copy's part (m), its last pixel repeats. d, lo and hi are whole pixels.
int plainAxis(float d, int n, int c0, int m, float lo, float hi, Span out[2]) {
    const int shared = std::min(n, m);
    const Span whole[2] = {{d, float(shared), c0, shared},
                           {d + float(shared), float(n - shared), c0 + m - 1, 1}};
    int parts = 0;
    for (const Span& s : whole) {
        const float from = std::max(s.dst, lo), to = std::min(s.dst + s.dstLength, hi);
        if (to <= from) continue;
        out[parts++] = s.srcLength == 1
                           ? Span{from, to - from, s.src, 1}
                           : Span{from, to - from, s.src + int(from - s.dst), int(to - from)};
    }
    return parts;
}

void setMods(SDL_Texture* t, SDL_BlendMode mode, Color4B color) {
    SDL_SetTextureBlendMode(t, mode);
    SDL_SetTextureColorMod(t, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(t, color.a);
}

} // namespace

// One quad being drawn, its corners in pixels of the target.
struct Renderer::Quad {
    Texture* tex;
    SDL_Texture* t;
    SDL_FPoint screen[4];
    Rect uv;
    Color4B color;
    SDL_BlendMode mode;
    bool opaque;
    float frameScale; // texture pixels to target pixels for a picture drawn at its own size
};

void Renderer::drawQuad(Texture* tex, const Vec2 corners[4], const Rect& uv, Color4B color,
                        Blend blend) {
    View* view = currentView();
    if (!tex || !tex->handle() || !target_ || !view) return;
    Rect vp = view->getViewportRect();
    float s = view->getScale();
    float dh = view->getDesignResolutionSize().height;
    Quad q{tex, backend::sdl(tex->handle()), {}, uv, color, SDL_BLENDMODE_BLEND, false, 1};
    q.frameScale = s / Director::getInstance()->getContentScaleFactor();
    for (int i = 0; i < 4; ++i)
        q.screen[i] =
            SDL_FPoint{vp.origin.x + corners[i].x * s, vp.origin.y + (dh - corners[i].y) * s};
    if (observer_) {
        DrawnQuad d{tex, {}, uv, color, blend};
        for (int i = 0; i < 4; ++i) d.corners[i] = Vec2(q.screen[i].x, q.screen[i].y);
        observer_(d);
    }
    q.opaque = tex->isOpaque() && color.a == 255 && blend == Blend::Alpha;
    q.mode = blend == Blend::Additive ? SDL_BLENDMODE_ADD
             : q.opaque               ? SDL_BLENDMODE_NONE
                                      : SDL_BLENDMODE_BLEND;
    if (!copyAligned(q, vp)) drawTurned(q);
}

// A quad whose sides run along the axes, as copies cut to what shows; false for turned quads.
bool Renderer::copyAligned(const Quad& q, const Rect& vp) {
    SDL_FRect dst;
    bool flipX = false, flipY = false;
    if (!axisAligned(q.screen, dst, flipX, flipY)) return false;
    const Rect visible = visibleRect(vp);
    // Most of a stage's items are off the frame: nothing more to do for them (a pixel of slack
    // for the rounding below).
    if (dst.x - 1 >= visible.origin.x + visible.size.width ||
        dst.x + dst.w + 1 <= visible.origin.x ||
        dst.y - 1 >= visible.origin.y + visible.size.height ||
        dst.y + dst.h + 1 <= visible.origin.y) {
        ++quads_;
        return true;
    }
    // The texture part in pixels; a negative uv side mirrors the picture.
    float u0 = q.uv.origin.x, u1 = q.uv.origin.x + q.uv.size.width;
    float v0 = q.uv.origin.y, v1 = q.uv.origin.y + q.uv.size.height;
    if (u1 < u0) std::swap(u0, u1), flipX = !flipX;
    if (v1 < v0) std::swap(v0, v1), flipY = !flipY;
    const int tw = q.tex->getPixelsWide(), th = q.tex->getPixelsHigh();
    SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                 static_cast<int>(std::lround((u1 - u0) * tw)),
                 static_cast<int>(std::lround((v1 - v0) * th))};
    const float wide = dst.w, high = dst.h; // before snapping: the quad's own scale
    dst.w = snapSide(dst.x, dst.w, src.w, dst.x);
    dst.h = snapSide(dst.y, dst.h, src.h, dst.y);
    if (dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0) return true;
    ++quads_;
    // Rounded off the frame: no scaled copy for a picture that shows nothing.
    if (dst.x >= visible.origin.x + visible.size.width || dst.x + dst.w <= visible.origin.x ||
        dst.y >= visible.origin.y + visible.size.height || dst.y + dst.h <= visible.origin.y)
        return true;
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    const float lo[2] = {visible.origin.x, visible.origin.y},
                hi[2] = {visible.origin.x + visible.size.width,
                         visible.origin.y + visible.size.height};
    Span xs[3], ys[3];
    int nx = 0, ny = 0;
    SDL_Texture* from = nullptr;
    // The software renderer scales a copy through a surface of its own on every draw: a
    // picture drawn at the frame's scale comes from a copy scaled once instead, as it is.
    const float k = q.frameScale;
    if (software_ && scaleOnce_ && std::fabs(k - 1) > 1e-4f && std::fabs(wide - src.w * k) < 0.5f &&
        std::fabs(high - src.h * k) < 0.5f) {
        // The part in the copy's pixels, the copy being of the mirrored twin when mirrored.
        // A small picture drawn whole gets a copy of the size it is drawn at, pixel for pixel;
        // big ones keep one copy, at worst an edge pixel repeated or left out.
        int cw = int(std::lround(tw * double(k))), ch = int(std::lround(th * double(k)));
        const bool whole = src.w == tw && src.h == th;
        if (whole && long(cw) * ch <= Texture::kSmallCopyPixels) cw = int(dst.w), ch = int(dst.h);
        const int px = flipX ? tw - src.x - src.w : src.x, py = flipY ? th - src.y - src.h : src.y;
        const double kx = double(cw) / tw, ky = double(ch) / th;
        const int cx = int(std::lround(px * kx)), cy = int(std::lround(py * ky));
        const int pw = int(std::lround((px + src.w) * kx)) - cx;
        const int ph = int(std::lround((py + src.h) * ky)) - cy;
        const long budget = copyBudget_;
        if (pw > 0 && ph > 0) from = backend::sdl(q.tex->scaledCopy(flip, k, cw, ch, copyBudget_));
        copyPixels_ += budget - copyBudget_;
        if (from) {
            nx = plainAxis(dst.x, int(dst.w), cx, pw, lo[0], hi[0], xs);
            ny = plainAxis(dst.y, int(dst.h), cy, ph, lo[1], hi[1], ys);
            ++scaledQuads_;
        }
    }
    if (!from) {
        nx = clipAxis({dst.x, dst.w, src.x, src.w}, flipX, lo[0], hi[0], xs);
        ny = clipAxis({dst.y, dst.h, src.y, src.h}, flipY, lo[1], hi[1], ys);
    }
    if (nx == 0 || ny == 0) return true;
    if (clearOwed_) {
        const Rect covered(xs[0].dst, ys[0].dst, xs[nx - 1].dst + xs[nx - 1].dstLength - xs[0].dst,
                           ys[ny - 1].dst + ys[ny - 1].dstLength - ys[0].dst);
        if (q.opaque)
            clearAround(covered);
        else
            flushClear();
    }
    SDL_Renderer* r = backend::sdl(target_);
    if (from) {
        setMods(from, q.mode, q.color);
        copyParts(r, from, nullptr, 0, xs, nx, ys, ny, tw, th);
        return true;
    }
    setMods(q.t, q.mode, q.color);
    // The software renderer turns a copy of the picture for every mirrored draw: it draws
    // from a mirrored twin made once instead.
    SDL_Texture* mirror = flip && software_ ? backend::sdl(q.tex->mirrored(flip)) : nullptr;
    if (mirror) setMods(mirror, q.mode, q.color);
    copyParts(r, q.t, mirror, flip, xs, nx, ys, ny, tw, th);
    return true;
}

// A turned quad: two triangles, the picture's colours as they are.
void Renderer::drawTurned(const Quad& q) {
    flushClear();
    SDL_SetTextureBlendMode(q.t, q.mode);
    SDL_SetTextureColorMod(q.t, 255, 255, 255);
    SDL_SetTextureAlphaMod(q.t, 255);
    const Rect& uv = q.uv;
    const float us[4] = {uv.origin.x, uv.origin.x + uv.size.width, uv.origin.x,
                         uv.origin.x + uv.size.width};
    // v grows downwards in the texture while y grows upwards on screen.
    const float vs[4] = {uv.origin.y + uv.size.height, uv.origin.y + uv.size.height, uv.origin.y,
                         uv.origin.y};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = q.screen[i];
        v[i].color = SDL_Color{q.color.r, q.color.g, q.color.b, q.color.a};
        v[i].tex_coord.x = us[i];
        v[i].tex_coord.y = vs[i];
    }
    static const int idx[6] = {0, 1, 2, 1, 3, 2};
    SDL_RenderGeometry(backend::sdl(target_), q.t, v, 4, idx, 6);
    ++quads_;
}

// What a copy may touch: the target within the field's clip rect, in whole pixels.
Rect Renderer::visibleRect(const Rect& vp) {
    if (visibleFor_ == target_ && outW_ > 0 && visibleOf_.origin == vp.origin &&
        visibleOf_.size == vp.size)
        return visible_;
    SDL_Renderer* r = backend::sdl(target_);
    if (target_ != softwareOf_) {
        SDL_RendererInfo info{};
        software_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
        softwareOf_ = target_;
    }
    int w = outW_, h = outH_; // as clear() found them at the frame's start
    if (w <= 0 || h <= 0) SDL_GetRendererOutputSize(r, &w, &h);
    const float x0 = std::max(0.f, std::round(vp.origin.x));
    const float y0 = std::max(0.f, std::round(vp.origin.y));
    const float x1 = std::min(float(w), std::round(vp.origin.x) + std::round(vp.size.width));
    const float y1 = std::min(float(h), std::round(vp.origin.y) + std::round(vp.size.height));
    visibleOf_ = vp, visibleFor_ = target_;
    visible_ = Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    return visible_;
}

// The clear owed, made only around the first picture when that one is opaque: black where it
// leaves the frame uncovered (a sky shorter than the frame, the bars beside the field),
// nothing where it covers it all.
void Renderer::clearAround(const Rect& covered) {
    const SDL_FRect c{covered.origin.x, covered.origin.y, covered.size.width, covered.size.height};
    clearOwed_ = false;
    SDL_Renderer* r = backend::sdl(target_);
    const float w = float(outW_), h = float(outH_);
    const float right = c.x + c.w, bottom = c.y + c.h;
    const SDL_FRect bands[4] = {{0, 0, w, c.y},
                                {0, bottom, w, h - bottom},
                                {0, c.y, c.x, c.h},
                                {right, c.y, w - right, c.h}};
    int drawn = 0;
    SDL_RenderSetClipRect(r, nullptr); // the bars are outside the field's clip
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    for (const SDL_FRect& b : bands)
        if (b.w > 0 && b.h > 0) SDL_RenderFillRectF(r, &b), ++drawn;
    clip();
    if (drawn == 0) ++clearsSkipped_;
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
    visibleFor_ = nullptr; // the frame may have another size
    clip();
    clearOwed_ = true;
    // Making scaled copies is spread over frames: a frame takes about 4 ms for it at most, the
    // pictures still on their way scaling on each draw meanwhile.
    copyBudget_ = kCopyPixelsAFrame;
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
