// The game's application object: the runtime calls its handlers.
#pragma once

namespace eng {

class Application {
  public:
    Application();
    virtual ~Application();
    static Application* getInstance();
    /// Once, when the surface exists. Returns false to abort.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
};

} // namespace eng
