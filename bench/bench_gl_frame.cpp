// A drawn frame of the largest stage in play in a desktop window with SDL's OpenGL renderer, on
// a virtual X display started here (Mesa's software OpenGL standing in for a GPU), against a
// bare SDL program drawing the quads the game drew that frame through an OpenGL renderer of its
// own, in a window of the same size beside the game's. Each frame on both sides is drawn,
// finished (glFinish, as the desktop loop does before its swap) and swapped; the sides take
// turns, and the figure is the median of the per-turn ratios, at 640x1136 and 1080x1920.
// Timed on the wall clock and, as a second figure that a loaded machine disturbs less, on the
// process's CPU time (every thread, the rasterizer's too). Then where each side's frame goes:
// the drawing calls, the finish (the rasterizing), the swap.
// With --pace SECONDS, each side also draws its frame again and again for that long on the
// desktop loop's pacing (drawn, finished, the loop's own wait to the frame's due time, swapped;
// 60 a second), the bare side first, and the intervals between swaps after the first second are
// printed: what the machine's software OpenGL allows at each size, beside
// bench/desktop_pacing.sh's game.
// Usage: bench_gl_frame [REPS] [--pace SECONDS]
#include "BareQuads.h"
#include "GameLayer.h"
#include "Haikei.h"
#include "Interleave.h"
#include "VirtualDisplay.h"
#include "core/FramePacer.h"
#include "eng/Engine.h"
#include "eng/Renderer.h"
#include "eng/Runtime.h"
#include "sdl/Session.h"
#include "sdl/Targets.h"
#include "sdl/WindowLoop.h"
#include <SDL.h>
#include <algorithm>
#include <box2d/box2d.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLargestStage = 20;
constexpr int kFramesPerRep = 20;

struct FrameSize {
    int w, h;
};
constexpr FrameSize kSizes[] = {{640, 1136}, {1080, 1920}};

double loadAverage() {
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : -1;
}

// Median milliseconds of a frame's three steps over n frames.
struct Steps {
    double draw = 0, finish = 0, present = 0;
};
template <class Draw, class Finish, class Present>
Steps steps(int n, Draw draw, Finish finish, Present present) {
    std::vector<double> d, f, p;
    for (int i = 0; i < n; ++i) {
        double t0 = bench::wallClock();
        draw();
        double t1 = bench::wallClock();
        finish();
        double t2 = bench::wallClock();
        present();
        double t3 = bench::wallClock();
        d.push_back(t1 - t0), f.push_back(t2 - t1), p.push_back(t3 - t2);
    }
    return {bench::median(d) * 1e3, bench::median(f) * 1e3, bench::median(p) * 1e3};
}

// Frames drawn on the desktop loop's pacing for `seconds`, with its wait (`spin`: its awake end
// for the renderer); the intervals between swaps after the first second, how many
// frames had no time left to wait (their work overran), how late the waits ended and how long
// the swaps took.
template <class Draw, class Finish, class Present>
void pace(const char* who, double seconds, double spin, Draw draw, Finish finish, Present present) {
    using eng::runtime::loopSeconds;
    eng::runtime::FramePacer pacer;
    const double interval = 1.0 / 60, start = loopSeconds();
    pacer.restart(start);
    std::vector<double> intervals, late, swaps;
    double last = 0;
    int overran = 0;
    for (double t = start; t - start < seconds; t = loopSeconds()) {
        draw();
        finish();
        const double now = loopSeconds(), wait = pacer.wait(now);
        if (wait > 0) eng::runtime::waitUntil(now + wait, spin);
        const double swapStart = loopSeconds();
        present();
        const double shown = loopSeconds();
        if (shown - start > 1) {
            intervals.push_back((shown - last) * 1e3);
            swaps.push_back((shown - swapStart) * 1e3);
            if (wait > 0)
                late.push_back((swapStart - now - wait) * 1e3);
            else
                ++overran;
        }
        last = shown;
        pacer.frameRan(shown, interval);
    }
    if (intervals.empty()) return;
    auto at = [](std::vector<double>& v, double q) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(double(v.size()) * q))];
    };
    const long over =
        std::count_if(intervals.begin(), intervals.end(), [](double v) { return v > 33; });
    std::printf("          paced %s: %zu intervals, median %.2f ms, p99 %.2f ms, max %.2f ms, over "
                "33 ms %ld, overran %d; wait ended late by median %.3f, p99 %.3f ms; swap median "
                "%.3f, p99 %.3f ms; load average %.1f\n",
                who, intervals.size(), at(intervals, 0.5), at(intervals, 0.99), at(intervals, 1),
                over, overran, at(late, 0.5), at(late, 0.99), at(swaps, 0.5), at(swaps, 0.99),
                loadAverage());
}

std::string rendererName(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(r, &info) == 0 ? info.name : "?";
}

bool measure(FrameSize size, int reps, double paceSeconds) {
    using namespace eng;
    const Size frame(float(size.w), float(size.h));
    Director::destroyInstance();
    View view("gl", frame);
    view.setDesignResolutionSize(320, 568, ResolutionPolicy::ShowAll);
    View::setDefaultFrameSize(frame);
    auto owned = std::make_unique<backend::WindowTarget>("game", size.w, size.h);
    if (!owned->ok()) return std::fprintf(stderr, "no window: %s\n", SDL_GetError()), false;
    backend::WindowTarget* window = owned.get();
    SDL_SetWindowPosition(window->window(), 0, 0);
    bool ok = true;
    {
        runtime::Session session(std::move(owned));
        Director* director = Director::getInstance();
        director->setView(&view);
        director->setContentScaleFactor(2);
        TextureCache::getInstance().setWaitForPreloads(true);
        auto gameFrame = [&](bool step) {
            if (step) {
                director->mainLoop(1.0f / 60, true);
                runtime::waitForAnswers();
            } else {
                director->drawScene();
            }
            window->finishDrawing();
            window->present();
        };
        director->runWithScene(GameLayer::scene(kLargestStage));
        // Up into the field, the camera following, the hero's flame and the items on screen.
        gameFrame(true);
        GameLayer::getInstance()->getHaikei()->getPlayerBody()->SetLinearVelocity(b2Vec2(0, 20));
        for (int i = 0; i < 45; ++i) gameFrame(true);

        std::vector<DrawnQuad> quads;
        Renderer* renderer = director->getRenderer();
        renderer->setQuadObserver([&](const DrawnQuad& q) { quads.push_back(q); });
        director->drawScene();
        renderer->setQuadObserver(nullptr);
        window->finishDrawing();
        window->present();

        // The bare program's window beside the game's, so that neither covers the other.
        SDL_Window* bareWindow =
            SDL_CreateWindow("bare", size.w + 16, 0, size.w, size.h, SDL_WINDOW_SHOWN);
        SDL_Renderer* bareRenderer =
            bareWindow ? SDL_CreateRenderer(bareWindow, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        const std::string gameName = rendererName(window->renderer());
        if (quads.empty() || !bareRenderer || gameName != "opengl" ||
            rendererName(bareRenderer) != "opengl") {
            std::fprintf(stderr, "at %dx%d: %zu quads, renderers %s and %s (want opengl)\n", size.w,
                         size.h, quads.size(), gameName.c_str(),
                         bareRenderer ? rendererName(bareRenderer).c_str() : SDL_GetError());
            ok = false;
        } else {
            auto glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
            bench::BareProgram bare(bareRenderer, glFinish, size.w, size.h);
            bare.record(quads);
            auto game = [&] {
                for (int i = 0; i < kFramesPerRep; ++i) gameFrame(false);
            };
            auto bareSide = [&] {
                for (int i = 0; i < kFramesPerRep; ++i) bare.frame();
            };
            using Clock = double (*)();
            const std::pair<Clock, const char*> clocks[] = {{bench::wallClock, "wall"},
                                                            {bench::processCpuClock, "cpu "}};
            for (auto [clock, what] : clocks) {
                const double load = loadAverage();
                bench::Figures f = bench::interleave(reps, game, bareSide, 2, clock);
                std::printf("%4dx%-5d %4zu quads, %s: game %7.3f ms  bare %7.3f ms  game/bare "
                            "%.3f (%.2f..%.2f)  target <= 1.1  load average %.1f\n",
                            size.w, size.h, quads.size(), what, f.medianA * 1e3 / kFramesPerRep,
                            f.medianB * 1e3 / kFramesPerRep, f.medianRatio, f.minRatio, f.maxRatio,
                            load);
            }
            const int n = reps * kFramesPerRep;
            Steps g = steps(
                n, [&] { director->drawScene(); }, [&] { window->finishDrawing(); },
                [&] { window->present(); });
            Steps b = steps(
                n, [&] { bare.draw(); }, [&] { bare.finish(); }, [&] { bare.present(); });
            std::printf("          median of %d frames, ms: game draw calls %.3f, finish %.3f, "
                        "swap %.3f; bare %.3f, %.3f, %.3f\n",
                        n, g.draw, g.finish, g.present, b.draw, b.finish, b.present);
            if (paceSeconds > 0) {
                pace(
                    "bare", paceSeconds, runtime::awakeEndOfWait(bareRenderer),
                    [&] { bare.draw(); }, [&] { bare.finish(); }, [&] { bare.present(); });
                pace(
                    "game (the same frame redrawn)", paceSeconds,
                    runtime::awakeEndOfWait(window->renderer()), [&] { director->drawScene(); },
                    [&] { window->finishDrawing(); }, [&] { window->present(); });
            }
        }
        if (bareRenderer) SDL_DestroyRenderer(bareRenderer);
        if (bareWindow) SDL_DestroyWindow(bareWindow);
        TextureCache::getInstance().removeAll();
        runtime::dropPending();
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    int reps = 7;
    double paceSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--pace") && i + 1 < argc)
            paceSeconds = std::atof(argv[++i]);
        else
            reps = std::max(1, std::atoi(argv[i]));
    }
    // Room for two 1080x1920 windows side by side.
    bench::VirtualDisplay display;
    if (!display.start("2200x1940x24")) return std::fprintf(stderr, "Xvfb did not start\n"), 1;
    eng::setLogToStderr(false);
    auto& files = eng::FileUtils::getInstance();
    files.setAssetRoot(SKYVOLT_SOURCE_ASSETS);
    files.setSearchPaths({"Retina"});
    files.setSearchResolutionsOrder({"Retina"});
    eng::runtime::initSdlOnce(true);
    eng::Audio::getInstance().open(false);
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    const char* batching = std::getenv("SDL_RENDER_BATCHING");
    std::printf("stage %d, OpenGL in a window on Xvfb (Mesa's software OpenGL), renderer %s, "
                "batching %s; %d frames a repetition, %d repetitions\n",
                kLargestStage, driver ? driver : "as SDL picks it",
                batching ? batching : (driver ? "off (a driver named)" : "on"), kFramesPerRep,
                reps);
    for (const FrameSize& size : kSizes)
        if (!measure(size, reps, paceSeconds)) return 1;
    return 0;
}
