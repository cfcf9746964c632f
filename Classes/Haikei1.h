// The play field of one of the 20 stages: the stage's fire items, bombs and goal.
#pragma once
#include "Haikei.h"

class Haikei1 : public Haikei {
  public:
    /// A loaded field for the stage; null on failure. Owned by the autorelease pool.
    /// A number outside 1..20 gives a field with no objects and no goal.
    static Haikei1* create(int stageNo);

    /// Places the stage's objects in creation order, then its goal.
    void createMap() override;

  protected:
    explicit Haikei1(int stageNo);
};
