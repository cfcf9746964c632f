#include "core/RunSetup.h"
#include "eng/Application.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Http.h"
#include "eng/Log.h"
#include "eng/Runtime.h"
#include "eng/Trace.h"
#include "eng/View.h"
#include "sdl/DesktopInput.h"
#include "sdl/Lifecycle.h"
#include "sdl/PointerInput.h"
#include "sdl/Session.h"
#include "web/LateAssetsWeb.h"
#include "web/WebTarget.h"
#include <SDL.h>
#include <cmath>
#include <emscripten.h>

// The browser runtime: the same frame loop as the desktop, driven by the page's animation frames.
// Frames advance with the clock in steps of the frame interval; while an input script has lines
// left, every animation frame is exactly one step, so a recorded run plays as it does headless.
// A `screenshot` line holds the game on its frame until the page calls skyvolt_resume().

namespace eng {

namespace {

// Writes the save folder through to IndexedDB; the page does it (one write at a time, failures
// reported) and answers through skyvolt_web_saved.
EM_JS(void, persistSaveFolder, (), {
    if (Module.skyvoltPersist) Module.skyvoltPersist();
});

// Another tab of the game asked for the save: this one has written its last and stops.
EM_JS(int, handedOver, (), { return Module.skyvoltHandedOver ? 1 : 0; });

EM_JS(void, suspendSound, (), {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.suspend) ctx.suspend().catch(function(){});
});

struct WebRun {
    RunOptions options;
    std::unique_ptr<runtime::Session> session;
    std::vector<ScriptCommand> script;
    size_t cursor = 0;
    long frame = 0;
    double last = 0, owed = 0;
    bool held = false, stopped = false, drawn = false;
    std::unique_ptr<runtime::DesktopInput> input;   // keys and controllers, as on the desktop
    std::unique_ptr<runtime::PointerInput> pointer; // the mouse and fingers, as on the desktop
    std::unique_ptr<runtime::Lifecycle> lifecycle;
};
WebRun* g_run = nullptr;

Vec2 toDesign(float px, float py) {
    View* v = Director::getInstance()->getOpenGLView();
    return v ? v->frameToDesign({px, py}) : Vec2(px, py);
}

// Input as on the desktop: the mouse is touch 0, fingers are touches, keys and controllers go
// through the desktop's mapping.
void pumpEvents(WebRun& r) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The page hidden (another tab, the phone's home screen) is the background, shown again
        // the foreground. Focus is not: a page loses it to its own address bar.
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_HIDDEN) r.lifecycle->background();
            if (e.window.event == SDL_WINDOWEVENT_SHOWN) r.lifecycle->foreground();
            continue;
        }
        if (r.lifecycle->onSdlEvent(e)) continue;
        if (r.input->handle(e)) continue;
        r.pointer->handle(e);
    }
}

void stop(WebRun& r) {
    r.stopped = true;
    Trace::getInstance().event("quit");
    log("web: the game has ended");
    emscripten_cancel_main_loop();
}

// Script outputs: a dump goes to the console; a screenshot holds the frame for the page.
void afterFrame(WebRun& r, const std::vector<ScriptCommand>& outs, long frame) {
    for (auto& c : outs) {
        if (c.verb == ScriptCommand::Verb::Dump) {
            log("web: dump %s", runtime::Session::dump(frame).c_str());
        } else {
            r.held = true;
            log("web: screenshot %ld %s", frame, c.path.c_str());
        }
    }
}

void handOver(WebRun& r) {
    r.stopped = true;
    r.lifecycle->background();
    suspendSound();
    log("web: the game goes on in another tab");
    emscripten_cancel_main_loop();
}

void tick() {
    WebRun& r = *g_run;
    if (r.stopped) return;
    if (handedOver()) return handOver(r);
    Director* d = Director::getInstance();
    pumpEvents(r);
    if (d->isEnding()) return stop(r);
    double now = emscripten_get_now() / 1000.0;
    if (!d->isAnimating() || r.held) {
        r.last = now; // a stopped loop owes no frames when it starts again
        return;
    }
    double interval = d->getAnimationInterval();
    int steps;
    if (r.cursor < r.script.size()) {
        steps = 1; // a script plays frame by frame, whatever the clock says
        r.owed = 0;
    } else {
        r.owed += now - r.last;
        steps = static_cast<int>(std::floor(r.owed / interval));
        r.owed -= steps * interval;
        if (steps > 4) steps = 4, r.owed = 0; // a stall: go on rather than rush to catch up
    }
    r.last = now;
    for (int i = 0; i < steps; ++i) {
        std::vector<ScriptCommand> outs;
        bool quit = r.session->applyScriptFrame(r.script, r.cursor, r.frame, outs);
        d->mainLoop(static_cast<float>(interval), i == steps - 1);
        if (i == steps - 1) {
            r.session->target()->present();
            if (!r.drawn) log("web: first frame drawn at %.0f ms", now * 1000.0);
            r.drawn = true;
        }
        afterFrame(r, outs, r.frame);
        ++r.frame;
        if (quit || d->isEnding()) return stop(r);
        if (r.held) break;
    }
}

// Input as on the desktop: keys and controllers through the desktop's mapping, the mouse as
// touch 0 and fingers as touches.
void connectInput(WebRun& r) {
    runtime::Session* session = r.session.get();
    r.input = std::make_unique<runtime::DesktopInput>(
        r.options.thumbs,
        [session](TouchPhase ph, int id, Vec2 p) {
            session->touches(ph, {{id, p}});
        },
        [session](int code, bool pressed) { session->key(code, pressed); });
    r.pointer = std::make_unique<runtime::PointerInput>(
        [session](TouchPhase ph, int id, Vec2 p) {
            session->touches(ph, {{id, p}});
        },
        toDesign,
        [session](float nx, float ny) {
            Size ps = session->target()->pixelSize();
            return toDesign(nx * ps.width, ny * ps.height);
        });
}

} // namespace

// A page's start-up: read as every runtime reads, then the canvas, the session and the input,
// and the frame loop handed to the browser.
int runGame(const RunOptions& o, Application& app) {
    auto run = std::make_unique<WebRun>();
    run->options = o;
    if (std::string error; !prepareRun(o, run->script, error)) {
        log("web: %s", error.c_str());
        return 2;
    }
    FileUtils::getInstance().setPersistHook([] { persistSaveFolder(); });
    if (o.trace == "/dev/stdout") setLogToStderr(false); // the trace carries every line

    runtime::initSdlOnce(true);
    auto target = std::make_unique<backend::WebTarget>(o.frameW, o.frameH);
    if (!target->ok()) return 1;
    // Making the WebGL renderer hides and shows the canvas's window once: no leave and return.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    View::setDefaultFrameSize(target->pixelSize());
    Director::destroyInstance();
    run->session = std::make_unique<runtime::Session>(std::move(target));
    run->lifecycle = std::make_unique<runtime::Lifecycle>(app);
    run->session->setLifecycle(run->lifecycle.get());
    connectInput(*run);
    runtime::Session::connectTrace();
    Audio::getInstance().open(true);

    web::watchLateAssets();
    app.applicationDidFinishLaunching();
    g_run = run.release(); // lives as long as the page
    g_run->last = emscripten_get_now() / 1000.0;
    emscripten_set_main_loop(tick, 0, 0);
    return 0;
}

} // namespace eng

extern "C" {

// The page's answer to a `screenshot` line: the game goes on from the frame it held.
EMSCRIPTEN_KEEPALIVE void skyvolt_resume() {
    if (eng::g_run) {
        eng::g_run->held = false;
        eng::g_run->last = emscripten_get_now() / 1000.0;
    }
}

EMSCRIPTEN_KEEPALIVE void skyvolt_web_saved(int ok, const char* why) {
    if (ok)
        eng::log("web: save stored");
    else
        eng::log("web: save not stored: %s", why && *why ? why : "refused");
}
}
