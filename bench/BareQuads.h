// The bare side of the drawing benchmarks: a plain SDL program drawing the quads the game drew
// in one frame (recorded through the renderer's quad observer), loading the same picture files
// itself. The naive program blends every quad through SDL_RenderCopyEx at float corners; the
// best one does what SDL allows: pictures in the target's format, opaque ones copied, each copy
// cut to the frame before SDL scales it, mirrored pictures from a mirrored copy made once (on
// the software renderer), pictures drawn at the frame's scale from a copy scaled once (on the
// software renderer, as the game does: small whole pictures at the size they are drawn at, big
// ones at one size), the clear only where the first picture leaves the frame uncovered, whole
// pixels, the game's filtering.
#pragma once
#include "eng/Engine.h"
#include "eng/Renderer.h"
#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace bench {

// One axis of a copy cut to [lo, hi) in whole source pixels, each where the whole copy puts it;
// an edge's cut source pixel becomes a sliver of its own. The game's renderer does the same.
struct Part {
    float dst, len;
    int src, srcLen;
};
int cut(Part whole, bool mirrored, float lo, float hi, Part out[3]) {
    float end = whole.dst + whole.len;
    if (whole.dst >= lo && end <= hi) return out[0] = whole, 1;
    if (end <= lo || whole.dst >= hi) return 0;
    float from = std::max(whole.dst, lo), to = std::min(end, hi);
    double k = double(whole.len) / whole.srcLen;
    auto src = [&](int i, int n) {
        return mirrored ? whole.src + whole.srcLen - i - n : whole.src + i;
    };
    auto at = [&](int i) { return whole.dst + float(std::lround(i * k)); };
    int a = int(std::ceil((from - whole.dst) / k - 1e-6)),
        b = int(std::floor((to - whole.dst) / k + 1e-6));
    if (b < a) return out[0] = {from, to - from, src(a - 1, 1), 1}, 1;
    int n = 0;
    if (at(a) > from) out[n++] = {from, at(a) - from, src(a - 1, 1), 1};
    if (at(b) > at(a)) out[n++] = {at(a), at(b) - at(a), src(a, b - a), b - a};
    if (at(b) < to) out[n++] = {at(b), to - at(b), src(b, 1), 1};
    return n;
}

// One axis drawn from a scaled copy, cut to [lo, hi): screen pixel d + i shows copy pixel
// c0 + i; where the screen side (n) is longer than the copy's part (m), its last pixel repeats.
int plain(float d, int n, int c0, int m, float lo, float hi, Part out[2]) {
    int same = std::min(n, m), k = 0;
    const Part whole[2] = {{d, float(same), c0, same}, {d + same, float(n - same), c0 + m - 1, 1}};
    for (const Part& p : whole) {
        float from = std::max(p.dst, lo), to = std::min(p.dst + p.len, hi);
        if (to <= from) continue;
        out[k++] = p.srcLen == 1 ? Part{from, to - from, p.src, 1}
                                 : Part{from, to - from, p.src + int(from - p.dst), int(to - from)};
    }
    return k;
}

bool opaque(SDL_Surface* s) {
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

struct BareQuad {
    SDL_Texture* tex;
    bool axisAligned;
    SDL_Rect src;
    SDL_FRect dst;
    SDL_RendererFlip flip;
    SDL_Texture* mirror; // best: the picture mirrored or scaled once, drawn plain
    std::vector<std::pair<SDL_Rect, SDL_FRect>> parts; // best: clipped to the frame
    SDL_Vertex v[4];
    Uint8 r, g, b, a;
    SDL_BlendMode blend;
};

class BareProgram {
  public:
    /// Its own software renderer on a target of the frame size. scale: texture pixels to frame
    /// pixels of a picture at its own size; the best program draws such pictures from copies
    /// scaled once unless perFrame.
    BareProgram(bool best, int w, int h, float scale = 1, bool perFrame = false)
        : best_(best), mirrorOnce_(best), scaleOnce_(best && !perFrame), kW(w), kH(h),
          scale_(scale) {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(target_);
    }
    /// A window's renderer (OpenGL), drawing as the best program does except that mirrored
    /// copies are flipped by the renderer, as the game does off the software renderer; each
    /// frame is finished (glFinish) and presented. Does not own the renderer.
    BareProgram(SDL_Renderer* window, void (*glFinish)(), int w, int h)
        : best_(true), mirrorOnce_(false), kW(w), kH(h), renderer_(window), glFinish_(glFinish) {}
    ~BareProgram() {
        for (auto& [k, t] : textures_) SDL_DestroyTexture(t);
        for (auto& [k, t] : mirrors_) SDL_DestroyTexture(t);
        for (auto& [k, t] : scaled_) SDL_DestroyTexture(t);
        if (target_) SDL_DestroyRenderer(renderer_), SDL_FreeSurface(target_);
    }
    BareProgram(const BareProgram&) = delete;
    BareProgram& operator=(const BareProgram&) = delete;

    SDL_Texture* texture(const eng::Texture* t) {
        auto it = textures_.find(t);
        if (it != textures_.end()) return it->second;
        SDL_Surface* s = nullptr;
        std::string path =
            t->getFileName().empty()
                ? ""
                : eng::FileUtils::getInstance().fullPathForFilename(t->getFileName());
        if (!path.empty()) s = IMG_Load(path.c_str());
        if (!s) {
            // Drawn text has no file: a picture of the same size with text-like alpha costs alike.
            s = SDL_CreateRGBSurfaceWithFormat(0, t->getPixelsWide(), t->getPixelsHigh(), 32,
                                               SDL_PIXELFORMAT_ARGB8888);
            auto* px = static_cast<Uint32*>(s->pixels);
            for (int i = 0; i < s->w * s->h; ++i)
                px[i] = (i % 7 < 3 ? 0xffu : i % 7 == 3 ? 0x80u : 0u) << 24 | 0xffffff;
        }
        if (best_ && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            s = c;
        }
        SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, s);
        opaque_[tex] = best_ && opaque(s);
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        if (best_) SDL_SetTextureScaleMode(tex, scaleMode(t));
        textures_[t] = tex;
        return tex;
    }

    // The game's filtering, as its texture has it.
    static SDL_ScaleMode scaleMode(const eng::Texture* t) {
        SDL_ScaleMode m = SDL_ScaleModeNearest;
        SDL_GetTextureScaleMode(reinterpret_cast<SDL_Texture*>(t->handle()), &m);
        return m;
    }

    SDL_Texture* mirror(SDL_Texture* tex, int flip) {
        auto key = std::make_pair(tex, flip);
        if (auto it = mirrors_.find(key); it != mirrors_.end()) return it->second;
        int w = 0, h = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
        SDL_Texture* m =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetRenderTarget(renderer_, m);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_RenderCopyEx(renderer_, tex, nullptr, nullptr, 0, nullptr, SDL_RendererFlip(flip));
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_ScaleMode sm;
        SDL_GetTextureScaleMode(tex, &sm);
        SDL_SetTextureScaleMode(m, sm);
        return mirrors_[key] = m;
    }

    // The picture (mirrored when flip) scaled once to w x h, blend none, its own filtering.
    SDL_Texture* scaled(SDL_Texture* tex, int flip, int w, int h) {
        auto key = std::make_tuple(tex, flip, w, h);
        if (auto it = scaled_.find(key); it != scaled_.end()) return it->second;
        SDL_Texture* from = flip ? mirror(tex, flip) : tex;
        SDL_Texture* m =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetRenderTarget(renderer_, m);
        SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, from, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_ScaleMode sm;
        SDL_GetTextureScaleMode(tex, &sm);
        SDL_SetTextureScaleMode(m, sm);
        return scaled_[key] = m;
    }

    void record(const std::vector<eng::DrawnQuad>& quads) {
        for (const eng::DrawnQuad& q : quads) {
            BareQuad b{};
            b.tex = texture(q.texture);
            b.r = q.color.r, b.g = q.color.g, b.b = q.color.b, b.a = q.color.a;
            bool additive = q.blend == eng::Blend::Additive;
            b.blend = additive                                      ? SDL_BLENDMODE_ADD
                      : best_ && opaque_[b.tex] && q.color.a == 255 ? SDL_BLENDMODE_NONE
                                                                    : SDL_BLENDMODE_BLEND;
            const eng::Vec2* c = q.corners;
            b.axisAligned =
                c[0].x == c[2].x && c[1].x == c[3].x && c[0].y == c[1].y && c[2].y == c[3].y;
            int tw = q.texture->getPixelsWide(), th = q.texture->getPixelsHigh();
            float u0 = q.uv.origin.x, u1 = u0 + q.uv.size.width;
            float v0 = q.uv.origin.y, v1 = v0 + q.uv.size.height;
            int flip = 0;
            if (u1 < u0) std::swap(u0, u1), flip ^= SDL_FLIP_HORIZONTAL;
            if (v1 < v0) std::swap(v0, v1), flip ^= SDL_FLIP_VERTICAL;
            float x0 = c[0].x, x1 = c[1].x, top = c[2].y, bottom = c[0].y;
            if (x1 < x0) std::swap(x0, x1), flip ^= SDL_FLIP_HORIZONTAL;
            if (bottom < top) std::swap(top, bottom), flip ^= SDL_FLIP_VERTICAL;
            b.flip = static_cast<SDL_RendererFlip>(flip);
            b.src = {int(std::lround(u0 * tw)), int(std::lround(v0 * th)),
                     int(std::lround((u1 - u0) * tw)), int(std::lround((v1 - v0) * th))};
            b.dst = {x0, top, x1 - x0, bottom - top};
            if (best_) {
                float l = std::round(x0), t = std::round(top);
                float w = std::fabs(b.dst.w - b.src.w) < 0.5f ? b.src.w : std::round(x1) - l;
                float h = std::fabs(b.dst.h - b.src.h) < 0.5f ? b.src.h : std::round(bottom) - t;
                b.dst = {l, t, w, h};
                int tw = 0, th2 = 0;
                SDL_QueryTexture(b.tex, nullptr, nullptr, &tw, &th2);
                Part xs[3], ys[3];
                int nx = 0, ny = 0;
                const float k = scale_;
                b.mirror = nullptr;
                if (scaleOnce_ && std::fabs(k - 1) > 1e-4f &&
                    std::fabs((x1 - x0) - b.src.w * k) < 0.5f &&
                    std::fabs((bottom - top) - b.src.h * k) < 0.5f) {
                    int cw = int(std::lround(tw * k)), ch = int(std::lround(th2 * k));
                    if (b.src.w == tw && b.src.h == th2 && long(cw) * ch <= 512 * 512)
                        cw = int(w), ch = int(h);
                    int px = flip & SDL_FLIP_HORIZONTAL ? tw - b.src.x - b.src.w : b.src.x;
                    int py = flip & SDL_FLIP_VERTICAL ? th2 - b.src.y - b.src.h : b.src.y;
                    double kx = double(cw) / tw, ky = double(ch) / th2;
                    int cx = int(std::lround(px * kx)), cy = int(std::lround(py * ky));
                    int pw = int(std::lround((px + b.src.w) * kx)) - cx;
                    int ph = int(std::lround((py + b.src.h) * ky)) - cy;
                    if (pw > 0 && ph > 0) {
                        b.mirror = scaled(b.tex, flip, cw, ch); // drawn plain, as a mirror is
                        nx = plain(l, int(w), cx, pw, 0, kW, xs);
                        ny = plain(t, int(h), cy, ph, 0, kH, ys);
                        for (int i = 0; i < nx; ++i)
                            for (int j = 0; j < ny; ++j)
                                b.parts.push_back(
                                    {{xs[i].src, ys[j].src, xs[i].srcLen, ys[j].srcLen},
                                     {xs[i].dst, ys[j].dst, xs[i].len, ys[j].len}});
                    }
                }
                if (!b.mirror) {
                    nx = cut({l, w, b.src.x, b.src.w}, flip & SDL_FLIP_HORIZONTAL, 0, kW, xs);
                    ny = cut({t, h, b.src.y, b.src.h}, flip & SDL_FLIP_VERTICAL, 0, kH, ys);
                    b.mirror = flip && mirrorOnce_ ? mirror(b.tex, flip) : nullptr;
                    for (int i = 0; i < nx; ++i)
                        for (int j = 0; j < ny; ++j) {
                            SDL_Rect part{xs[i].src, ys[j].src, xs[i].srcLen, ys[j].srcLen};
                            if (b.mirror && (flip & SDL_FLIP_HORIZONTAL))
                                part.x = tw - part.x - part.w;
                            if (b.mirror && (flip & SDL_FLIP_VERTICAL))
                                part.y = th2 - part.y - part.h;
                            b.parts.push_back({part, {xs[i].dst, ys[j].dst, xs[i].len, ys[j].len}});
                        }
                }
            }
            const float us[4] = {q.uv.origin.x, q.uv.origin.x + q.uv.size.width, q.uv.origin.x,
                                 q.uv.origin.x + q.uv.size.width};
            const float vs[4] = {q.uv.origin.y + q.uv.size.height, q.uv.origin.y + q.uv.size.height,
                                 q.uv.origin.y, q.uv.origin.y};
            for (int i = 0; i < 4; ++i)
                b.v[i] = {{c[i].x, c[i].y}, {b.r, b.g, b.b, b.a}, {us[i], vs[i]}};
            quads_.push_back(b);
        }
        // The best program clears only what its first picture leaves uncovered.
        const BareQuad& f = quads_.front();
        if (best_ && f.blend == SDL_BLENDMODE_NONE && f.axisAligned && !f.parts.empty()) {
            const SDL_FRect& a = f.parts.front().second;
            const SDL_FRect& z = f.parts.back().second;
            float x1 = z.x + z.w, y1 = z.y + z.h, w = float(kW), h = float(kH);
            const SDL_FRect bands[4] = {{0, 0, w, a.y},
                                        {0, y1, w, h - y1},
                                        {0, a.y, a.x, y1 - a.y},
                                        {x1, a.y, w - x1, y1 - a.y}};
            for (const SDL_FRect& band : bands)
                if (band.w > 0 && band.h > 0) bands_.push_back(band);
            skipClear_ = true;
        }
    }

    void frame() {
        draw();
        finish();
        present();
    }

    /// The frame's drawing calls, then its drawing finished (on OpenGL), then the swap.
    void draw() {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        if (!skipClear_) SDL_RenderClear(renderer_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        for (const SDL_FRect& band : bands_) SDL_RenderFillRectF(renderer_, &band);
        static const int idx[6] = {0, 1, 2, 1, 3, 2};
        for (const BareQuad& q : quads_) {
            SDL_SetTextureBlendMode(q.tex, q.blend);
            if (!q.axisAligned) {
                SDL_SetTextureColorMod(q.tex, 255, 255, 255);
                SDL_SetTextureAlphaMod(q.tex, 255);
                SDL_RenderGeometry(renderer_, q.tex, q.v, 4, idx, 6);
                continue;
            }
            SDL_SetTextureColorMod(q.tex, q.r, q.g, q.b);
            SDL_SetTextureAlphaMod(q.tex, q.a);
            if (best_) {
                SDL_Texture* t = q.mirror ? q.mirror : q.tex;
                if (q.mirror) { // a mirrored or scaled copy, drawn plain
                    SDL_SetTextureBlendMode(t, q.blend);
                    SDL_SetTextureColorMod(t, q.r, q.g, q.b);
                    SDL_SetTextureAlphaMod(t, q.a);
                }
                for (const auto& [src, dst] : q.parts)
                    if (q.flip && !q.mirror)
                        SDL_RenderCopyExF(renderer_, t, &src, &dst, 0, nullptr, q.flip);
                    else
                        SDL_RenderCopyF(renderer_, t, &src, &dst);
            } else
                SDL_RenderCopyExF(renderer_, q.tex, &q.src, &q.dst, 0, nullptr, q.flip);
        }
    }
    void finish() {
        if (glFinish_) SDL_RenderFlush(renderer_), glFinish_();
    }
    void present() { SDL_RenderPresent(renderer_); }

  private:
    bool best_, mirrorOnce_, scaleOnce_ = false;
    int kW, kH;
    float scale_ = 1;
    std::map<std::tuple<SDL_Texture*, int, int, int>, SDL_Texture*> scaled_;
    bool skipClear_ = false;
    std::vector<SDL_FRect> bands_;
    std::map<std::pair<SDL_Texture*, int>, SDL_Texture*> mirrors_;
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    void (*glFinish_)() = nullptr;
    std::map<const eng::Texture*, SDL_Texture*> textures_;
    std::map<SDL_Texture*, bool> opaque_;
    std::vector<BareQuad> quads_;
};

} // namespace bench
