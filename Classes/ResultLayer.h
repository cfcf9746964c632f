// Placeholder result screen: its background picture only, until the screen itself is built.
#pragma once
#include "eng/Engine.h"

class ResultLayer : public eng::Layer {
  public:
    /// A new scene holding a new ResultLayer for the stage just played.
    static eng::Scene* scene(int stageNo);
    /// Null on failure. Owned by the autorelease pool.
    static ResultLayer* create(int stageNo);
    bool init(int stageNo);
    int getStageNo() const { return stageNo; }

  protected:
    ResultLayer() = default;

  private:
    int stageNo = 0;
};
