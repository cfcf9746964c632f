/*
 * Turns SDL's app and window events into alternating background and foreground steps of the
 * application. One flag, changed before the application is called, pairs them: a minimise followed
 * by a focus loss runs the background step once.
 */
#include "sdl/Lifecycle.h"
#include "eng/Application.h"

namespace eng::runtime {

void Lifecycle::background() {
    if (background_) return;
    background_ = true;
    app_.applicationDidEnterBackground();
}

void Lifecycle::foreground() {
    // The flag starts false, so a focus gain before the first leave runs nothing.
    if (!background_) return;
    background_ = false;
    app_.applicationWillEnterForeground();
}

bool Lifecycle::onSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
        background();
        return true;
    case SDL_APP_DIDENTERFOREGROUND:
        foreground();
        return true;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            background();
            return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            foreground();
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

} // namespace eng::runtime
