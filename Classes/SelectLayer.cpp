/*
 * Builds the stage grid from the saved progress and leads from it to a stage or back to the title.
 * init() does the work in one pass: it reads the record, fills each slot at the point slotCentre()
 * gives, then hooks up the ways out and queues the game screen's pictures. Button taps reach
 * goGame() or goTitle() through callbacks that hold the layer, and both replace the running scene
 * with a fade. Progress made later shows only when scene() builds another layer.
 */
#include "SelectLayer.h"
#include "Constants.h"
#include "GameLayer.h"
#include "ScreenPictures.h"
#include "TitleLayer.h"
#include "UserTable.h"
#include "Util.h"
#include <string>

namespace {
constexpr int kSlots = 20;
constexpr int kColumns = 4;
constexpr float kFade = 0.5f;
} // namespace

eng::Scene* SelectLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (SelectLayer* layer = SelectLayer::create(); s && layer) s->addChild(layer);
    return s;
}

SelectLayer* SelectLayer::create() {
    auto* l = new (std::nothrow) SelectLayer();
    if (l && l->init()) {
        // Only after init() succeeds does the pool take the layer, so the failure path below can
        // still delete it directly.
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

// Slots fill left to right, then downward as y falls: stage 6 gives i = 5, column 1, row 1, so
// (124, 335); stage 20 gives (270, 116).
eng::Vec2 SelectLayer::slotCentre(int stageNo) {
    const int i = stageNo - 1;
    const int c = i % kColumns;
    const int r = i / kColumns;
    return {51.0f + 73.0f * c, 408.0f - 73.0f * r};
}

bool SelectLayer::init() {
    if (!eng::Layer::init()) return false;
    if (eng::Sprite* back = eng::Sprite::create("select_back.png")) {
        back->setAnchorPoint({0, 0});
        back->setPosition(0, 0);
        addChild(back);
    }

    // Read once: the grid does not change while it is shown. An unreadable record keeps
    // UserTable's own first-stage values.
    int no = 1;
    if (UserTable* user = UserTable::create()) no = user->getNo();

    for (int i = 0; i < kSlots; ++i) {
        const eng::Vec2 centre = slotCentre(i + 1);
        // With no = 3, stages 1 and 2 are blue, 3 is red and the rest show keys. With no = 21 all
        // 20 are blue and none is red.
        if (i < no) {
            const char* image = i == no - 1 ? "select_btn_red.png" : "select_btn_blue.png";
            eng::MenuItem* item = Util::createMenuItem(image, [this, i](eng::Node*) {
                Util::sound(SOUND_CLICK);
                goGame(i + 1);
            });
            if (!item) continue;
            if (eng::Menu* menu = eng::Menu::create(item)) {
                menu->setPosition(centre);
                addChild(menu);
            }
            const std::string text = std::to_string(i + 1);
            if (eng::LabelAtlas* label =
                    eng::LabelAtlas::create(text, "number_25_40.png", 25, 40, '0')) {
                label->setAnchorPoint({0.5f, 0.5f});
                label->setScale(0.75f);
                // "1" is narrow in its cell, so "13" by its cells would sit right of centre.
                // A single digit is centred in its cell already.
                float x = 29;
                // The ink's offset from the label's middle is scaled as the label is: ink from 8
                // to 47 in a width of 50 is 2.5 off, so x drops by 1.875.
                if (float l = 0, r = 0; text.size() > 1 && label->inkSpan(l, r))
                    x -= ((l + r) / 2 - label->getContentSize().width / 2) * label->getScale();
                label->setPosition(x, 30);
                item->addChild(label);
            }
        } else if (eng::Sprite* key = eng::Sprite::create("select_btn_key.png")) {
            key->setPosition(centre);
            addChild(key);
        }
    }

    eng::MenuItem* back = Util::createMenuItem("btn_back.png", [this](eng::Node*) { goTitle(); });
    if (back) {
        if (eng::Menu* menu = eng::Menu::create(back)) {
            menu->setPosition(160, 40);
            addChild(menu);
        }
    }

    eng::Director::getInstance()->getEventDispatcher()->addKeyReleasedListener(
        this, [this](eng::KeyCode code, eng::Event* e) { onKeyReleased(code, e); });
    // No screen from here to the result makes labels: the fonts give their memory back before
    // the stage's pictures are decoded.
    eng::residency::screenNeeds({});
    screen_pictures::preloadSoon(this, screen_pictures::game());
    return true;
}

void SelectLayer::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code == eng::KeyCode::Back) goTitle();
}

void SelectLayer::goGame(int stageNo) {
    if (eng::Scene* next = GameLayer::scene(stageNo))
        eng::Director::getInstance()->replaceScene(next, kFade);
}

// The click sounds here because the on-screen button and the Back key both come this way; for
// goGame() the slot's callback plays it.
void SelectLayer::goTitle() {
    Util::sound(SOUND_CLICK);
    if (eng::Scene* next = TitleLayer::scene())
        eng::Director::getInstance()->replaceScene(next, kFade);
}
