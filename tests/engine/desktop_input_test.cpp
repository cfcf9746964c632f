// Desktop keys and game controllers: the arrow keys pressed other screens' buttons and Space,
// Enter and Up paused; now only the back keys reach the game, and the thumbs act only when asked.
#include "core/FramePacer.h"
#include "sdl/DesktopInput.h"
#include "sdl/PointerInput.h"
#include "sdl/WindowLoop.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using eng::runtime::DesktopInput;

// What reached the game, one line per touch or key.
struct Recorder {
    std::vector<std::string> got;
    bool active = true;
    DesktopInput make() {
        return DesktopInput(
            {[this] { return active; }, {80, 60}, {240, 60}},
            [this](eng::TouchPhase ph, int id, eng::Vec2 p) {
                const char* name = ph == eng::TouchPhase::Began ? "down" : "up";
                got.push_back(std::string(name) + " " + std::to_string(id) + " " +
                              std::to_string(static_cast<int>(p.x)) + "," +
                              std::to_string(static_cast<int>(p.y)));
            },
            [this](int code, bool pressed) {
                got.push_back(std::string("key ") + std::to_string(code) +
                              (pressed ? " pressed" : " released"));
            });
    }
};

SDL_Event keyEvent(SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

using Lines = std::vector<std::string>;

TEST(DesktopInput, OnlyTheBackKeysAndTheArrowsReachTheGame) {
    struct Case {
        const char* name;
        SDL_Keycode key;
        bool active;
        Lines expected; // after a press, a repeat and a release
    };
    const Case cases[] = {
        {"escape", SDLK_ESCAPE, true, {"key 6 pressed", "key 6 released"}},
        {"backspace", SDLK_BACKSPACE, false, {"key 6 pressed", "key 6 released"}},
        {"phone back key", SDLK_AC_BACK, true, {"key 6 pressed", "key 6 released"}},
        {"space", SDLK_SPACE, true, {}},
        {"enter", SDLK_RETURN, true, {}},
        {"up", SDLK_UP, true, {}},
        {"p", SDLK_p, true, {}},
        {"left in a stage", SDLK_LEFT, true, {"down 100 80,60", "up 100 80,60"}},
        {"right in a stage", SDLK_RIGHT, true, {"down 101 240,60", "up 101 240,60"}},
        {"left elsewhere", SDLK_LEFT, false, {}},
        {"right elsewhere", SDLK_RIGHT, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        r.active = c.active;
        DesktopInput in = r.make();
        in.handle(keyEvent(c.key, true));
        in.handle(keyEvent(c.key, true, true));
        in.handle(keyEvent(c.key, false));
        EXPECT_EQ(r.got, c.expected);
    }
}

TEST(DesktopInput, ThumbLiftsWhenItsLastHolderLetsGoEvenOnAnotherScreen) {
    Recorder r;
    DesktopInput in = r.make();
    in.handle(keyEvent(SDLK_RIGHT, true));
    r.active = false; // the stage ended while the arrow is held
    in.handle(keyEvent(SDLK_LEFT, true));
    in.handle(keyEvent(SDLK_RIGHT, false));
    in.handle(keyEvent(SDLK_LEFT, false));
    EXPECT_EQ(r.got, (Lines{"down 101 240,60", "up 101 240,60"}));
}

// A controller attached while the game runs, through SDL's own virtual joystick.
class VirtualPad {
  public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() { detach(); }
    bool ok() const { return joystick_ != nullptr; }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    void stickX(Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, v); }
    void detach() {
        if (joystick_) SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        index_ = -1;
    }

  private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

void pump(DesktopInput& in) {
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) in.handle(e);
}

TEST(DesktopInput, ControllerPluggedInLaterSteersAndHasTheBackKey) {
    Recorder r;
    DesktopInput in = r.make();
    pump(in);
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    pump(in); // the hot-plug event opens it

    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    pump(in);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    pump(in);
    EXPECT_EQ(r.got, (Lines{"down 101 240,60", "up 101 240,60"}));

    r.got.clear();
    for (auto b : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_A}) {
        pad.button(b, true);
        pump(in);
        pad.button(b, false);
        pump(in);
    }
    EXPECT_EQ(r.got, (Lines{"key 6 pressed", "key 6 released", "key 6 pressed", "key 6 released"}));

    // The stick: a lean past half way holds a side, a flick across changes it, the centre
    // lets go; a small lean or a wobble near the threshold does nothing more.
    r.got.clear();
    for (Sint16 v : {-10000, -30000, -12000, 30000, 12000, 2000, 0}) {
        pad.stickX(v);
        pump(in);
    }
    EXPECT_EQ(r.got, (Lines{"down 100 80,60", "up 100 80,60", "down 101 240,60", "up 101 240,60"}));

    // Unplugged while held: the thumb lifts.
    r.got.clear();
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pump(in);
    pad.detach();
    pump(in);
    EXPECT_EQ(r.got, (Lines{"down 100 80,60", "up 100 80,60"}));
}

SDL_Event mouseButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseDrag(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// A button held on a pad while the window was minimised lost its release, and SDL then took the
// first click on "no" for a second press: the click vanished. On return, a button that is no
// longer down is released, and the click whose press SDL dropped comes through whole.
TEST(PointerInput, ButtonLetGoWhileAwayIsReleasedOnReturnAndTheNextClickCounts) {
    struct Case {
        const char* name;
        bool heldAtReturn; // the player still holds the button when the window is back
        Lines expected;
    };
    const Case cases[] = {
        {"let go while away",
         false,
         {"down 0 80,60", "up 0 80,60", "returned", "down 0 104,257", "up 0 104,257"}},
        {"still held at the return", true, {"down 0 80,60", "returned", "up 0 104,257"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines got;
        eng::runtime::PointerInput::LeftButton button{c.heldAtReturn, true};
        eng::runtime::PointerInput in(
            [&](eng::TouchPhase ph, int id, eng::Vec2 p) {
                const char* name = ph == eng::TouchPhase::Began   ? "down"
                                   : ph == eng::TouchPhase::Moved ? "move"
                                                                  : "up";
                got.push_back(std::string(name) + " " + std::to_string(id) + " " +
                              std::to_string(static_cast<int>(p.x)) + "," +
                              std::to_string(static_cast<int>(p.y)));
            },
            [](float x, float y) { return eng::Vec2(x, y); }, {}, {}, [&] { return button; });
        in.handle(mouseButton(true, 80, 60));
        in.returned();
        got.push_back("returned");
        if (!c.heldAtReturn) in.handle(mouseDrag(100, 200)); // SDL still thinks it is down
        in.handle(mouseButton(false, 104, 257));             // all SDL passes of the click
        EXPECT_EQ(got, c.expected);
    }
}

TEST(FramePacer, PausedFramesComeFourASecondButInputIsAnsweredAtOnce) {
    eng::runtime::FramePacer p;
    p.restart(10);
    p.frameRan(10, 1.0 / 60);
    EXPECT_NEAR(p.wait(10), 1.0 / 60, 1e-9);
    p.frameRan(10 + 1.0 / 60, 0.25); // this frame paused the game
    const double t = 10 + 1.0 / 60;
    EXPECT_NEAR(p.wait(t), 0.25, 1e-9);
    p.inputArrived(t + 0.01);
    EXPECT_EQ(p.wait(t + 0.01), 0) << "a tap on the dialog is answered on the next frame";
    p.frameRan(t + 0.011, 1.0 / 60); // the answer resumed the game
    EXPECT_NEAR(p.wait(t + 0.011), 1.0 / 60, 1e-9) << "no leftover of the paused interval";
    // On time, the frames keep their rhythm; after a stall they start afresh.
    p.frameRan(t + 0.011 + 1.0 / 60 + 0.001, 1.0 / 60);
    EXPECT_NEAR(p.wait(t + 0.011 + 1.0 / 60 + 0.001), 1.0 / 60 - 0.001, 1e-9);
    p.frameRan(t + 5, 1.0 / 60);
    EXPECT_EQ(p.wait(t + 5), 0);
}

// The wait sleeps to a deadline on its own clock: it must never hand the frame over early, with
// or without its awake end, even when that is longer than the whole wait.
TEST(WindowLoopWait, EndsOnTheDueTimeNeverBefore) {
    using eng::runtime::loopSeconds;
    for (const double awake : {0.0, 0.001, 0.05}) {
        const double due = loopSeconds() + 0.004;
        eng::runtime::waitUntil(due, awake);
        EXPECT_GE(loopSeconds(), due) << "awake for the last " << awake << " s";
    }
    eng::runtime::waitUntil(loopSeconds() - 1, 0.001); // a due time gone by: back at once
}

} // namespace
