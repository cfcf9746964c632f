// A drawn frame of the largest stage in play on the offscreen software target, against a bare
// SDL program drawing exactly the quads the game drew that frame (recorded from the game: same
// pictures, order, blend and renderer). Two bare versions: the naive one, every quad blended
// through SDL_RenderCopyEx at float corners, and the best SDL allows: pictures in the target's
// format, opaque ones copied, each copy clipped to the frame before SDL scales it, mirrored
// pictures from a mirrored copy made once, the clear only where the first picture leaves the
// frame uncovered, whole pixels, the game's filtering, and pictures drawn at the frame's scale
// from copies scaled once as the game's software renderer does (--per-frame: both sides scale
// every draw instead). Interleaved in one run, at 640x1136, then the best one at every frame
// size of the table (time per million pixels against 640x1136's), with what making the scaled
// copies costs the first frame that draws them.
#include "BareQuads.h"
#include "GameLayer.h"
#include "Haikei.h"
#include "Interleave.h"
#include "eng/Engine.h"
#include "eng/Renderer.h"
#include "eng/Runtime.h"
#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr int kLargestStage = 20;
constexpr int kFramesPerRep = 20;

struct FrameSize {
    int w, h;
};
constexpr FrameSize kSizes[] = {{360, 640}, {640, 1136}, {720, 1280}, {1080, 1920}, {1440, 2560}};

double loadAverage() {
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : -1;
}

using bench::BareProgram;

struct Measured {
    bench::Figures vsBest, vsNaive;
    size_t quads = 0, fileless = 0, turned = 0;
    long scaledQuads = 0; // of one frame, drawn from scaled copies
    // Making every scaled copy again: the frames it took, the longest of them, and a frame
    // after them.
    int copyFrames = 0;
    double copyFrameMs = 0, plainMs = 0;
    size_t copyBytes = 0;
};

double now() {
    return SDL_GetPerformanceCounter() / double(SDL_GetPerformanceFrequency());
}

// One repetition of each side; for instruction counts:
// valgrind --tool=callgrind --toggle-collect='*gameFrames*' --toggle-collect='*bareFrames*'.
__attribute__((noinline)) void gameFrames(eng::Director* director) {
    for (int i = 0; i < kFramesPerRep; ++i) director->drawScene();
}
__attribute__((noinline)) void bareFrames(BareProgram& bare) {
    for (int i = 0; i < kFramesPerRep; ++i) bare.frame();
}

// Stage 20 at one frame size, its frame recorded and drawn against the bare programs.
bool measure(FrameSize size, int reps, bool naiveToo, bool perFrame, Measured& out) {
    eng::HeadlessEngine engine(eng::Size(size.w, size.h), true);
    eng::Director* director = eng::Director::getInstance();
    director->setContentScaleFactor(2);
    director->getRenderer()->setScaleOnce(!perFrame);
    director->runWithScene(GameLayer::scene(kLargestStage));
    // Up into the field, the camera following, the hero's flame and the items on screen.
    engine.frames(1);
    GameLayer::getInstance()->getHaikei()->getPlayerBody()->SetLinearVelocity(b2Vec2(0, 20));
    engine.frames(45);

    std::vector<eng::DrawnQuad> quads;
    eng::Renderer* renderer = director->getRenderer();
    // The frames after the copies went make them all again, a part a frame.
    out.copyBytes = eng::Texture::dropScaledCopies();
    while (out.copyFrames < 100) {
        const long before = renderer->scaledCopyPixels();
        const double t0 = now();
        director->drawScene();
        const double ms = (now() - t0) * 1e3;
        if (renderer->scaledCopyPixels() == before) {
            out.plainMs = ms; // no copy made this frame: all are there
            break;
        }
        out.copyFrameMs = std::max(out.copyFrameMs, ms);
        ++out.copyFrames;
    }
    const long scaledBefore = renderer->scaledQuadsDrawn();
    renderer->setQuadObserver([&](const eng::DrawnQuad& q) { quads.push_back(q); });
    director->drawScene();
    renderer->setQuadObserver(nullptr);
    out.scaledQuads = renderer->scaledQuadsDrawn() - scaledBefore;
    if (quads.empty()) {
        std::fprintf(stderr, "the game drew nothing at %dx%d\n", size.w, size.h);
        return false;
    }
    out.quads = quads.size();
    for (auto& q : quads) {
        out.fileless += q.texture->getFileName().empty();
        out.turned += !(q.corners[0].x == q.corners[2].x && q.corners[0].y == q.corners[1].y);
    }
    auto game = [&] { gameFrames(director); };
    {
        const float frameScale = director->getOpenGLView()->getScale() / 2;
        BareProgram best(true, size.w, size.h, frameScale, perFrame);
        best.record(quads);
        out.vsBest = bench::interleave(reps, game, [&] { bareFrames(best); });
    }
    if (naiveToo) {
        BareProgram naive(false, size.w, size.h);
        naive.record(quads);
        out.vsNaive = bench::interleave(reps, game, [&] {
            for (int i = 0; i < kFramesPerRep; ++i) naive.frame();
        });
    }
    eng::TextureCache::getInstance().removeAll();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int reps = 21;
    bool table = true, perFrame = false;
    FrameSize only{0, 0};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--one"))
            table = false; // 640x1136 only
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &only.w, &only.h); // this size only
        else if (!std::strcmp(argv[i], "--per-frame"))
            perFrame = true; // every scaled draw scales, on both sides
        else
            reps = std::atoi(argv[i]);
    }
    eng::setLogToStderr(false);
    auto& files = eng::FileUtils::getInstance();
    files.setAssetRoot(SKYVOLT_SOURCE_ASSETS);
    files.setSearchPaths({"Retina"});
    files.setSearchResolutionsOrder({"Retina"});

    if (only.w > 0) { // one size, against the best bare program (for instruction counts)
        Measured m{};
        if (!measure(only, reps, false, perFrame, m)) return 1;
        bench::print("drawn frame / best bare drawing", m.vsBest, 1e3 / kFramesPerRep, "ms",
                     "<= 1.1");
        return 0;
    }
    const double loadBefore = loadAverage();
    Measured main{};
    if (!measure({640, 1136}, reps, true, perFrame, main)) return 1;
    std::printf("stage %d, 640x1136: %zu quads (%zu turned, %zu without a file), %d frames a "
                "repetition, %d repetitions, load average %.1f\n",
                kLargestStage, main.quads, main.turned, main.fileless, kFramesPerRep, reps,
                loadBefore);
    bench::print("drawn frame / naive bare drawing", main.vsNaive, 1e3 / kFramesPerRep, "ms", "-");
    bench::print("drawn frame / best bare drawing", main.vsBest, 1e3 / kFramesPerRep, "ms",
                 "<= 1.1");
    if (!table) return 0;

    // Per million pixels against 640x1136's, the game's and the bare program's alike.
    const double basePx = 640.0 * 1136;
    const double gameBase = main.vsBest.medianA / basePx, bareBase = main.vsBest.medianB / basePx;
    std::printf("%s; scaled: quads of the frame drawn from scaled copies; copies: the frames "
                "making them all again (their MiB), the longest, and a frame after them\n",
                perFrame ? "every scaled draw scaled"
                         : "pictures at the frame's scale scaled once");
    std::printf("%-10s %9s %9s %13s %15s %15s %6s %7s %s\n", "size", "game ms", "bare ms",
                "game/bare", "game per Mpx", "bare per Mpx", "load", "scaled",
                "copies: frames (MiB) longest ms / after");
    for (const FrameSize& size : kSizes) {
        Measured m{};
        const double load = loadAverage();
        if (size.w == 640 && size.h == 1136)
            m = main;
        else if (!measure(size, reps, false, perFrame, m))
            return 1;
        const double px = double(size.w) * size.h;
        const bench::Figures& f = m.vsBest;
        std::printf(
            "%4dx%-5d %9.3f %9.3f %6.3f (%.2f..%.2f) %8.2fx 640 %8.2fx 640 %6.1f %3ld/%-3zu "
            "%3d (%.1f) %6.2f / %.2f   target game/bare <= 1.1, per Mpx <= 1.5\n",
            size.w, size.h, f.medianA * 1e3 / kFramesPerRep, f.medianB * 1e3 / kFramesPerRep,
            f.medianRatio, f.minRatio, f.maxRatio, f.medianA / px / gameBase,
            f.medianB / px / bareBase, load, m.scaledQuads, m.quads, m.copyFrames,
            m.copyBytes / 1048576.0, m.copyFrameMs, m.plainMs);
    }
    return 0;
}
