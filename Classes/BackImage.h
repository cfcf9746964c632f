// The scenery behind the play field: two stacked pictures scrolled at 1/6.5 of the field.
#pragma once
#include "eng/Engine.h"

class BackImage : public eng::Sprite {
  public:
    /// Becomes the instance; null if "game_back_all.png" cannot be loaded.
    static BackImage* create();
    /// The background made last, or null once it is gone.
    static BackImage* getInstance();
    ~BackImage() override;

    void onLoad();

  protected:
    BackImage() = default;
};
