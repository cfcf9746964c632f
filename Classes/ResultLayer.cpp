/*
 * Builds the screen with the two answers and sends both of them out through leave(). Buttons and
 * key releases end in goTitle() or goGame(); leave() then hides the host's views that init()
 * showed and fades to the next scene. The button callbacks act on the layer published by scene(),
 * not on a captured pointer.
 */
#include "ResultLayer.h"
#include "Constants.h"
#include "GameLayer.h"
#include "IconAd.h"
#include "NativeBridge.h"
#include "ScreenPictures.h"
#include "TitleLayer.h"
#include "Util.h"

namespace {
// Set by scene(), not by create(), and holds no reference: the destructor has to clear it.
ResultLayer* g_instance = nullptr;
constexpr float kFade = 0.5f;
} // namespace

eng::Scene* ResultLayer::scene(int stageNo) {
    eng::Scene* s = eng::Scene::create();
    ResultLayer* layer = ResultLayer::create(stageNo);
    // When only the layer fails, the caller gets an empty scene rather than null.
    if (!s || !layer) return s;
    g_instance = layer;
    s->addChild(layer);
    return s;
}

ResultLayer* ResultLayer::getInstance() {
    return g_instance;
}

ResultLayer* ResultLayer::create(int stageNo) {
    auto* l = new (std::nothrow) ResultLayer(stageNo);
    if (l && l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

ResultLayer::~ResultLayer() {
    // A later scene() call may already have published another layer, which must stay reachable.
    if (g_instance == this) g_instance = nullptr;
}

bool ResultLayer::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    if (eng::Sprite* back = eng::Sprite::create("result_back.png")) {
        // Anchored at its bottom middle, so the picture stays centred on the lower edge whatever
        // the visible size.
        back->setAnchorPoint({0.5f, 0});
        back->setPosition(vs.width / 2, 0);
        addChild(back, 0);
    }

    // The layer is looked up at the moment of the tap, so with none published the tap does
    // nothing.
    eng::MenuItem* no = Util::createMenuItem("result_btn_no.png", [](eng::Node*) {
        if (ResultLayer* r = ResultLayer::getInstance()) r->goTitle();
    });
    eng::MenuItem* yes = Util::createMenuItem("result_btn_yes.png", [](eng::Node*) {
        if (ResultLayer* r = ResultLayer::getInstance()) r->goGame();
    });
    if (eng::Menu* menu = eng::Menu::create(no, yes)) {
        menu->setPosition(vs.width / 2, 240);
        menu->alignItemsHorizontallyWithPadding(10);
        addChild(menu, 0);
    }

    // The host's extra views stay up while this screen does; every exit hides them.
    NativeBridge::showExtraViews();

    eng::Director::getInstance()->getEventDispatcher()->addKeyReleasedListener(
        this, [this](eng::KeyCode code, eng::Event* e) { onKeyReleased(code, e); });
    // The title is the likelier way on: its pictures and its captions' fonts ahead (a retry
    // closes the fonts again).
    screen_pictures::preloadSoon(this, screen_pictures::title());
    eng::residency::screenNeeds({{}, IconAd::captionFonts()});
    return true;
}

void ResultLayer::onKeyReleased(eng::KeyCode, eng::Event*) {
    goTitle();
}

void ResultLayer::goTitle() {
    leave(Exit::Title);
}

void ResultLayer::goGame() {
    leave(Exit::Again);
}

void ResultLayer::leave(Exit exit) {
    Util::sound(SOUND_CLICK);
    NativeBridge::hideExtraViews();
    // Only the chosen screen is built. A retry passes on the stage number this layer was made
    // with.
    eng::Scene* next = exit == Exit::Again ? GameLayer::scene(stageNo) : TitleLayer::scene();
    if (next) eng::Director::getInstance()->replaceScene(next, kFade);
}
