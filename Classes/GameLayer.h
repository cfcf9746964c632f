// The screen on which one stage is played: background, field, control band, HUD, pause dialog.
#pragma once
#include "eng/Engine.h"
#include <utility>
#include <vector>

class Haikei;

/// Where a stage leads: stage select, the result screen for the stage, the clear screen.
enum class NextScreen { Select, Result, Clear };

class GameLayer : public eng::Layer {
  public:
    /// A new scene holding a new game screen for the stage; the screen becomes the instance.
    static eng::Scene* scene(int stageNo);
    /// Null on failure. Owned by the autorelease pool.
    static GameLayer* create(int stageNo);
    /// The current game screen, or null between game screens.
    static GameLayer* getInstance();
    /// True while a game screen is the running scene (not while one fades out).
    static bool isPlaying();
    ~GameLayer() override;

    bool init(int stageNo);

    Haikei* getHaikei() const { return haikei; }
    int getStageNo() const { return stageNo; }
    int getTouchId() const { return touchId; }

    /// The field reports a miss: on to the result screen.
    void gameOver();
    /// The field reports a clear: record progress, then on to stage select or the clear screen.
    void clear();
    /// Opens the next stage when this one was the frontier; once per screen.
    void recordClear();
    void btnStop();
    void stop();
    /// The app came back to the screen: a stage in play waits in its pause dialog (after the
    /// fade in, if one is running) instead of flying on at once.
    void pauseOnReturn();
    void cancelPause();
    void no();
    void yes();
    /// Leaves for the next screen with a 0.5 s fade.
    void goLayer(NextScreen screen);
    /// Has the pictures of the screen that a clear or a miss leads to decoded during its delay.
    void preloadNext(bool cleared);

    virtual void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event);
    virtual void onKeyReleased(eng::KeyCode code, eng::Event* event);
    virtual bool getIsPause() const { return isPause; }

    /// Tag of the pause dialog among the layer's children.
    static constexpr int kPauseDialogTag = 2;

  protected:
    GameLayer() = default;

  private:
    /// The control band's press: the side steers and lights; `id` is the holding touch.
    void press(int id, bool right);
    // A game screen always needs its stage: the plain set-up stays out of reach.
    using eng::Layer::init;
    Haikei* haikei = nullptr;
    int stageNo = 0;
    int touchId = -1;
    bool isPause = false;
    // One screen change per screen: a late hand-over must not replace the scene again.
    bool leaving = false;
    bool clearRecorded = false;
    // The finger holding a control was lifted while the game was paused.
    bool heldTouchLifted = false;
    // Touches put down on the band while paused and still down: (touch id, right side).
    std::vector<std::pair<int, bool>> pausedPresses;
};
