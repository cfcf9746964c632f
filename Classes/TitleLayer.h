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
    enum class Button { Start, Help, Other, Share };
    /// A click, then the button's screen (stage select, help) or host call (the developer
    /// page, share).
    void touchBtn(Button button);

  protected:
    TitleLayer() = default;
    ~TitleLayer() override;
    virtual void onKeyReleased(eng::KeyCode code, eng::Event* event);

  private:
    void openSelect();
    void openSelectOnceDecoded();
    void update(float dt) override;
    bool waitingForFiles_ = false; // start was pressed before the select screen's files came
    bool selectComing_ = false;    // ... and the select screen waits for its pictures to decode
    int framesWaited_ = 0;
};
