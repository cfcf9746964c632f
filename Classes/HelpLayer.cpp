/*
 * Shows the help picture and swaps its scene for the title's on a touch or a released back key.
 * Both inputs end in openTitle, which replaces the scene at once or leaves one callback waiting
 * for the files. The title's pictures are requested during init, ahead of that step.
 */
#include "HelpLayer.h"
#include "Constants.h"
#include "ScreenPictures.h"
#include "TitleLayer.h"
#include "Util.h"
#include "eng/LateAssets.h"

eng::Scene* HelpLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    // If the layer can't be built, the caller still gets a scene, just an empty one.
    if (HelpLayer* l = create()) s->addChild(l);
    return s;
}

HelpLayer* HelpLayer::create() {
    auto* l = new (std::nothrow) HelpLayer();
    if (l && l->init()) {
        l->autorelease();
        return l;
    }
    // Reached after a failed init or a failed allocation; deleting null does nothing.
    delete l;
    return nullptr;
}

bool HelpLayer::init() {
    if (!eng::Layer::init()) return false;
    eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    // Without the picture the screen stays blank, but the listeners below still lead out of it.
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
    openTitle();
    return true;
}

void HelpLayer::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::Back) openTitle();
}

void HelpLayer::openTitle() {
    constexpr float kFade = 0.5f;
    // A page fetches the title's files after it has drawn the help: the title opens once they
    // are here, if the player is still on the help then.
    if (eng::late_assets::allHere()) {
        eng::Director::getInstance()->replaceScene(TitleLayer::scene(), kFade);
    } else if (!waitingForFiles_) {
        // Set before the callback is handed over, so further taps while waiting don't queue a
        // second scene change.
        waitingForFiles_ = true;
        // The RefPtr keeps the layer alive until the callback has run, even if its scene is gone
        // by then.
        eng::late_assets::holdUntilAllHere([self = eng::RefPtr<HelpLayer>(this)] {
            self->waitingForFiles_ = false;
            auto* director = eng::Director::getInstance();
            if (self->isRunning() && director->getRunningScene() == self->getParent())
                director->replaceScene(TitleLayer::scene(), kFade);
        });
    }
}
