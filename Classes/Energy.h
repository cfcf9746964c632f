// A fire item, a strong fire item or a bomb: a picture tested against the hero's box.
#pragma once
#include "FieldRules.h"
#include "eng/Engine.h"

class Energy : public eng::Sprite {
  public:
    /// Picture "game_energy_<kind>.png"; null if it cannot be loaded.
    static Energy* create(ItemKind kind);

    /// Marks the item taken and hides it for good.
    void pickUp();

    virtual int getIsGet() const { return isGet; }
    virtual void setIsGet(int v) { isGet = v; }
    ItemKind getType() const { return type; }

  protected:
    explicit Energy(ItemKind kind) : type(kind) {}

  private:
    int isGet = 0;
    ItemKind type;
};
