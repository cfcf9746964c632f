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
    /// The left mouse button: down as the system has it now, and down as SDL last heard.
    struct LeftButton {
        bool down = false;
        bool sdlDown = false;
    };
    using LeftButtonFn = std::function<LeftButton()>;
    enum class Result { NotPointer, Ignored, Moved, PressedOrReleased };

    /// `leftButton` defaults to SDL's global and own mouse states.
    PointerInput(TouchFn touch, ToDesignFn mouseToDesign, ToDesignFn fingerToDesign,
                 BlockedFn blocked = {}, LeftButtonFn leftButton = {});
    /// What the event was to the game; NotPointer leaves it to the caller.
    Result handle(const SDL_Event& e);
    /// The window is back: a button held when it left and let go while it was away is released
    /// now, before anything on screen takes input. True when a release reached the game.
    bool returned();

  private:
    TouchFn touch_;
    ToDesignFn mouseToDesign_, fingerToDesign_;
    BlockedFn blocked_;
    LeftButtonFn leftButton_;
    bool mouseDown_ = false; // touch 0 is down as the game saw it
    Vec2 mouseAt_;
    // SDL missed the release (the window was unmapped), so it drops the next press as a repeat
    // and passes only its release: that release is a whole click.
    bool pressSwallowed_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;
};

} // namespace eng::runtime
