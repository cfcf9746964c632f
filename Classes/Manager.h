// The HUD over the play field: the goal and miss banners and the two button highlights.
#pragma once
#include "eng/Engine.h"

class Manager : public eng::Sprite {
  public:
    /// The stage number is accepted and not used. Becomes the instance; null on failure.
    static Manager* create(int stageNo);
    /// The overlay made last, or null once it is gone.
    static Manager* getInstance();
    ~Manager() override;

    void onLoad();
    void dispGoal();
    void dispMiss();
    void dispLeft();
    void dispRight();
    void hideBtn();

    eng::Sprite* getMojiGoal() const { return mojiGoal; }
    eng::Sprite* getMojiMiss() const { return mojiMiss; }
    eng::Sprite* getPushLeft() const { return pushLeft; }
    eng::Sprite* getPushRight() const { return pushRight; }

  protected:
    Manager() = default;

  private:
    void grow(eng::Sprite* banner);

    eng::Sprite* mojiGoal = nullptr;
    eng::Sprite* mojiMiss = nullptr;
    eng::Sprite* pushLeft = nullptr;
    eng::Sprite* pushRight = nullptr;
};
