#include "BackImage.h"

namespace {
BackImage* g_instance = nullptr;
}

BackImage* BackImage::create() {
    auto* b = new (std::nothrow) BackImage();
    if (b && b->initWithFile("game_back_all.png")) {
        b->autorelease();
        b->onLoad();
        g_instance = b;
        return b;
    }
    delete b;
    return nullptr;
}

BackImage* BackImage::getInstance() {
    return g_instance;
}

BackImage::~BackImage() {
    if (g_instance == this) g_instance = nullptr;
}

void BackImage::onLoad() {
    eng::Sprite* upper = eng::Sprite::create("game_back_all_2.png");
    if (!upper) return;
    upper->setAnchorPoint({0, 0});
    upper->setPosition(0, 999);
    addChild(upper);
}
