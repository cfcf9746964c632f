#include "SelectLayer.h"

eng::Scene* SelectLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (SelectLayer* layer = SelectLayer::create(); s && layer) s->addChild(layer);
    return s;
}

SelectLayer* SelectLayer::create() {
    auto* l = new (std::nothrow) SelectLayer();
    if (l && l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool SelectLayer::init() {
    if (!eng::Layer::init()) return false;
    if (eng::Sprite* back = eng::Sprite::create("select_back.png")) {
        back->setAnchorPoint({0, 0});
        addChild(back);
    }
    return true;
}
