#include "eng/Director.h"
#include "eng/Http.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "eng/Residency.h"
#include "eng/Scene.h"
#include "eng/Texture.h"
#include "eng/View.h"
#include <utility>

namespace eng {

namespace {
Director* g_director = nullptr;

// A screen that has gone needs no more answers: its transfers would only hold the pool and the
// exit. Requests for nodes of the screen now running, or for no node, go on.
void cancelTransfersOff(Scene* running) {
    HttpClient* http = HttpClient::existing();
    if (!http) return;
    http->cancelIf([running](const HttpRequest& r) {
        auto* node = dynamic_cast<Node*>(r.getTarget());
        if (!node) return false;
        while (node->getParent()) node = node->getParent();
        return node != running;
    });
}
} // namespace

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

Director* Director::existing() {
    return g_director;
}

void Director::destroyInstance() {
    delete g_director;
    g_director = nullptr;
}

Director::~Director() {
    // Nodes reach back into the director as they go, so they go while it is whole.
    if (fadeOut_) fadeOut_->onExit(), fadeOut_->cleanup();
    if (running_) running_->onExit(), running_->cleanup();
    fadeOut_.reset();
    running_.reset();
    AutoreleasePool::current().clear();
    AutoreleasePool::current().clear();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(scene, 0);
        return;
    }
    running_.reset(scene);
    if (sceneObserver_) sceneObserver_(scene, 0);
    scene->onEnter();
}

void Director::replaceScene(Scene* scene, float fade) {
    if (!scene) return;
    if (fadeOut_) finishTransition();
    if (sceneObserver_) sceneObserver_(scene, fade);
    RefPtr<Scene> old = running_;
    running_.reset(scene);
    if (old && fade > 0) {
        TextureCache::getInstance().holdPreloads(true);
        fadeOut_ = old;
        fadeTime_ = fade;
        fadeElapsed_ = 0;
        scene->onEnter();
        return;
    }
    if (old) sendOff(old.get());
    scene->onEnter();
}

void Director::finishTransition() {
    RefPtr<Scene> old = fadeOut_;
    fadeOut_.reset();
    if (old) sendOff(old.get());
}

void Director::sendOff(Scene* old) {
    old->onExit();
    old->cleanup();
    cancelTransfersOff(running_.get());
    // Whoever called us may be a node of the old scene: it lives to the end of the frame.
    old->retain();
    old->autorelease();
    screenGone_ = true;
}

Scene* Director::getShownScene() const {
    if (fadeOut_ && fadeElapsed_ < fadeTime_ / 2) return fadeOut_.get();
    return running_.get();
}

void Director::setAnimationInterval(double seconds) {
    if (paused_)
        intervalBeforePause_ = seconds;
    else
        interval_ = seconds;
}

void Director::pause() {
    if (paused_) return;
    paused_ = true;
    intervalBeforePause_ = interval_;
    interval_ = 1.0 / 4;
    if (pauseObserver_) pauseObserver_(true);
}

void Director::resume() {
    if (!paused_) return;
    paused_ = false;
    interval_ = intervalBeforePause_;
    nextDeltaZero_ = true;
    if (pauseObserver_) pauseObserver_(false);
}

void Director::end() {
    ending_ = true;
}

void Director::startAnimation() {
    animating_ = true;
    nextDeltaZero_ = true; // time spent in the background does not count
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : Size(320, 568);
}
Vec2 Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2();
}

float Director::nextDelta(float dt) {
    if (nextDeltaZero_) {
        nextDeltaZero_ = false;
        return 0;
    }
    return dt;
}

void Director::mainLoop(float dt, bool draw) {
    float step = nextDelta(dt);
    TextureCache& textures = TextureCache::getInstance();
    // The next screen's pictures wait until the one being left has let go of its own.
    textures.holdPreloads(static_cast<bool>(fadeOut_));
    textures.finishPreloads();
    if (!paused_) {
        scheduler_.update(step);
        actions_.update(step);
        if (fadeOut_) {
            fadeElapsed_ += step;
            if (fadeElapsed_ >= fadeTime_ - 1e-6f) finishTransition();
        }
    }
    if (afterTick_) afterTick_();
    if (draw) drawScene();
    AutoreleasePool::current().clear();
    // The screen left is gone with the pool: what only it held can go too.
    residency::frameDone(std::exchange(screenGone_, false), isTransitioning());
    ++frames_;
}

void Director::drawScene() {
    if (!renderer_) return;
    renderer_->clear();
    if (Scene* s = getShownScene()) s->visit(*renderer_, Affine(), 255);
    if (fadeOut_ && fadeTime_ > 0) {
        float half = fadeTime_ / 2;
        float t = fadeElapsed_ < half ? fadeElapsed_ / half : 1 - (fadeElapsed_ - half) / half;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        renderer_->fillScreen(Color4B{0, 0, 0, static_cast<uint8_t>(t * 255)});
    }
    renderer_->endFrame();
}

} // namespace eng
