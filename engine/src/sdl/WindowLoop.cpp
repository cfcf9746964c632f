#include "sdl/WindowLoop.h"
#include "core/FrameLog.h"
#include "core/FramePacer.h"
#include "core/Platform.h"
#include "eng/Director.h"
#include "eng/View.h"
#include "sdl/DesktopInput.h"
#include "sdl/Lifecycle.h"
#include "sdl/PointerInput.h"
#include "sdl/Session.h"
#include "sdl/StripPainter.h"
#include "sdl/ViewLayout.h"
#include <SDL.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <time.h>

namespace eng::runtime {

double loopSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void waitUntil(double due, double spin) {
    const double wake = due - spin;
    if (loopSeconds() < wake) {
        timespec t{};
        t.tv_sec = static_cast<time_t>(std::floor(wake));
        t.tv_nsec = static_cast<long>((wake - std::floor(wake)) * 1e9);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
        }
    }
    // Awake, not yielding: on a busy machine a yield hands the core to another thread for
    // longer than the whole spin.
    while (spin > 0 && loopSeconds() < due) {
    }
}

double awakeEndOfWait(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    const bool displayPaces = renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                              (info.flags & SDL_RENDERER_PRESENTVSYNC);
    return displayPaces || platform::windowFillsScreen() ? 0 : 0.001;
}

namespace {

class WindowLoop {
  public:
    WindowLoop(const RunOptions& o, Session& s, const std::vector<ScriptCommand>& script,
               Lifecycle& lifecycle);
    ~WindowLoop() { session_.setBeforeDeviceReset({}); }
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;
    int run(const std::function<bool()>& stopAsked);

  private:
    enum class Next { Frame, Again, End };
    bool pumpEvents();
    void layOut();
    Next waitWhileStopped(bool gotInput);
    bool playFrame();
    backend::WindowTarget& window() const {
        return *static_cast<backend::WindowTarget*>(session_.target());
    }

    const RunOptions& o_;
    Session& session_;
    const std::vector<ScriptCommand>& script_;
    Lifecycle& lifecycle_;
    Director* d_ = Director::getInstance();
    View* view_ = d_->getOpenGLView();
    size_t cursor_ = 0;
    long frame_ = 0;
    FrameLog frameLog_;
    FramePacer pacer_;
    DesktopInput input_;
    PointerInput pointer_;
    backend::StripPainter strip_;
    bool stripShown_ = false;
    SDL_Rect stripArea_{0, 0, 0, 0};
};

WindowLoop::WindowLoop(const RunOptions& o, Session& s, const std::vector<ScriptCommand>& script,
                       Lifecycle& lifecycle)
    : o_(o), session_(s), script_(script), lifecycle_(lifecycle),
      input_(
          o.thumbs,
          [&s](TouchPhase ph, int id, Vec2 p) {
              s.touches(ph, {{id, p}});
          },
          [&s](int code, bool pressed) { s.key(code, pressed); }),
      pointer_(
          [&s](TouchPhase ph, int id, Vec2 p) {
              s.touches(ph, {{id, p}});
          },
          [this](float px, float py) {
              int ww = 1, wh = 1;
              SDL_GetWindowSize(window().window(), &ww, &wh);
              Size ps = window().pixelSize();
              return view_ ? view_->frameToDesign({px * ps.width / ww, py * ps.height / wh})
                           : Vec2(px, py);
          },
          [this](float nx, float ny) {
              Size ps = session_.target()->pixelSize();
              return view_ ? view_->frameToDesign({nx * ps.width, ny * ps.height}) : Vec2();
          },
          // The strip is ours, not the game's: a press there is no touch.
          [this](Vec2 p) { return stripShown_ && p.y < 0; }),
      strip_(o.strip) {
    pacer_.restart(loopSeconds());
    session_.setBeforeDeviceReset([this] { strip_.dropTextures(); });
}

void WindowLoop::layOut() {
    stripArea_ = layoutView(view_, session_.target()->pixelSize(), o_.strip, stripShown_);
}

// The frame's events; true when one reached the game as a press or a release.
bool WindowLoop::pumpEvents() {
    bool gotInput = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        const bool away = lifecycle_.inBackground();
        if (lifecycle_.onSdlEvent(e)) {
            // Back before the pause dialog takes input: a button let go while the window was
            // unmapped is released first, or the first click would be taken for a repeat.
            if (away && !lifecycle_.inBackground()) gotInput |= pointer_.returned();
            continue;
        }
        if (session_.onDeviceEvent(e)) continue;
        if (input_.handle(e)) {
            gotInput = true;
            continue;
        }
        if (const auto r = pointer_.handle(e); r != PointerInput::Result::NotPointer) {
            gotInput |= r == PointerInput::Result::PressedOrReleased;
            continue;
        }
        if (e.type == SDL_QUIT)
            d_->end();
        else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
                 view_)
            layOut();
    }
    return gotInput;
}

// Whether the frame runs now: not in the background, and paused only when it is due.
WindowLoop::Next WindowLoop::waitWhileStopped(bool gotInput) {
    if (!d_->isAnimating()) {
        // Nothing runs in the background, but a script's clock goes on to its foreground line.
        if (!script_.empty()) {
            std::vector<ScriptCommand> outs;
            const bool quit = session_.applyScriptFrame(script_, cursor_, frame_, outs);
            d_->skipFrame();
            session_.writeFrameOutputs(outs, frame_);
            ++frame_;
            if (quit) return Next::End;
        }
        SDL_WaitEventTimeout(nullptr, script_.empty() ? 100 : 16);
        pacer_.restart(loopSeconds());
        return Next::Again;
    }
    // Paused, the loop draws 4 frames a second yet answers input on the next frame: it waits
    // for the frame or an event, whichever comes first.
    if (d_->isPaused()) {
        if (gotInput) pacer_.inputArrived(loopSeconds());
        if (const double wait = pacer_.wait(loopSeconds()); wait > 0) {
            SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(wait * 1000)));
            return Next::Again;
        }
    }
    return Next::Frame;
}

// One frame drawn and presented when due; true when the run ends with it.
bool WindowLoop::playFrame() {
    std::vector<ScriptCommand> outs;
    const bool quit = session_.applyScriptFrame(script_, cursor_, frame_, outs);
    d_->mainLoop(static_cast<float>(d_->getAnimationInterval()), true);
    if (stripShown_) strip_.draw(window().renderer(), stripArea_);
    // The frame's work varies from frame to frame (screen changes, the rasterizing), so it is
    // done ahead and finished, and the frame reaches the screen when due: the intervals stay
    // even as long as the work fits in one. The wait ends on the due time itself, not a span
    // after the frame was drawn; where nothing else paces the swap its last millisecond is
    // spent awake, as a sleep can wake a millisecond or more late. Paused, the wait is at the
    // top instead.
    window().finishDrawing();
    frameLog_.drawn();
    const double now = loopSeconds(), wait = pacer_.wait(now);
    if (wait > 0) waitUntil(now + wait, awakeEndOfWait(window().renderer()));
    frameLog_.presenting(wait);
    window().present();
    frameLog_.presented();
    session_.writeFrameOutputs(outs, frame_);
    ++frame_;
    if (quit || d_->isEnding()) return true;
    pacer_.frameRan(loopSeconds(), d_->getAnimationInterval());
    return false;
}

int WindowLoop::run(const std::function<bool()>& stopAsked) {
    while (o_.frames < 0 || frame_ < o_.frames) {
        if (stopAsked && stopAsked()) d_->end();
        // Input is the frame's work too: a tap can build the next screen.
        frameLog_.started();
        if (view_ && isBottomStripShown() != stripShown_) {
            stripShown_ = isBottomStripShown();
            layOut();
        }
        const bool gotInput = pumpEvents();
        if (d_->isEnding()) break;
        const Next next = waitWhileStopped(gotInput);
        if (next == Next::End) break;
        if (next == Next::Again) continue;
        if (playFrame()) break;
    }
    return 0;
}

} // namespace

int runWindowLoop(const RunOptions& options, Session& session,
                  const std::vector<ScriptCommand>& script, Lifecycle& lifecycle,
                  const std::function<bool()>& stopAsked) {
    WindowLoop loop(options, session, script, lifecycle);
    return loop.run(stopAsked);
}

} // namespace eng::runtime
