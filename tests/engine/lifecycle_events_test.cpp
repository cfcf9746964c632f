// Which outside events mean leaving and returning: the phone's, the desktop window's.
#include "eng/Application.h"
#include "sdl/Lifecycle.h"
#include <gtest/gtest.h>

namespace {

// Records the steps as letters in call order, so one string comparison checks which steps ran, how
// often and in what order.
class CountingApp : public eng::Application {
  public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { steps += "B"; }
    void applicationWillEnterForeground() override { steps += "F"; }
    std::string steps;
};

SDL_Event app(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// SDL sends window changes under the single type SDL_WINDOWEVENT; which change it was sits in
// window.event.
SDL_Event window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// A leave can arrive as two events, and so can a return. In "minimise", the minimised event and
// the lost focus together must give one B, and the restore and the regained focus one F, so four
// events end as "BF".
TEST(LifecycleEvents, EachLeaveAndReturnRunsItsStepOnce) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        const char* steps;
    } cases[] = {
        {"phone", {app(SDL_APP_WILLENTERBACKGROUND), app(SDL_APP_DIDENTERFOREGROUND)}, "BF"},
        {"minimise",
         {window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_FOCUS_LOST),
          window(SDL_WINDOWEVENT_RESTORED), window(SDL_WINDOWEVENT_FOCUS_GAINED)},
         "BF"},
        {"focus", {window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_FOCUS_GAINED)}, "BF"},
        {"return without a leave", {window(SDL_WINDOWEVENT_RESTORED)}, ""},
        {"twice",
         {window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_FOCUS_GAINED),
          app(SDL_APP_WILLENTERBACKGROUND), app(SDL_APP_DIDENTERFOREGROUND)},
         "BFBF"},
    };
    for (const Case& c : cases) {
        // A fresh pair for each case, so a leave recorded in one case cannot change what the next
        // one expects.
        CountingApp a;
        eng::runtime::Lifecycle l(a);
        // True is expected even when the event runs no step, as for the lone restore in "return
        // without a leave".
        for (const SDL_Event& e : c.events) EXPECT_TRUE(l.onSdlEvent(e)) << c.name;
        EXPECT_EQ(a.steps, c.steps) << c.name;
        EXPECT_FALSE(l.inBackground()) << c.name;
    }
    CountingApp a;
    eng::runtime::Lifecycle l(a);
    EXPECT_FALSE(l.onSdlEvent(window(SDL_WINDOWEVENT_SIZE_CHANGED))) << "left to the loop";
    EXPECT_FALSE(l.onSdlEvent(app(SDL_KEYDOWN)));
    EXPECT_EQ(a.steps, "");
}

} // namespace
