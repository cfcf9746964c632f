/*
 * Builds the HUD's four sprites up front, hidden, and later only reveals, scales or dims them.
 * create() runs onLoad() before it publishes the overlay in g_instance, so code that gets it from
 * getInstance() finds all four sprites in place.
 */
#include "Manager.h"

namespace {
Manager* g_instance = nullptr;

// A missing picture leaves an empty sprite in its place, so the HUD keeps working.
eng::Sprite* picture(const char* file) {
    eng::Sprite* s = eng::Sprite::create(file);
    return s ? s : eng::Sprite::create();
}
} // namespace

Manager* Manager::create(int /*stageNo*/) {
    auto* m = new (std::nothrow) Manager();
    if (m && m->init()) {
        m->autorelease();
        m->onLoad();
        g_instance = m;
        return m;
    }
    delete m;
    return nullptr;
}

Manager* Manager::getInstance() {
    return g_instance;
}

Manager::~Manager() {
    // If a newer overlay has been published before this one is destroyed, the pointer is no longer
    // ours to clear.
    if (g_instance == this) g_instance = nullptr;
}

void Manager::onLoad() {
    mojiGoal = picture("moji_goal.png");
    mojiGoal->setPosition(160, 310);
    mojiGoal->setVisible(false);
    addChild(mojiGoal);

    mojiMiss = picture("moji_miss.png");
    mojiMiss->setPosition(160, 280);
    mojiMiss->setVisible(false);
    addChild(mojiMiss);

    pushLeft = picture("game_btn_push.png");
    pushLeft->setPosition(84, 38);
    // Hidden by opacity rather than visibility: dispLeft() and dispRight() swap 255 and 0 between
    // the two highlights, so at most one is lit.
    pushLeft->setOpacity(0);
    addChild(pushLeft);

    pushRight = picture("game_btn_push.png");
    pushRight->setFlippedX(true);
    pushRight->setPosition(235.05f, 38);
    pushRight->setOpacity(0);
    addChild(pushRight);
}

void Manager::grow(eng::Sprite* banner) {
    banner->setVisible(true);
    // The back-out easing overshoots 1.2 before it settles there at 0.4 s.
    banner->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(0.4f, 1.2f)));
}

void Manager::dispGoal() {
    grow(mojiGoal);
}
void Manager::dispMiss() {
    grow(mojiMiss);
}

void Manager::dispLeft() {
    pushLeft->setOpacity(255);
    pushRight->setOpacity(0);
}

void Manager::dispRight() {
    pushRight->setOpacity(255);
    pushLeft->setOpacity(0);
}

void Manager::hideBtn() {
    pushRight->setOpacity(0);
    pushLeft->setOpacity(0);
}
