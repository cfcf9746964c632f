// The result screen after a miss or a give-up: play the same stage again, or back to the title.
#pragma once
#include "eng/Engine.h"

class ResultLayer : public eng::Layer {
  public:
    /// A new scene holding a new ResultLayer for the stage just played; it becomes the instance.
    static eng::Scene* scene(int stageNo);
    /// The result screen last made by scene(), or null once it is gone.
    static ResultLayer* getInstance();
    /// Null on failure. Owned by the autorelease pool.
    static ResultLayer* create(int stageNo);
    bool init() override;
    int getStageNo() const { return stageNo; }

    /// The no button and every key: to the title.
    void goTitle();
    /// The yes button: the same stage again.
    void goGame();

    virtual void onKeyReleased(eng::KeyCode code, eng::Event* event);

  protected:
    explicit ResultLayer(int stage) : stageNo(stage) {}
    ~ResultLayer() override;

  private:
    enum class Exit { Title, Again };
    /// A click, the host's views hidden, a fade to the exit's screen.
    void leave(Exit exit);
    int stageNo = 0;
};
