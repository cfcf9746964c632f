// The mouse and the fingers as a phone's touches: the mouse is touch 0, each finger a touch of its
// own from its first contact to its lift.
#pragma once
#include "eng/Runtime.h"
#include <SDL.h>
#include <functional>
#include <map>

namespace eng::runtime {

class PointerInput {
  public:
    using TouchFn = std::function<void(TouchPhase, int id, Vec2 design)>;
    /// Mouse coordinates (window units) or a finger's normalised ones to design pixels.
    using ToDesignFn = std::function<Vec2(float x, float y)>;
    /// True where a press must not reach the game (an area of the window that is ours).
    using BlockedFn = std::function<bool(Vec2 design)>;
    enum class Result { NotPointer, Ignored, Moved, PressedOrReleased };

    PointerInput(TouchFn touch, ToDesignFn mouseToDesign, ToDesignFn fingerToDesign,
                 BlockedFn blocked = {});
    /// What the event was to the game; NotPointer leaves it to the caller.
    Result handle(const SDL_Event& e);

  private:
    TouchFn touch_;
    ToDesignFn mouseToDesign_, fingerToDesign_;
    BlockedFn blocked_;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;
};

} // namespace eng::runtime
