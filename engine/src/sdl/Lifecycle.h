// The app leaving the screen and coming back, whatever says so: a phone's lifecycle events,
// the desktop's minimise and focus loss, a script's background and foreground lines.
#pragma once
#include <SDL.h>

namespace eng {
class Application;
}

namespace eng::runtime {

class Lifecycle {
  public:
    explicit Lifecycle(Application& app) : app_(app) {}
    /// Runs the application's background step once per leave.
    void background();
    /// Runs the application's foreground step once per return.
    void foreground();
    bool inBackground() const { return background_; }
    /// Takes the SDL events that mean leaving or returning; false for any other event.
    bool onSdlEvent(const SDL_Event& e);

  private:
    Application& app_;
    bool background_ = false;
};

} // namespace eng::runtime
