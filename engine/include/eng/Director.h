// The director: running scene, transitions, frame interval, global pause, the frame itself.
#pragma once
#include "eng/Actions.h"
#include "eng/Events.h"
#include "eng/Ref.h"
#include "eng/Scheduler.h"
#include "eng/Types.h"
#include <memory>

namespace eng {

class Scene;
class View;
class Renderer;

class Director {
  public:
    static Director* getInstance();
    /// The director if one exists, without making one.
    static Director* existing();
    /// Tears the singleton down (tests use one per case).
    static void destroyInstance();

    void setView(View* view) { view_ = view; }
    View* getOpenGLView() const { return view_; }
    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* getRenderer() const { return renderer_; }

    /// The first scene, shown at once.
    void runWithScene(Scene* scene);
    /// Shows scene at once, or through black over `fade` seconds (the swap at half time).
    void replaceScene(Scene* scene, float fade = 0);
    /// The scene that gets input and is shown (during a fade: the one being faded to).
    Scene* getRunningScene() const { return running_.get(); }
    /// The scene drawn right now (the old one in the first half of a fade).
    Scene* getShownScene() const;
    bool isTransitioning() const { return static_cast<bool>(fadeOut_); }

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    /// Global pause: updates, callbacks and actions stop; drawing and input go on at 4 frames/s.
    void pause();
    /// The former frame interval comes back; the next frame advances time by zero.
    void resume();
    bool isPaused() const { return paused_; }
    /// Ends the game after this frame.
    void end();
    bool isEnding() const { return ending_; }

    /// Stops and restarts the frame loop (background and foreground).
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }

    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const { return getVisibleSize(); }
    void setContentScaleFactor(float f) { contentScale_ = f; }
    float getContentScaleFactor() const { return contentScale_; }

    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actions_; }
    EventDispatcher* getEventDispatcher() { return &dispatcher_; }

    /// One frame with the given real time: timers and updates, actions, then `afterTick`
    /// (HTTP answers), then drawing when `draw` is true, then the pool is drained.
    void mainLoop(float dt, bool draw = true);
    /// The time step the next frame will use (0 right after resume).
    float nextDelta(float dt);
    unsigned long getTotalFrames() const { return frames_; }
    /// A frame in which nothing runs or draws (the app is in the background): only counted.
    void skipFrame() { ++frames_; }
    void setAfterTick(std::function<void()> fn) { afterTick_ = std::move(fn); }
    /// Called at each scene start or replace: the new scene and the fade time.
    void setSceneObserver(std::function<void(Scene*, float)> fn) { sceneObserver_ = std::move(fn); }
    void setPauseObserver(std::function<void(bool)> fn) { pauseObserver_ = std::move(fn); }
    /// Draws the shown scene (and a fade's black) into the renderer.
    void drawScene();

  private:
    Director() = default;
    ~Director();
    void finishTransition();
    /// The scene that leaves: exits, loses its transfers and lives to the end of the frame.
    void sendOff(Scene* old);

    View* view_ = nullptr;
    Renderer* renderer_ = nullptr;
    RefPtr<Scene> running_;
    RefPtr<Scene> fadeOut_; // the scene being left while a fade runs
    float fadeTime_ = 0, fadeElapsed_ = 0;
    double interval_ = 1.0 / 60;
    double intervalBeforePause_ = 1.0 / 60;
    bool paused_ = false, ending_ = false, animating_ = true, nextDeltaZero_ = false;
    bool screenGone_ = false;
    float contentScale_ = 1;
    unsigned long frames_ = 0;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher dispatcher_;
    std::function<void()> afterTick_;
    std::function<void(Scene*, float)> sceneObserver_;
    std::function<void(bool)> pauseObserver_;
};

} // namespace eng
