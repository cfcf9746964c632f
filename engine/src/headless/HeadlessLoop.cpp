#include "headless/HeadlessLoop.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "native/StopSignals.h"
#include "sdl/Session.h"

namespace eng::runtime {

namespace {

bool wantsDrawing(const std::vector<ScriptCommand>& script, size_t cursor, long frame) {
    for (size_t i = cursor; i < script.size() && script[i].frame <= frame; ++i)
        if (script[i].frame == frame && script[i].verb == ScriptCommand::Verb::Screenshot)
            return true;
    return false;
}

} // namespace

long headlessFrameBound(const RunOptions& o, const std::vector<ScriptCommand>& script) {
    if (o.frames >= 0) return o.frames;
    for (auto& c : script)
        if (c.verb == ScriptCommand::Verb::Quit) return -1;
    long last = script.empty() ? 0 : script.back().frame;
    return last + 1 + kHeadlessGraceFrames;
}

int runHeadlessLoop(const RunOptions& o, Session& s, const std::vector<ScriptCommand>& script) {
    // In the background the frames go on counting (the script's clock), but nothing runs.
    Director* d = Director::getInstance();
    size_t cursor = 0;
    const long bound = headlessFrameBound(o, script);
    // SIGTERM, SIGINT and SIGHUP end the run after the frame in progress, like a quit line.
    StopSignals stopSignals({SIGTERM, SIGINT, SIGHUP});
    for (long frame = 0; (bound < 0 || frame < bound) && !stopSignal(); ++frame) {
        std::vector<ScriptCommand> outs;
        bool draw = !o.noDraw || wantsDrawing(script, cursor, frame);
        bool quit = s.applyScriptFrame(script, cursor, frame, outs);
        if (d->isAnimating())
            d->mainLoop(1.0f / 60, draw);
        else
            d->skipFrame();
        s.writeFrameOutputs(outs, frame);
        // The answers are for the next frame: after the last one nobody would read them.
        if (quit || d->isEnding() || frame + 1 == bound || stopSignal()) break;
        // A stalled transfer must not hold the signal's end of the run.
        waitForAnswers([] { return stopSignal() != 0; });
    }
    if (stopSignal()) log("headless: stopped by signal %d", stopSignal());
    return 0;
}

} // namespace eng::runtime
