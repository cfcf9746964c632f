// A drawn frame of the largest stage in play, 640x1136 on the offscreen software target, against
// a bare SDL program drawing exactly the quads the game drew that frame (recorded from the game:
// same pictures, order, blend and renderer). Two bare versions: the naive one, every quad
// blended through SDL_RenderCopyEx at float corners, and the best SDL allows: pictures in the
// target's format, opaque ones copied, no needless clear, whole pixels. Interleaved in one run.
#include "GameLayer.h"
#include "Haikei.h"
#include "Interleave.h"
#include "eng/Engine.h"
#include "eng/Renderer.h"
#include "eng/Runtime.h"
#include <SDL.h>
#include <SDL_image.h>
#include <box2d/box2d.h>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr int kLargestStage = 20;
constexpr int kFramesPerRep = 20;
constexpr int kW = 640, kH = 1136;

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
    SDL_Vertex v[4];
    Uint8 r, g, b, a;
    SDL_BlendMode blend;
};

class BareProgram {
  public:
    explicit BareProgram(bool best) : best_(best) {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(target_);
    }
    ~BareProgram() {
        for (auto& [k, t] : textures_) SDL_DestroyTexture(t);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(target_);
    }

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
        textures_[t] = tex;
        return tex;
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
            }
            const float us[4] = {q.uv.origin.x, q.uv.origin.x + q.uv.size.width, q.uv.origin.x,
                                 q.uv.origin.x + q.uv.size.width};
            const float vs[4] = {q.uv.origin.y + q.uv.size.height, q.uv.origin.y + q.uv.size.height,
                                 q.uv.origin.y, q.uv.origin.y};
            for (int i = 0; i < 4; ++i)
                b.v[i] = {{c[i].x, c[i].y}, {b.r, b.g, b.b, b.a}, {us[i], vs[i]}};
            quads_.push_back(b);
        }
        // The best program knows when its first picture covers the frame.
        const BareQuad& f = quads_.front();
        skipClear_ = best_ && f.blend == SDL_BLENDMODE_NONE && f.axisAligned && f.dst.x <= 0 &&
                     f.dst.y <= 0 && f.dst.x + f.dst.w >= kW && f.dst.y + f.dst.h >= kH;
    }

    void frame() {
        if (!skipClear_) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
        }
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
            if (best_ && q.flip == SDL_FLIP_NONE)
                SDL_RenderCopyF(renderer_, q.tex, &q.src, &q.dst);
            else
                SDL_RenderCopyExF(renderer_, q.tex, &q.src, &q.dst, 0, nullptr, q.flip);
        }
        SDL_RenderPresent(renderer_);
    }

  private:
    bool best_;
    bool skipClear_ = false;
    SDL_Surface* target_;
    SDL_Renderer* renderer_;
    std::map<const eng::Texture*, SDL_Texture*> textures_;
    std::map<SDL_Texture*, bool> opaque_;
    std::vector<BareQuad> quads_;
};

} // namespace

int main(int argc, char** argv) {
    int reps = argc > 1 ? std::atoi(argv[1]) : 21;
    eng::setLogToStderr(false);
    auto& files = eng::FileUtils::getInstance();
    files.setAssetRoot(SKYVOLT_SOURCE_ASSETS);
    files.setSearchPaths({"Retina"});
    files.setSearchResolutionsOrder({"Retina"});
    eng::HeadlessEngine engine(eng::Size(kW, kH), true);
    eng::Director* director = eng::Director::getInstance();
    director->setContentScaleFactor(2);
    director->runWithScene(GameLayer::scene(kLargestStage));
    // Up into the field, the camera following, the hero's flame and the items on screen.
    engine.frames(1);
    GameLayer::getInstance()->getHaikei()->getPlayerBody()->SetLinearVelocity(b2Vec2(0, 20));
    engine.frames(45);

    std::vector<eng::DrawnQuad> quads;
    eng::Renderer* renderer = director->getRenderer();
    renderer->setQuadObserver([&](const eng::DrawnQuad& q) { quads.push_back(q); });
    director->drawScene();
    renderer->setQuadObserver(nullptr);
    if (quads.empty()) {
        std::fprintf(stderr, "the game drew nothing\n");
        return 1;
    }
    size_t fileless = 0, turned = 0;
    for (auto& q : quads) {
        fileless += q.texture->getFileName().empty();
        turned += !(q.corners[0].x == q.corners[2].x && q.corners[0].y == q.corners[1].y);
    }
    BareProgram naive(false), best(true);
    naive.record(quads);
    best.record(quads);

    auto game = [&] {
        for (int i = 0; i < kFramesPerRep; ++i) director->drawScene();
    };
    auto naiveRep = [&] {
        for (int i = 0; i < kFramesPerRep; ++i) naive.frame();
    };
    auto bestRep = [&] {
        for (int i = 0; i < kFramesPerRep; ++i) best.frame();
    };
    bench::Figures vsNaive = bench::interleave(reps, game, naiveRep);
    bench::Figures vsBest = bench::interleave(reps, game, bestRep);
    std::printf("stage %d, %dx%d: %zu quads (%zu turned, %zu without a file), %d frames a "
                "repetition, %d repetitions\n",
                kLargestStage, kW, kH, quads.size(), turned, fileless, kFramesPerRep, reps);
    bench::print("drawn frame / naive bare drawing", vsNaive, 1e3 / kFramesPerRep, "ms", "-");
    bench::print("drawn frame / best bare drawing", vsBest, 1e3 / kFramesPerRep, "ms", "<= 1.1");
    return 0;
}
