// The title screen, the hub of the game: start, help, other games, share, the promotion panel
// and, when due, the review prompt over everything.
#pragma once
#include "eng/Engine.h"

class TitleLayer : public eng::Layer {
  public:
    /// A new scene holding a new TitleLayer; the layer becomes the instance.
    static eng::Scene* scene();
    /// Null on failure. Owned by the autorelease pool.
    static TitleLayer* create();
    /// The title screen last made by scene(), or null once it is gone.
    static TitleLayer* getInstance();
    bool init() override;

    /// The start menu and the row of help, other games and share.
    void createBtn();
    /// A click, then: 1 stage select, 4 help, 3 the developer page, 5 share; others nothing.
    void touchBtn(int code);

  protected:
    TitleLayer() = default;
    ~TitleLayer() override;
    virtual void onKeyReleased(eng::KeyCode code, eng::Event* event);

  private:
    void openSelect();
    bool waitingForFiles_ = false; // start was pressed before the select screen's files came
};
