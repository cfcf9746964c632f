/*
 * Runs the engine with no window: the constructor gives the global Director a view of the given
 * size and opens a session that draws into an offscreen target. Input goes straight to that
 * session, and game time moves only as frames() steps the main loop by a fixed 1/60 s. Building
 * another engine destroys the Director instance the earlier one was using, so one should be live
 * at a time.
 */
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/Http.h"
#include "eng/Runtime.h"
#include "eng/Texture.h"
#include "eng/View.h"
#include "sdl/Session.h"

namespace eng {

struct HeadlessEngine::Impl {
    std::unique_ptr<View> view;
    std::unique_ptr<runtime::Session> session;
};

HeadlessEngine::HeadlessEngine(Size frame, bool draw)
    : impl_(std::make_unique<Impl>()), draw_(draw) {
    runtime::initSdlOnce(false);
    Audio::getInstance().open(false);
    Director::destroyInstance();
    impl_->view = std::make_unique<View>("headless", frame);
    impl_->view->setDesignResolutionSize(320, 568, ResolutionPolicy::ShowAll);
    View::setDefaultFrameSize(frame);
    impl_->session =
        std::make_unique<runtime::Session>(std::make_unique<backend::OffscreenTarget>(frame));
    Director::getInstance()->setView(impl_->view.get());
    Director::getInstance()->setContentScaleFactor(1);
    TextureCache::getInstance().setWaitForPreloads(true);
}

HeadlessEngine::~HeadlessEngine() {
    // Pending work goes while the session and the view still exist.
    runtime::dropPending();
    impl_->session.reset();
}

void HeadlessEngine::frames(int n) {
    for (int i = 0; i < n; ++i) {
        Director::getInstance()->mainLoop(1.0f / 60, draw_);
        if (waitForAnswers_) runtime::waitForAnswers();
    }
}

void HeadlessEngine::touches(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& list) {
    impl_->session->touches(phase, list);
}

void HeadlessEngine::tap(Vec2 p) {
    touch(TouchPhase::Began, 99, p);
    // One frame passes between press and release, so a tap moves the clock on by 1/60 s; none runs
    // after the release.
    frames(1);
    touch(TouchPhase::Ended, 99, p);
}

void HeadlessEngine::key(int code) {
    impl_->session->key(code, true);
    impl_->session->key(code, false);
}

bool HeadlessEngine::screenshot(const std::string& path) {
    // Draws the scene afresh without stepping the main loop, so a picture can be had even when
    // frames run with drawing off.
    Director::getInstance()->drawScene();
    return impl_->session->screenshot(path);
}

std::string HeadlessEngine::dump() const {
    return runtime::Session::dump(static_cast<long>(Director::getInstance()->getTotalFrames()));
}
View* HeadlessEngine::view() const {
    return impl_->view.get();
}
Renderer* HeadlessEngine::renderer() const {
    return impl_->session->renderer();
}

} // namespace eng
