#include "TitleLayer.h"

namespace {
TitleLayer* g_title = nullptr;
}

eng::Scene* TitleLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    TitleLayer* l = create();
    g_title = l;
    if (l) s->addChild(l);
    return s;
}

TitleLayer* TitleLayer::create() {
    auto* l = new (std::nothrow) TitleLayer();
    if (l && l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

TitleLayer* TitleLayer::getInstance() {
    return g_title;
}

TitleLayer::~TitleLayer() {
    if (g_title == this) g_title = nullptr;
}

bool TitleLayer::init() {
    if (!eng::Layer::init()) return false;
    eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    if (eng::Sprite* back = eng::Sprite::create("title_back.png")) {
        back->setAnchorPoint({0.5f, 0});
        back->setPosition(vs.width / 2, 0);
        addChild(back);
    }
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::KeyCode k, eng::Event* e) { onKeyReleased(k, e); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keys, this);
    keys->release();
    return true;
}

void TitleLayer::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::Back) eng::Director::getInstance()->end();
}
