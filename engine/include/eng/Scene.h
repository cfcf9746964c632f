// Scene (a screen's root) and layer (a full-screen node that screens derive from).
#pragma once
#include "eng/Node.h"

namespace eng {

class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;

  protected:
    Scene() = default;
};

class Layer : public Node {
  public:
    static Layer* create();
    /// Fills the visible area, anchored at the bottom-left.
    bool init() override;

  protected:
    Layer() = default;
};

} // namespace eng
