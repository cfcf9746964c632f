/*
 * Builds the celebration screen in init, then lets two one-shots take over after kStartDelay: one
 * sends the hero past the item and out at the top, the other registers the back key. The player
 * and energy pointers refer to children of the layer and stay null when a part could not be made,
 * so playerJump checks them. The title button and the back key both end in goTitle, which fades to
 * the title scene.
 */
#include "ClearLayer.h"
#include "Constants.h"
#include "IconAd.h"
#include "NativeBridge.h"
#include "Player.h"
#include "ScreenPictures.h"
#include "TitleLayer.h"
#include "Util.h"

namespace {
constexpr float kFade = 0.5f;
// The applause runs about a second before the hero takes off and the back key answers.
constexpr float kStartDelay = 1.0f;
} // namespace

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
        back->setPosition(0, 0);
        addChild(back);
    }
    Util::sound(SOUND_CLAP);

    player = Player::create();
    if (player) {
        player->setPosition(100, 121);
        addChild(player);
    }
    scheduleOnce([this](float dt) { playerJump(dt); }, kStartDelay, "playerJump");

    energy = eng::Sprite::create("game_energy_4.png");
    if (energy) {
        energy->setPosition(160, 185);
        addChild(energy);
    }
    if (eng::Sprite* msg = eng::Sprite::create("clear_msg.png")) {
        msg->setPosition(160, 380);
        // Order 10 keeps the message in front of the hero, who is added at the default order and
        // climbs past y 380.
        addChild(msg, 10);
    }

    eng::MenuItem* title = Util::createMenuItem("clear_btn_title.png", [this](eng::Node*) {
        Util::sound(SOUND_CLICK);
        goTitle();
    });
    eng::MenuItem* share = Util::createMenuItem("clear_btn_twitter.png", [](eng::Node*) {
        // The macro builds a temporary string, so its characters last only until this call
        // returns.
        NativeBridge::share(SHARE_TEXT_CLEAR.c_str(), "Retina/twitter_clear.png");
    });
    if (eng::Menu* menu = eng::Menu::create(title, share)) {
        menu->setPosition(160, 39);
        menu->alignItemsHorizontallyWithPadding(35);
        addChild(menu);
    }
    scheduleOnce([this](float dt) { enableTouch(dt); }, kStartDelay, "enableTouch");
    // The title is the only way on: its pictures and its captions' fonts ahead.
    screen_pictures::preloadSoon(this, screen_pictures::title());
    eng::residency::screenNeeds({{}, IconAd::captionFonts()});
    return true;
}

void ClearLayer::playerJump(float) {
    if (!player) return;
    player->clearJump();
    eng::Sprite* item = energy;
    // From (100, 121) the first jump ends at (160, 206), just above the item at (160, 185), which
    // is then hidden. The second ends at (220, 706), beyond the design height of 568.
    player->runAction(eng::Sequence::create(eng::JumpBy::create(1.5f, {60, 85}, 200, 1),
                                            eng::CallFunc::create([item] {
                                                if (item) item->setVisible(false);
                                            }),
                                            eng::JumpBy::create(1.3f, {60, 500}, 700, 1)));
}

void ClearLayer::enableTouch(float) {
    // Registered only now, so a back key released earlier does nothing; the title button answers
    // from the start.
    eng::Director::getInstance()->getEventDispatcher()->addKeyReleasedListener(
        this, [this](eng::KeyCode code, eng::Event* e) { onKeyReleased(code, e); });
}

void ClearLayer::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::Back) goTitle();
}

void ClearLayer::goTitle() {
    if (eng::Scene* next = TitleLayer::scene())
        eng::Director::getInstance()->replaceScene(next, kFade);
}
