/*
 * Makes a field item whose picture follows from its kind (Bomb, 3, loads game_energy_3.png) and
 * hides it once taken.
 */
#include "Energy.h"
#include <cstdio>

Energy* Energy::create(ItemKind kind) {
    auto* e = new (std::nothrow) Energy(kind);
    char file[32];
    std::snprintf(file, sizeof file, "game_energy_%d.png", static_cast<int>(kind));
    if (e && e->initWithFile(file)) {
        e->autorelease();
        return e;
    }
    delete e;
    return nullptr;
}

void Energy::pickUp() {
    isGet = 1;
    setVisible(false);
}
