// Desktop keys and game controllers as a phone's input: the back key, and two thumbs that hold a
// finger on the screen while the game asks for them.
#pragma once
#include "eng/Runtime.h"
#include <SDL.h>
#include <functional>
#include <map>
#include <set>

namespace eng::runtime {

class DesktopInput {
  public:
    using TouchFn = std::function<void(TouchPhase, int id, Vec2 design)>;
    using KeyFn = std::function<void(int code, bool pressed)>;
    /// Brings up SDL's game controller subsystem; controllers plugged in now or later are opened
    /// as their events arrive.
    DesktopInput(ThumbControls thumbs, TouchFn touch, KeyFn key);
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;
    /// True when the event reached the game (the back key or a thumb).
    bool handle(const SDL_Event& e);
    /// Touch ids of the two thumbs.
    static constexpr int kLeftThumb = 100, kRightThumb = 101;

  private:
    enum Side { Left, Right };
    // Who holds a thumb: the keyboard, or a controller's d-pad or stick.
    using Holder = long;
    static constexpr Holder kKeyboard = -1;
    static Holder dpad(SDL_JoystickID id) { return 2L * id; }
    static Holder stick(SDL_JoystickID id) { return 2L * id + 1; }

    bool press(Side side, Holder who);
    bool release(Side side, Holder who);
    bool releaseAll(Holder who);
    bool backKey(bool pressed);
    void open(int deviceIndex);
    bool close(SDL_JoystickID id);

    ThumbControls thumbs_;
    TouchFn touch_;
    KeyFn key_;
    bool subsystem_ = false;
    std::set<Holder> holders_[2];
    bool down_[2] = {false, false};
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    std::map<SDL_JoystickID, int> stickSide_; // -1 left, 0 centre, 1 right
};

} // namespace eng::runtime
