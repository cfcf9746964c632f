/*
 * Turns mouse and finger events into touches in design pixels and passes them to one callback. A
 * press may be refused by the blocked test; moves count only for a press that was passed on. The
 * mouse also keeps its last position and whether SDL still believes the button is down, so that
 * returned(), called when the window comes back, can end a press whose release went unseen.
 */
#include "sdl/PointerInput.h"

namespace eng::runtime {

namespace {
PointerInput::LeftButton sdlLeftButton() {
    return {(SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0,
            (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0};
}
} // namespace

PointerInput::PointerInput(TouchFn touch, ToDesignFn mouseToDesign, ToDesignFn fingerToDesign,
                           BlockedFn blocked, LeftButtonFn leftButton)
    : touch_(std::move(touch)), mouseToDesign_(std::move(mouseToDesign)),
      fingerToDesign_(std::move(fingerToDesign)), blocked_(std::move(blocked)),
      leftButton_(leftButton ? std::move(leftButton) : sdlLeftButton) {}

bool PointerInput::returned() {
    if (!mouseDown_) return false;
    const LeftButton b = leftButton_();
    if (b.down) return false;
    mouseDown_ = false;
    // SDL still holding the button down means it will drop the next press. Example: down is false
    // and sdlDown true, so the touch ends here at its last known place, and the next click arrives
    // as a lone release, which handle() turns into Began and Ended.
    pressSwallowed_ = b.sdlDown;
    touch_(TouchPhase::Ended, 0, mouseAt_);
    return true;
}

PointerInput::Result PointerInput::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // A touch screen's own mouse copies of finger events would be a second touch.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
            return Result::Ignored;
        const Vec2 p =
            mouseToDesign_(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (down && blocked_ && blocked_(p)) return Result::Ignored;
        if (!down && !mouseDown_ && pressSwallowed_) {
            pressSwallowed_ = false;
            touch_(TouchPhase::Began, 0, p);
            touch_(TouchPhase::Ended, 0, p);
            return Result::PressedOrReleased;
        }
        // A press that does arrive shows that SDL dropped none, so a later release must not count
        // as a whole click.
        pressSwallowed_ = false;
        mouseDown_ = down;
        mouseAt_ = p;
        touch_(down ? TouchPhase::Began : TouchPhase::Ended, 0, p);
        return Result::PressedOrReleased;
    }
    case SDL_MOUSEMOTION:
        // SDL's button state can be stale (a release it missed): only a press we passed moves.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK) ||
            !mouseDown_)
            return Result::Ignored;
        mouseAt_ = mouseToDesign_(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        touch_(TouchPhase::Moved, 0, mouseAt_);
        return Result::Moved;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const Vec2 p = fingerToDesign_(e.tfinger.x, e.tfinger.y);
        // A blocked finger gets no entry in the map, so its later moves and lift are ignored as
        // well.
        if (e.type == SDL_FINGERDOWN && blocked_ && blocked_(p)) return Result::Ignored;
        int id;
        if (e.type == SDL_FINGERDOWN) {
            // Numbers are not reused: after fingers 1 and 2, the next contact is 3 even if SDL
            // repeats a finger id. Counting from 1 leaves 0 to the mouse.
            id = fingers_[e.tfinger.fingerId] = nextFinger_++;
        } else if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end()) {
            id = it->second;
        } else {
            return Result::Ignored; // a finger that went down where the game never saw it
        }
        if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
        touch_(e.type == SDL_FINGERDOWN ? TouchPhase::Began
               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                        : TouchPhase::Moved,
               id, p);
        return e.type == SDL_FINGERMOTION ? Result::Moved : Result::PressedOrReleased;
    }
    default:
        return Result::NotPointer;
    }
}

} // namespace eng::runtime
