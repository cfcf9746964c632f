// Hands the world's contacts to the play field of the running game screen.
#pragma once
#include <box2d/box2d.h>

class MyListener : public b2ContactListener {
  public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
};
