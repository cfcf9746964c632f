// The title screen, the hub of the game (its buttons and promotion panel come with the screens
// work).
#pragma once
#include "eng/Engine.h"

class TitleLayer : public eng::Layer {
  public:
    static eng::Scene* scene();
    static TitleLayer* create();
    static TitleLayer* getInstance();
    bool init() override;

  private:
    TitleLayer() = default;
    ~TitleLayer() override;
    void onKeyReleased(eng::KeyCode code, eng::Event* event);
};
