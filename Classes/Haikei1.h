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

  private:
    // One straight placement list per stage.
    void stage1();
    void stage2();
    void stage3();
    void stage4();
    void stage5();
    void stage6();
    void stage7();
    void stage8();
    void stage9();
    void stage10();
    void stage11();
    void stage12();
    void stage13();
    void stage14();
    void stage15();
    void stage16();
    void stage17();
    void stage18();
    void stage19();
    void stage20();
};
