/*
 * Turns SDL keyboard and game controller events into two thumb touches and a back key. handle maps
 * an event to a press or release of one side on behalf of a holder, and several holders of the
 * same side share a single touch. Controllers are kept by instance id from their added event to
 * their removed one, and input from other ids is ignored. The bool results tell whether something
 * was passed on through a callback.
 */
#include "sdl/DesktopInput.h"
#include "eng/Log.h"
#include <cstdlib>

namespace eng::runtime {

namespace {
// The stick leans a thumb past the first value and lets go under the second, so a stick held
// near the threshold does not flutter.
constexpr int kStickPress = 16000;
constexpr int kStickRelease = 8000;
} // namespace

DesktopInput::DesktopInput(ThumbControls thumbs, TouchFn touch, KeyFn key)
    : thumbs_(std::move(thumbs)), touch_(std::move(touch)), key_(std::move(key)) {
    subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!subsystem_) log("game controllers: %s", SDL_GetError());
}

DesktopInput::~DesktopInput() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    // SDL counts subsystem starts, so only a start that succeeded is paired with a quit, after the
    // controllers are closed.
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The holder is recorded even when no touch can begin. down_ then stays false, so letting go sends
// no Ended without a Began.
bool DesktopInput::press(Side side, Holder who) {
    holders_[side].insert(who);
    if (down_[side] || !thumbs_.active || !thumbs_.active()) return false;
    down_[side] = true;
    touch_(TouchPhase::Began, side == Left ? kLeftThumb : kRightThumb,
           side == Left ? thumbs_.left : thumbs_.right);
    return true;
}

// The finger lifts when the last holder lets go, whatever screen is up by then: a screen that
// never saw it begin ignores it.
bool DesktopInput::release(Side side, Holder who) {
    holders_[side].erase(who);
    if (!down_[side] || !holders_[side].empty()) return false;
    down_[side] = false;
    touch_(TouchPhase::Ended, side == Left ? kLeftThumb : kRightThumb,
           side == Left ? thumbs_.left : thumbs_.right);
    return true;
}

bool DesktopInput::releaseAll(Holder who) {
    // Both sides are released before the results are joined; a plain || of the two calls would
    // skip the right side whenever the left one lifted.
    bool any = release(Left, who);
    return release(Right, who) || any;
}

bool DesktopInput::backKey(bool pressed) {
    key_(static_cast<int>(KeyCode::Back), pressed);
    return true;
}

void DesktopInput::open(int deviceIndex) {
    // The index is only a position in SDL's current device list, while later events carry the
    // instance id, so the table is keyed by the id. A controller already in it is not opened
    // twice.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || controllers_.count(id)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        log("game controller %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    controllers_[id] = c;
    log("game controller: %s", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
}

bool DesktopInput::close(SDL_JoystickID id) {
    auto it = controllers_.find(id);
    if (it == controllers_.end()) return false;
    // A removed controller's holds are dropped here, since its later events would be ignored and a
    // thumb it held would stay down.
    bool any = releaseAll(dpad(id));
    any = releaseAll(stick(id)) || any;
    stickSide_.erase(id);
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
    return any;
}

bool DesktopInput::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.repeat) return false;
        const bool down = e.type == SDL_KEYDOWN;
        switch (e.key.keysym.sym) {
        // A phone has only its back key; nothing else of the keyboard reaches the game.
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return backKey(down);
        case SDLK_LEFT:
            return down ? press(Left, kKeyboard) : release(Left, kKeyboard);
        case SDLK_RIGHT:
            return down ? press(Right, kKeyboard) : release(Right, kKeyboard);
        default:
            return false;
        }
    }
    case SDL_CONTROLLERDEVICEADDED:
        // For this event SDL puts the device index in which; for the removed event below it is the
        // instance id.
        open(e.cdevice.which);
        return false;
    case SDL_CONTROLLERDEVICEREMOVED:
        return close(e.cdevice.which);
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        if (!controllers_.count(e.cbutton.which)) return false;
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        const Holder who = dpad(e.cbutton.which);
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return down ? press(Left, who) : release(Left, who);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return down ? press(Right, who) : release(Right, who);
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            return backKey(down);
        default:
            return false;
        }
    }
    case SDL_CONTROLLERAXISMOTION: {
        if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX || !controllers_.count(e.caxis.which))
            return false;
        const int v = e.caxis.value;
        // A reference into the map, so assigning side further down stores the new state. A stick
        // seen for the first time starts at 0, centred.
        int& side = stickSide_[e.caxis.which];
        // Values between the two thresholds match no branch and keep the old side: 20000 gives 1,
        // falling back to 10000 leaves 1, and 7000 gives 0.
        int now = side;
        if (v <= -kStickPress)
            now = -1;
        else if (v >= kStickPress)
            now = 1;
        else if (std::abs(v) < kStickRelease)
            now = 0;
        if (now == side) return false;
        const Holder who = stick(e.caxis.which);
        bool any = false;
        // The old side goes first, so a flick straight from left to right lets go of the left
        // before it presses the right.
        if (side != 0) any = release(side < 0 ? Left : Right, who);
        side = now;
        if (now != 0) any = press(now < 0 ? Left : Right, who) || any;
        return any;
    }
    default:
        return false;
    }
}

} // namespace eng::runtime
