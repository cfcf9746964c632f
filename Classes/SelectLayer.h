// Placeholder select screen: its background picture only, until the screen itself is built.
#pragma once
#include "eng/Engine.h"

class SelectLayer : public eng::Layer {
  public:
    /// A new scene holding a new SelectLayer.
    static eng::Scene* scene();
    /// Null on failure. Owned by the autorelease pool.
    static SelectLayer* create();
    bool init() override;

  protected:
    SelectLayer() = default;
};
