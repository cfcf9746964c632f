#include "HelpLayer.h"
#include "Constants.h"
#include "ScreenPictures.h"
#include "TitleLayer.h"
#include "Util.h"

eng::Scene* HelpLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (HelpLayer* l = create()) s->addChild(l);
    return s;
}

HelpLayer* HelpLayer::create() {
    auto* l = new (std::nothrow) HelpLayer();
    if (l && l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool HelpLayer::init() {
    if (!eng::Layer::init()) return false;
    eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    if (eng::Sprite* back = eng::Sprite::create("help_back.png")) {
        back->setPosition(vs.width / 2, vs.height / 2);
        addChild(back);
    }
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    auto* touch = eng::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(false);
    touch->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(touch, this);
    touch->release();
    eng::Director::getInstance()->getEventDispatcher()->addKeyReleasedListener(
        this, [this](eng::KeyCode code, eng::Event* e) { onKeyReleased(code, e); });
    screen_pictures::preloadSoon(this, screen_pictures::title());
    return true;
}

bool HelpLayer::onTouchBegan(eng::Touch*, eng::Event*) {
    Util::sound(SOUND_CLICK);
    eng::Director::getInstance()->replaceScene(TitleLayer::scene(), 0.5f);
    return true;
}

void HelpLayer::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::Back)
        eng::Director::getInstance()->replaceScene(TitleLayer::scene(), 0.5f);
}
