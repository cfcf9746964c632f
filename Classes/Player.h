// The hero's picture: three poses and the fire jet under him. No physics of its own.
#pragma once
#include "eng/Engine.h"

class Player : public eng::Sprite {
  public:
    /// Standing pose with no flame; null if "player_none.png" cannot be loaded.
    static Player* create();
    ~Player() override;

    void onLoad();
    void none();
    void jump();
    void bomb();
    /// Moves the jet to the side of a hero facing right (true) or mirrored (false).
    void isFlip(bool right);
    /// Sizes the jet from the climbing speed in m/s: vy / 22, clamped to 0..1.2.
    void firePower(float vy);
    /// The flying pose with the largest flame (the clear screen).
    void clearJump();

    eng::Sprite* getFire() const { return fire; }

  protected:
    Player() = default;

  private:
    eng::RefPtr<eng::Texture> noneTexture;
    eng::RefPtr<eng::Texture> jumpTexture;
    eng::RefPtr<eng::Texture> bombTexture;
    eng::Sprite* fire = nullptr;
};
