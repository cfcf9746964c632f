#include "ClearLayer.h"

eng::Scene* ClearLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (ClearLayer* layer = ClearLayer::create(); s && layer) s->addChild(layer);
    return s;
}

ClearLayer* ClearLayer::create() {
    auto* l = new (std::nothrow) ClearLayer();
    if (l && l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool ClearLayer::init() {
    if (!eng::Layer::init()) return false;
    if (eng::Sprite* back = eng::Sprite::create("clear_back.png")) {
        back->setAnchorPoint({0, 0});
        addChild(back);
    }
    return true;
}
