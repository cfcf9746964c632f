// Hands the world's contacts to the play field that owns the world.
#pragma once
#include <box2d/box2d.h>

class Haikei;

class MyListener : public b2ContactListener {
  public:
    explicit MyListener(Haikei& field) : field_(field) {}
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

  private:
    Haikei& field_;
};
