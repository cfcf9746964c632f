// What every runtime shares: the drawing target, the touches held, screenshots, dumps, the trace.
#pragma once
#include "eng/Events.h"
#include "eng/Renderer.h"
#include "eng/Runtime.h"
#include "sdl/Lifecycle.h"
#include "sdl/Targets.h"
#include <functional>
#include <map>
#include <memory>

namespace eng::runtime {

class Session {
  public:
    explicit Session(std::unique_ptr<backend::Target> target);
    ~Session();
    backend::Target* target() const { return target_.get(); }
    Renderer* renderer() { return &renderer_; }
    /// One touch event with several touches, design pixels.
    void touches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& list);
    void key(int code, bool pressed);
    bool screenshot(const std::string& path);
    /// The shown scene's node tree as JSON; `frame` is the frame it was drawn on.
    static std::string dump(long frame);
    /// Sends every script command of one frame; returns true when a quit is among them.
    /// Screenshots and dumps wanted after the frame's drawing go to `after`.
    bool applyScriptFrame(const std::vector<ScriptCommand>& script, size_t& cursor, long frame,
                          std::vector<ScriptCommand>& after);
    /// Takes the frame's screenshots and writes its dumps, as `applyScriptFrame` left them in
    /// `after`; a failure is logged and the run goes on.
    void writeFrameOutputs(const std::vector<ScriptCommand>& after, long frame);
    /// Trace observers on the director, audio, HTTP client and log.
    static void connectTrace();
    /// Where a script's background and foreground lines go.
    void setLifecycle(Lifecycle* l) { lifecycle_ = l; }
    /// Takes the SDL events of the device: a lost renderer, memory running short. False for
    /// any other event.
    bool onDeviceEvent(const SDL_Event& e);
    /// The renderer and all its textures are gone (a phone's graphics context lost while the
    /// app was away): a new renderer, and every texture made again from its source.
    void resetDevice();
    /// Memory is short: drops what can be made again later, and says what went.
    void freeMemory();
    /// Runs before the renderer is made anew, for drawing of the runtime's own (the strip).
    void setBeforeDeviceReset(std::function<void()> fn) { beforeReset_ = std::move(fn); }

  private:
    std::unique_ptr<backend::Target> target_;
    Renderer renderer_;
    std::map<int, RefPtr<Touch>> held_;
    std::vector<std::pair<int, Vec2>> tapUps_; // taps lift one frame after they land
    Lifecycle* lifecycle_ = nullptr;
    std::function<void()> beforeReset_;
};

/// Sets up SDL's picture loading once per process.
void initSdlOnce(bool video);
/// Headless frames: waits for the answers of the requests and decodings started so far, or
/// until `stop` says so.
void waitForAnswers(const std::function<bool()>& stop = {});
/// The end: pending transfers and decodings are dropped, nothing waits on the network.
void dropPending();

} // namespace eng::runtime
