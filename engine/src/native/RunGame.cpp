// The native start-up order (desktop, headless and the phone): what is read first, the drawing
// target, the workers and their libraries, the session, the launch, the loop, and the end.
#include "core/Platform.h"
#include "core/RunSetup.h"
#include "core/Sanitizers.h"
#include "eng/Application.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Host.h"
#include "eng/Http.h"
#include "eng/Label.h"
#include "eng/Log.h"
#include "eng/Runtime.h"
#include "eng/SafeText.h"
#include "eng/Settings.h"
#include "eng/Texture.h"
#include "eng/Trace.h"
#include "eng/View.h"
#include "headless/HeadlessLoop.h"
#include "native/StartupLoads.h"
#include "native/StopSignals.h"
#include "sdl/Lifecycle.h"
#include "sdl/Session.h"
#include "sdl/WindowLoop.h"
#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {

// What stops the program before its first frame, where the platform keeps its log (a
// terminal, the phone's system log) but not in the trace; the text may hold bytes from a file.
void startupError(const std::string& text) {
    platform::writeLogLine(terminalLine("skyvolt: " + text));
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

// The window's first size: the command line's, or 90 % of the display's height at the game's
// shape. Null when the window or its renderer cannot be made.
std::unique_ptr<backend::Target> makeWindow(const RunOptions& o) {
    int w = o.frameW, h = o.frameH;
    SDL_Rect usable;
    if (!o.frameSizeGiven && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        h = std::max(320, usable.h * 9 / 10);
        w = h * 320 / 568;
    }
    auto t = std::make_unique<backend::WindowTarget>(o.windowTitle, w, h);
    if (!t->ok()) return nullptr;
    if (!o.windowIcon.empty()) t->setIcon(FileUtils::getInstance().getAssetRoot() + o.windowIcon);
    return t;
}

std::unique_ptr<backend::Target> makeOffscreen(const RunOptions& o) {
    auto t = std::make_unique<backend::OffscreenTarget>(
        Size(static_cast<float>(o.frameW), static_cast<float>(o.frameH)));
    if (!t->ok()) return nullptr;
    return t;
}

// What the session's world is wired to before the launch: the trace, sound, the pictures'
// waits, the host, the trust store.
void connectSession(const RunOptions& o) {
    runtime::Session::connectTrace();
    Audio::getInstance().open(!o.headless);
    TextureCache::getInstance().setWaitForPreloads(o.headless);
    // Host calls go to the trace; headless runs only record them, the desktop makes them too.
    Host::install(Host::traced(o.headless ? nullptr : Host::take()));
    if (!Settings::getInstance().get("tls_ca_file").empty())
        HttpClient::getInstance()->setCaFile(Settings::getInstance().get("tls_ca_file"));
    if (!o.caBundleAsset.empty()) useCaBundleAsset(o.caBundleAsset);
}

int runLoop(const RunOptions& o, runtime::Session& session,
            const std::vector<ScriptCommand>& script, runtime::Lifecycle& lifecycle) {
    if (o.headless) return runtime::runHeadlessLoop(o, session, script);
    // SDL turns SIGTERM and SIGINT into its quit event; a hang-up ends the run the same way.
    runtime::StopSignals hangUp({SIGHUP});
    return runtime::runWindowLoop(o, session, script, lifecycle,
                                  [] { return runtime::stopSignal() != 0; });
}

// The sanitizer builds take everything down, so that their leak check sees the whole run.
constexpr bool kFullTeardown = kAddressSanitizer || kThreadSanitizer;

// A program that quits ends here, without joining its workers, freeing its pictures or closing
// its devices: the system takes all of that back at once, and nothing of it is the player's.
// The save is opened and closed by each write, so none is open now; the trace is closed (and
// with it the run's last line) and the buffered output flushed before the end.
[[noreturn]] void endProcess(int rc) {
    Trace::getInstance().event("quit");
    Trace::getInstance().close();
    std::fflush(nullptr);
    std::_Exit(rc);
}

// Exit never waits on the network: pending transfers are dropped at once.
void shutDown(std::unique_ptr<runtime::Session> session) {
    Trace::getInstance().event("quit");
    runtime::dropPending();
    session.reset();
    HttpClient::destroyInstance();
    Audio::getInstance().close();
    Label::stopFontThread();
    Trace::getInstance().close();
}

} // namespace

int runGame(const RunOptions& o, Application& app) {
    std::vector<ScriptCommand> script;
    if (std::string error; !prepareRun(o, script, error)) {
        startupError(error);
        return 2;
    }
    runtime::initSdlOnce(!o.headless);
    // The window loads its own libraries (OpenGL) on this thread: those go first.
    if (o.headless) runtime::startWorkersAndLibraryLoads();
    std::unique_ptr<backend::Target> target = o.headless ? makeOffscreen(o) : makeWindow(o);
    if (!target) return 1;
    if (!o.headless) runtime::startWorkersAndLibraryLoads();
    View::setDefaultFrameSize(target->pixelSize());
    Director::destroyInstance();
    auto session = std::make_unique<runtime::Session>(std::move(target));
    connectSession(o);

    app.applicationDidFinishLaunching();
    runtime::Lifecycle lifecycle(app);
    session->setLifecycle(&lifecycle);
    const int rc = runLoop(o, *session, script, lifecycle);
    if (platform::processEndsWithRun() && !kFullTeardown) endProcess(rc);
    shutDown(std::move(session));
    return rc;
}

} // namespace eng
