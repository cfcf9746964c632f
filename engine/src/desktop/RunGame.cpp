#include "sdl/StripPainter.h"
#include "eng/Application.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Host.h"
#include "eng/Http.h"
#include "eng/Label.h"
#include "eng/Log.h"
#include "eng/OutsideFile.h"
#include "eng/Runtime.h"
#include "eng/SafeText.h"
#include "eng/Settings.h"
#include "eng/Texture.h"
#include "eng/Trace.h"
#include "eng/View.h"
#include "sdl/DesktopInput.h"
#include "core/FrameLog.h"
#include "core/FramePacer.h"
#include "sdl/Lifecycle.h"
#include "sdl/PointerInput.h"
#include "sdl/Session.h"
#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <thread>
#include <utility>
#include <vector>

namespace eng {

namespace {

void afterFrameOutputs(runtime::Session& s, const std::vector<ScriptCommand>& outs, long frame) {
    for (auto& c : outs) {
        if (c.verb == ScriptCommand::Verb::Screenshot) {
            if (!s.screenshot(c.path)) log("screenshot failed: %s", c.path.c_str());
        } else {
            std::ofstream f(c.path, std::ios::binary);
            if (f)
                f << runtime::Session::dump(frame) << "\n";
            else
                log("dump failed: %s", c.path.c_str());
        }
    }
}

bool wantsDrawing(const std::vector<ScriptCommand>& script, size_t cursor, long frame) {
    for (size_t i = cursor; i < script.size() && script[i].frame <= frame; ++i)
        if (script[i].frame == frame && script[i].verb == ScriptCommand::Verb::Screenshot)
            return true;
    return false;
}

// One script frame while the app is in the background; true when the script quits.
bool backgroundScriptFrame(runtime::Session& s, const std::vector<ScriptCommand>& script,
                           size_t& cursor, long& frame) {
    std::vector<ScriptCommand> outs;
    bool quit = s.applyScriptFrame(script, cursor, frame, outs);
    Director::getInstance()->skipFrame();
    afterFrameOutputs(s, outs, frame);
    ++frame;
    return quit;
}

// Read through the asset access (inside the APK on a phone) and handed to libcurl in memory.
void useCaBundleAsset(const std::string& name) {
    std::optional<std::string> pem = FileUtils::getInstance().getDataFromFile(name);
    if (!pem || pem->empty()) {
        log("https: no CA bundle %s", name.c_str());
        return;
    }
    HttpClient::getInstance()->setCaBlob(std::move(*pem));
}

// What stops the program before its first frame; the text may hold bytes from a file.
void startupError(const std::string& text) {
    std::fprintf(stderr, "%s\n", terminalLine("skyvolt: " + text).c_str());
}

// Lock-free, so the handler may set it; read by the waits of a headless frame too.
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onStopSignal(int sig) {
    g_stopSignal = sig;
}

// While it lives, these signals end the run after the frame in progress (a closed terminal's
// SIGHUP too, which would otherwise kill the program mid-frame).
class StopSignals {
  public:
    explicit StopSignals(std::initializer_list<int> sigs) {
        g_stopSignal = 0;
        struct sigaction stop = {};
        stop.sa_handler = onStopSignal;
        sigemptyset(&stop.sa_mask);
        for (int sig : sigs) {
            struct sigaction none = {};
            old_.emplace_back(sig, none);
            sigaction(sig, &stop, &old_.back().second);
        }
    }
    ~StopSignals() {
        for (auto& [sig, old] : old_) sigaction(sig, &old, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    std::vector<std::pair<int, struct sigaction>> old_;
};

// A headless run always has an end: --frames, a quit line, or the last script line plus a grace.
long headlessFrameBound(const RunOptions& o, const std::vector<ScriptCommand>& script) {
    if (o.frames >= 0) return o.frames;
    for (auto& c : script)
        if (c.verb == ScriptCommand::Verb::Quit) return -1;
    long last = script.empty() ? 0 : script.back().frame;
    return last + 1 + kHeadlessGraceFrames;
}

int runLoopHeadless(const RunOptions& o, runtime::Session& s,
                    const std::vector<ScriptCommand>& script) {
    // In the background the frames go on counting (the script's clock), but nothing runs.
    Director* d = Director::getInstance();
    size_t cursor = 0;
    const long bound = headlessFrameBound(o, script);
    // SIGTERM, SIGINT and SIGHUP end the run after the frame in progress, like a quit line.
    StopSignals stopSignals({SIGTERM, SIGINT, SIGHUP});
    for (long frame = 0; (bound < 0 || frame < bound) && !g_stopSignal; ++frame) {
        std::vector<ScriptCommand> outs;
        bool draw = !o.noDraw || wantsDrawing(script, cursor, frame);
        bool quit = s.applyScriptFrame(script, cursor, frame, outs);
        if (d->isAnimating())
            d->mainLoop(1.0f / 60, draw);
        else
            d->skipFrame();
        afterFrameOutputs(s, outs, frame);
        // The answers are for the next frame: after the last one nobody would read them.
        if (quit || d->isEnding() || frame + 1 == bound || g_stopSignal) break;
        // A stalled transfer must not hold the signal's end of the run.
        runtime::waitForAnswers([] { return g_stopSignal != 0; });
    }
    if (g_stopSignal) log("headless: stopped by signal %d", g_stopSignal.load());
    return 0;
}

double seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// The game area fills the window, or while the strip shows, the window above the strip.
SDL_Rect layoutView(View* view, Size px, const BottomStrip& strip, bool shown) {
    if (!view) return SDL_Rect{0, 0, 0, 0};
    if (!shown) {
        view->setFrameSize(px);
        return SDL_Rect{0, 0, 0, 0};
    }
    const Size design = view->getDesignResolutionSize();
    const float scale =
        std::min(px.width / design.width, px.height / (design.height + strip.height));
    view->setFrameSize(Size(px.width, px.height - strip.height * scale));
    const Rect vp = view->getViewportRect();
    return SDL_Rect{static_cast<int>(vp.origin.x), static_cast<int>(vp.origin.y + vp.size.height),
                    static_cast<int>(vp.size.width), static_cast<int>(strip.height * scale)};
}

int runLoopDesktop(const RunOptions& o, runtime::Session& s,
                   const std::vector<ScriptCommand>& script, runtime::Lifecycle& lifecycle) {
    Director* d = Director::getInstance();
    View* view = d->getOpenGLView();
    size_t cursor = 0;
    runtime::FrameLog frameLog;
    runtime::FramePacer pacer;
    pacer.restart(seconds());
    runtime::DesktopInput input(
        o.thumbs,
        [&](TouchPhase ph, int id, Vec2 p) {
            s.touches(ph, {{id, p}});
        },
        [&](int code, bool pressed) { s.key(code, pressed); });
    backend::StripPainter strip(o.strip);
    s.setBeforeDeviceReset([&strip] { strip.dropTextures(); });
    bool stripShown = false;
    SDL_Rect stripArea{0, 0, 0, 0};
    auto inStrip = [&](Vec2 p) { return stripShown && p.y < 0; };
    runtime::PointerInput pointer(
        [&](TouchPhase ph, int id, Vec2 p) {
            s.touches(ph, {{id, p}});
        },
        [&](float px, float py) {
            int ww = 1, wh = 1;
            auto* wt = static_cast<backend::WindowTarget*>(s.target());
            SDL_GetWindowSize(wt->window(), &ww, &wh);
            Size ps = wt->pixelSize();
            return view ? view->frameToDesign({px * ps.width / ww, py * ps.height / wh})
                        : Vec2(px, py);
        },
        [&](float nx, float ny) {
            Size ps = s.target()->pixelSize();
            return view ? view->frameToDesign({nx * ps.width, ny * ps.height}) : Vec2();
        },
        // The strip is ours, not the game's: a press there is no touch.
        inStrip);
    // SDL turns SIGTERM and SIGINT into its quit event; a hang-up ends the run the same way.
    StopSignals hangUp({SIGHUP});
    for (long frame = 0; o.frames < 0 || frame < o.frames;) {
        if (g_stopSignal) d->end();
        // Input is the frame's work too: a tap can build the next screen.
        frameLog.started();
        if (view && isBottomStripShown() != stripShown) {
            stripShown = isBottomStripShown();
            stripArea = layoutView(view, s.target()->pixelSize(), o.strip, stripShown);
        }
        bool gotInput = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            const bool away = lifecycle.inBackground();
            if (lifecycle.onSdlEvent(e)) {
                // Back before the pause dialog takes input: a button let go while the window was
                // unmapped is released first, or the first click would be taken for a repeat.
                if (away && !lifecycle.inBackground()) gotInput |= pointer.returned();
                continue;
            }
            if (s.onDeviceEvent(e)) continue;
            if (input.handle(e)) {
                gotInput = true;
                continue;
            }
            if (const auto r = pointer.handle(e); r != runtime::PointerInput::Result::NotPointer) {
                gotInput |= r == runtime::PointerInput::Result::PressedOrReleased;
                continue;
            }
            switch (e.type) {
            case SDL_QUIT:
                d->end();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && view)
                    stripArea = layoutView(view, s.target()->pixelSize(), o.strip, stripShown);
                break;
            default:
                break;
            }
        }
        if (d->isEnding()) break;
        if (!d->isAnimating()) {
            // Nothing runs in the background, but a script's clock goes on to its foreground line.
            if (!script.empty() && backgroundScriptFrame(s, script, cursor, frame)) break;
            SDL_WaitEventTimeout(nullptr, script.empty() ? 100 : 16);
            pacer.restart(seconds());
            continue;
        }
        // Paused, the loop draws 4 frames a second yet answers input on the next frame: it
        // waits for the frame or an event, whichever comes first.
        if (d->isPaused()) {
            if (gotInput) pacer.inputArrived(seconds());
            const double wait = pacer.wait(seconds());
            if (wait > 0) {
                SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(wait * 1000)));
                continue;
            }
        }
        std::vector<ScriptCommand> outs;
        bool quit = s.applyScriptFrame(script, cursor, frame, outs);
        double interval = d->getAnimationInterval();
        auto* window = static_cast<backend::WindowTarget*>(s.target());
        d->mainLoop(static_cast<float>(interval), true);
        if (stripShown) strip.draw(window->renderer(), stripArea);
        // The frame's work varies from frame to frame (screen changes, the rasterizing), so it is
        // done ahead and finished, and the frame reaches the screen when due: the intervals stay
        // even as long as the work fits in one. Sleep, never spin; to the microsecond, as whole
        // milliseconds would make every interval uneven. Paused, the wait is at the top instead.
        window->finishDrawing();
        frameLog.drawn();
        if (const double wait = pacer.wait(seconds()); wait > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        frameLog.presenting();
        window->present();
        frameLog.presented();
        afterFrameOutputs(s, outs, frame);
        ++frame;
        if (quit || d->isEnding()) break;
        pacer.frameRan(seconds(), d->getAnimationInterval());
    }
    s.setBeforeDeviceReset({});
    return 0;
}

// Every worker thread the launch needs is made first, before any library starts loading: a
// thread made while another thread is inside a library load waits for the whole load. Loads
// cannot overlap (the loader's lock), so each starts when the one before it is done, in the
// order the launch needs them: the font libraries (the first labels), libcurl with its TLS
// stack (the first screen asks the network at once; headless frame 0 waits for the answer, and
// the next frame puts up labels with it), then the mixer (the sounds' lines come two frames on).
void startWorkersAndLibraryLoads() {
    HttpClient::getInstance();
    TextureCache::getInstance().startWorkers();
    Audio::getInstance().startLoader();
    Label::startFontThread();
    Label::loadFontLibraries(
        [] { HttpClient::warmUpIfAny([] { Audio::getInstance().loadLibrary(); }); });
}

} // namespace

int runGame(const RunOptions& o, Application& app, const std::function<void(int)>& openStage) {
    std::vector<ScriptCommand> script;
    if (!o.script.empty()) {
        OutsideFile file = readOutsideFile(o.script, kMaxScriptBytes);
        std::string err;
        if (file.status != OutsideFile::Status::Read) {
            startupError("cannot read script " + o.script + ": " +
                         (file.why.empty() ? "no such file" : file.why));
            return 2;
        }
        if (!parseScript(file.data, script, err)) {
            startupError(o.script + ": " + err);
            return 2;
        }
        std::stable_sort(script.begin(), script.end(),
                         [](auto& a, auto& b) { return a.frame < b.frame; });
    }
    FileUtils& fu = FileUtils::getInstance();
    fu.setWritablePath(o.dataDir.empty() ? FileUtils::defaultWritablePath("skyvolt") : o.dataDir);
    {
        const std::string iniPath = fu.getWritablePath() + "settings.ini";
        OutsideFile ini = readOutsideFile(iniPath, kMaxSettingsBytes);
        std::string err;
        if (ini.status == OutsideFile::Status::Refused) {
            // Not a file we can read: play on as if there were none.
            log("settings: %s %s; the built-in settings are used", iniPath.c_str(),
                ini.why.c_str());
        } else if (ini.status == OutsideFile::Status::Read &&
                   !Settings::getInstance().loadIni(ini.data, &err)) {
            startupError(err);
            return 2;
        }
        for (auto& [k, v] : o.sets)
            if (!Settings::getInstance().set(k, v, &err)) {
                startupError("option --set: " + err);
                return 2;
            }
    }
    if (!o.trace.empty() && !Trace::getInstance().open(o.trace)) {
        startupError("cannot write trace " + o.trace);
        return 2;
    }

    runtime::initSdlOnce(!o.headless);
    // The window loads its own libraries (OpenGL) on this thread: those go first.
    if (o.headless) startWorkersAndLibraryLoads();
    std::unique_ptr<backend::Target> target;
    Size frame(static_cast<float>(o.frameW), static_cast<float>(o.frameH));
    if (o.headless) {
        auto t = std::make_unique<backend::OffscreenTarget>(frame);
        if (!t->ok()) return 1;
        target = std::move(t);
    } else {
        int w = o.frameW, h = o.frameH;
        SDL_Rect usable;
        if (!o.frameSizeGiven && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            h = std::max(320, usable.h * 9 / 10);
            w = h * 320 / 568;
        }
        auto t = std::make_unique<backend::WindowTarget>(o.windowTitle, w, h);
        if (!t->ok()) return 1;
        if (!o.windowIcon.empty()) t->setIcon(fu.getAssetRoot() + o.windowIcon);
        target = std::move(t);
    }
    if (!o.headless) startWorkersAndLibraryLoads();
    Size px = target->pixelSize();
    View::setDefaultFrameSize(px);
    Director::destroyInstance();
    auto session = std::make_unique<runtime::Session>(std::move(target));
    runtime::Session::connectTrace();
    Audio::getInstance().open(!o.headless);
    TextureCache::getInstance().setWaitForPreloads(o.headless);
    // Host calls go to the trace; headless runs only record them, the desktop makes them too.
    Host::install(Host::traced(o.headless ? nullptr : Host::take()));
    if (!Settings::getInstance().get("tls_ca_file").empty())
        HttpClient::getInstance()->setCaFile(Settings::getInstance().get("tls_ca_file"));
    if (!o.caBundleAsset.empty()) useCaBundleAsset(o.caBundleAsset);

    app.initGLContextAttrs();
    app.applicationDidFinishLaunching();
    if (o.stage != 0 && openStage) openStage(o.stage);

    runtime::Lifecycle lifecycle(app);
    session->setLifecycle(&lifecycle);
    int rc = o.headless ? runLoopHeadless(o, *session, script)
                        : runLoopDesktop(o, *session, script, lifecycle);
    Trace::getInstance().event("quit");
    // Exit never waits on the network: pending transfers are dropped at once.
    runtime::dropPending();
    session.reset();
    HttpClient::destroyInstance();
    Audio::getInstance().close();
    Label::stopFontThread();
    Trace::getInstance().close();
    return rc;
}

} // namespace eng
