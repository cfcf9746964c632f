// The help screen: one picture that explains the game; a tap or the back key leads to the title.
#pragma once
#include "eng/Engine.h"

class HelpLayer : public eng::Layer {
  public:
    static eng::Scene* scene();
    static HelpLayer* create();
    bool init() override;

  private:
    HelpLayer() = default;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onKeyReleased(eng::KeyCode code, eng::Event* event);
    void openTitle();
    bool waitingForFiles_ = false;
};
