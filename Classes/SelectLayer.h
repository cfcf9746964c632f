// Stage select: the 20 stages in a 4 x 5 grid; open ones are buttons, the rest show a key.
#pragma once
#include "eng/Engine.h"

class SelectLayer : public eng::Layer {
  public:
    /// A new scene holding a new SelectLayer.
    static eng::Scene* scene();
    /// Null on failure. Owned by the autorelease pool.
    static SelectLayer* create();
    bool init() override;

    /// Fades to the game screen for the stage (1..20); no sound of its own.
    void goGame(int stageNo);
    /// A click, then a fade to the title screen.
    void goTitle();

    /// Centre of the slot of a stage (1..20) in screen coordinates.
    static eng::Vec2 slotCentre(int stageNo);

  protected:
    SelectLayer() = default;
    virtual void onKeyReleased(eng::KeyCode code, eng::Event* event);
};
