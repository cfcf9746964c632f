// The launch count and the store-review prompt laid over the title at counts 4, 8 and 12.
#pragma once
#include "eng/Scene.h"

class VisitUtil : public eng::Layer {
  public:
    /// Adds n to the saved launch count and saves it at once.
    static void countUp(int n);
    /// True when the saved launch count is exactly 4, 8 or 12.
    static bool isDialog();
    /// The modal prompt; autoreleased, null on failure.
    static VisitUtil* create();
    bool init() override;

  private:
    VisitUtil() = default;
    void btnNo();
    void btnYes();
};
