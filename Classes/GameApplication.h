// The application object: the launch sequence and the background/foreground handlers.
#pragma once
#include "eng/Application.h"

class GameApplication : public eng::Application {
  public:
    /// The launch sequence; always reports success.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    /// A stage to open at once instead of the first screen (tests, replays, the solver); 0: none.
    static void setStartStage(int stage);
};
