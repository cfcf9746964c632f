// The celebration after the last stage: applause, the hero's flight past a fire item, and the
// title and share buttons.
#pragma once
#include "eng/Engine.h"

class Player;

class ClearLayer : public eng::Layer {
  public:
    /// A new scene holding a new ClearLayer.
    static eng::Scene* scene();
    /// Null on failure. Owned by the autorelease pool.
    static ClearLayer* create();
    bool init() override;

    /// One-shot: the hero's two jumps, the fire item hidden between them.
    void playerJump(float dt);
    /// One-shot: from now on the back key answers.
    void enableTouch(float dt);
    virtual void onKeyReleased(eng::KeyCode code, eng::Event* event);
    /// A fade to the title screen; no sound of its own.
    void goTitle();

    Player* getPlayer() const { return player; }
    eng::Sprite* getEnergy() const { return energy; }

  protected:
    ClearLayer() = default;

  private:
    Player* player = nullptr;
    eng::Sprite* energy = nullptr;
};
