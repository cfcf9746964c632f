// Placeholder clear screen: its background picture only, until the screen itself is built.
#pragma once
#include "eng/Engine.h"

class ClearLayer : public eng::Layer {
  public:
    /// A new scene holding a new ClearLayer.
    static eng::Scene* scene();
    /// Null on failure. Owned by the autorelease pool.
    static ClearLayer* create();
    bool init() override;

  protected:
    ClearLayer() = default;
};
