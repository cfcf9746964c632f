/*
 * Binds a drawing target to the director and to the HTTP, audio and picture-decoding services, and
 * feeds input into them. Finished background work is handed over in a callback the director runs
 * after its tick. Script commands end in the same touches, key and onDeviceEvent calls that other
 * callers use; screenshots and dumps are only collected, and writeFrameOutputs makes them once the
 * frame is drawn. Teardown and a renderer reset both depend on textures going before the renderer
 * that made them.
 */
#include "sdl/Session.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/Http.h"
#include "eng/Log.h"
#include "eng/PictureWorker.h"
#include "eng/Residency.h"
#include "eng/Scene.h"
#include "eng/Texture.h"
#include "eng/Trace.h"
#include "sdl/SdlHandles.h"
#include <SDL.h>
#include <fstream>

namespace eng::runtime {

// The two flags are separate so that a first call without video can be followed by one with it. A
// video failure is logged and not tried again, since videoDone is set either way.
void initSdlOnce(bool video) {
    static bool done = false, videoDone = false;
    if (!done) {
        SDL_SetMainReady();
        SDL_Init(0);
        done = true;
    }
    if (video && !videoDone) {
        // Stops SDL from making touches out of mouse events and the reverse, which would deliver
        // one press twice.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            log("video: %s", SDL_GetError());
        videoDone = true;
    }
}

// Services that do not exist yet have nothing to wait for and are not created here. The wait for
// sounds takes no stop function, so stop is asked just before it.
void waitForAnswers(const std::function<bool()>& stop) {
    if (HttpClient* c = HttpClient::existing()) c->waitForAll(stop);
    if (stop && stop()) return;
    Audio::getInstance().waitForLoads();
    if (PictureWorker* w = PictureWorker::existing()) w->waitForAll(stop);
}

void dropPending() {
    if (HttpClient* c = HttpClient::existing()) c->cancelAll();
    PictureWorker::destroyInstance();
}

// renderer_ is built from target_, so target_ must stay declared first in the class. The director
// keeps a pointer to renderer_, which ties it to this object; the callback captures nothing and
// looks the services up on each run.
Session::Session(std::unique_ptr<backend::Target> target)
    : target_(std::move(target)),
      renderer_(target_ ? backend::handle(target_->renderer()) : nullptr, nullptr) {
    Director::getInstance()->setRenderer(&renderer_);
    Director::getInstance()->setAfterTick([] {
        if (HttpClient* c = HttpClient::existing()) c->dispatchResponses();
        if (PictureWorker* w = PictureWorker::existing()) w->dispatchResults();
        Audio::getInstance().dispatchLoads();
    });
}

// The director goes first among the users of renderer_, which it points to. Emptying the cache and
// the pool then drops their references to textures, and invalidateAll destroys the SDL textures of
// those still referenced elsewhere. The members, and with them the target's renderer, go after
// this body.
Session::~Session() {
    held_.clear();
    Director::destroyInstance();
    TextureCache::getInstance().removeAll();
    AutoreleasePool::current().clear();
    Texture::invalidateAll();
}

bool Session::onDeviceEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_RENDER_DEVICE_RESET:
        resetDevice();
        return true;
    case SDL_RENDER_TARGETS_RESET:
        // Nothing is drawn into textures, and every frame draws the whole screen anew.
        return true;
    case SDL_APP_LOWMEMORY:
        freeMemory();
        return true;
    default:
        return false;
    }
}

// The order matters: textures are destroyed while their renderer still exists, and restoreAll
// needs the new handle because it uploads through the director's renderer. The Renderer object
// stays at its address, so the director's pointer holds. The handle is replaced even on failure,
// so that the old one is not kept.
void Session::resetDevice() {
    if (!target_) return;
    if (beforeReset_) beforeReset_();
    Texture::invalidateAll();
    const bool ok = target_->recreateRenderer();
    renderer_.setHandle(backend::handle(target_->renderer()));
    if (!ok) {
        log("renderer: lost, and no new one could be made");
        return;
    }
    const Texture::Restored r = Texture::restoreAll();
    log("renderer: made anew, %d textures made again, %d lost", r.made, r.lost);
}

void Session::freeMemory() {
    // The byte total includes scaled copies but the count does not, so zero pictures with some KiB
    // is a possible result.
    const auto [count, bytes] = residency::lowMemory();
    log("low memory: dropped %zu cached pictures (%zu KiB), the pictures decoded ahead and the "
        "open fonts",
        count, bytes / 1024);
}

void Session::touches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& list) {
    // An Ended touch leaves held_ before the dispatch, so keep holds the references that make the
    // raw pointers in event valid until the listeners return.
    std::vector<RefPtr<Touch>> keep;
    std::vector<Touch*> event;
    for (auto& [id, p] : list) {
        RefPtr<Touch> t;
        auto it = held_.find(id);
        // Began makes a new Touch even when the id is still held, replacing the old one. A move or
        // lift with an unknown id gets a new Touch too, so each entry of the list reaches the
        // event.
        if (phase == TouchPhase::Began || it == held_.end()) {
            Touch* fresh = Touch::create(id, p);
            t.reset(fresh);
            // Drops the reference from creation, leaving t as the owner.
            fresh->release();
        } else {
            t = it->second;
            t->setLocation(p);
        }
        if (phase == TouchPhase::Began || phase == TouchPhase::Moved)
            held_[id] = t;
        else
            held_.erase(id);
        keep.push_back(t);
        event.push_back(t.get());
    }
    Director::getInstance()->getEventDispatcher()->dispatchTouches(phase, event);
}

void Session::key(int code, bool pressed) {
    Director::getInstance()->getEventDispatcher()->dispatchKey(static_cast<KeyCode>(code), pressed);
}

bool Session::screenshot(const std::string& path) {
    return target_ && target_->savePng(path);
}

// Without a shown scene the name is empty and root is an empty object, so both keys are present
// either way.
std::string Session::dump(long frame) {
    Director* d = Director::getInstance();
    Scene* s = d->getShownScene();
    JsonWriter w;
    w.beginObject();
    w.field("frame", static_cast<double>(frame));
    std::string layer;
    if (s && !s->getChildren().empty()) layer = s->getChildren().front()->className();
    w.field("scene", layer);
    w.key("root");
    if (s)
        s->writeJson(w);
    else
        w.beginObject().endObject();
    w.endObject();
    return w.str();
}

// The script must be sorted by frame, and cursor must be carried from call to call. With frame 5
// and lines for frames 3, 5, 5 and 7, the first is skipped, the next two run and the cursor stops
// at the last. Lifecycle and device commands act inside the loop, while touches and keys wait
// until after it.
bool Session::applyScriptFrame(const std::vector<ScriptCommand>& script, size_t& cursor, long frame,
                               std::vector<ScriptCommand>& after) {
    using V = ScriptCommand::Verb;
    bool quit = false;
    // Touch lines of one verb on one frame make one event, in line order.
    std::vector<std::pair<TouchPhase, std::vector<std::pair<int, Vec2>>>> groups;
    // Groups keep the order in which their phases first appear: down 1, move 2, down 3 gives Began
    // with 1 and 3, then Moved with 2. The returned reference lasts only until another group is
    // added.
    auto group = [&](TouchPhase ph) -> std::vector<std::pair<int, Vec2>>& {
        for (auto& g : groups)
            if (g.first == ph) return g.second;
        groups.push_back({ph, {}});
        return groups.back().second;
    };
    // Lifts of the previous call's taps open the first group, so a finger id tapped on two frames
    // running is lifted before it lands again.
    if (!tapUps_.empty()) {
        auto& ups = group(TouchPhase::Ended);
        ups.insert(ups.end(), tapUps_.begin(), tapUps_.end());
        tapUps_.clear();
    }
    std::vector<int> keys;
    for (; cursor < script.size() && script[cursor].frame <= frame; ++cursor) {
        const ScriptCommand& c = script[cursor];
        if (c.frame < frame) continue;
        switch (c.verb) {
        case V::Down:
            group(TouchPhase::Began).push_back({c.id, {c.x, c.y}});
            break;
        case V::Move:
            group(TouchPhase::Moved).push_back({c.id, {c.x, c.y}});
            break;
        case V::Up:
            group(TouchPhase::Ended).push_back({c.id, {c.x, c.y}});
            break;
        case V::Tap:
            group(TouchPhase::Began).push_back({c.id, {c.x, c.y}});
            tapUps_.push_back({c.id, {c.x, c.y}});
            break;
        case V::Key:
            keys.push_back(c.code);
            break;
        case V::Screenshot:
        case V::Dump:
            after.push_back(c);
            break;
        case V::Background:
        case V::Foreground:
            // Leaving and returning come before the frame's input, as on a device.
            if (lifecycle_) {
                if (c.verb == V::Background)
                    lifecycle_->background();
                else
                    lifecycle_->foreground();
            }
            break;
        case V::DeviceReset:
        case V::LowMemory: {
            // Through the same door as the device's own events.
            SDL_Event e{};
            e.type = c.verb == V::DeviceReset ? SDL_RENDER_DEVICE_RESET : SDL_APP_LOWMEMORY;
            onDeviceEvent(e);
            break;
        }
        case V::Quit:
            // The loop goes on, so the remaining commands of this frame still take effect.
            quit = true;
            break;
        }
    }
    for (auto& [phase, list] : groups) touches(phase, list);
    // Each key is pressed and released within the frame, after all its touches.
    for (int k : keys) key(k, true), key(k, false);
    return quit;
}

void Session::writeFrameOutputs(const std::vector<ScriptCommand>& after, long frame) {
    for (auto& c : after) {
        if (c.verb == ScriptCommand::Verb::Screenshot) {
            if (!screenshot(c.path)) log("screenshot failed: %s", c.path.c_str());
        } else {
            // Binary mode keeps the line end a single byte on every platform.
            std::ofstream f(c.path, std::ios::binary);
            if (f)
                f << dump(frame) << "\n";
            else
                log("dump failed: %s", c.path.c_str());
        }
    }
}

void Session::connectTrace() {
    Trace& tr = Trace::getInstance();
    Director* d = Director::getInstance();
    d->setSceneObserver([&tr](Scene* s, float fade) {
        std::string layer;
        if (s && !s->getChildren().empty()) layer = s->getChildren().front()->className();
        char buf[32];
        // The shortest form goes out as a bare number: a fade of 0.50 is written as 0.5.
        std::snprintf(buf, sizeof buf, "%g", fade);
        tr.event("scene", {{"layer", Trace::quote(layer)}, {"fade", buf}});
    });
    d->setPauseObserver([&tr](bool paused) { tr.event(paused ? "pause" : "resume"); });
    Audio::getInstance().setPlayObserver([&tr](const std::string& f) {
        tr.event("sound", {{"file", Trace::quote(f)}});
    });
    HttpClient::getInstance()->setSendObserver([&tr](const std::string& u) {
        tr.event("http", {{"url", Trace::quote(u)}});
    });
    // The sink is added once per process; a second one would put each log line in the trace twice.
    static int sink = 0;
    if (!sink)
        sink = addLogSink([&tr](const std::string& line) {
            tr.event("log", {{"text", Trace::quote(line)}});
        });
}

} // namespace eng::runtime
