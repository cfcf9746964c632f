// A fire item (kind 1 or 2) or a bomb (kind 3): a picture tested against the hero's box.
#pragma once
#include "eng/Engine.h"

class Energy : public eng::Sprite {
  public:
    /// Picture "game_energy_<kind>.png"; null if it cannot be loaded.
    static Energy* create(int kind);

    void onLoad() {}
    /// Marks the item taken and hides it for good.
    void pickUp();

    virtual int getIsGet() const { return isGet; }
    virtual void setIsGet(int v) { isGet = v; }
    virtual int getType() const { return type; }
    virtual void setType(int v) { type = v; }

  protected:
    explicit Energy(int kind) : type(kind) {}

  private:
    int isGet = 0;
    int type;
};
