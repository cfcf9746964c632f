/*
 * Runs one stage: init stacks the scenery, the field, the control panel and a hidden pause dialog,
 * and touches on the panel become left, right and cancel calls on the field. While the director is
 * paused, touches are only noted, and cancelPause applies them on resume. The ways out (clear,
 * gameOver and a yes in the dialog) meet in goLayer, which records a cleared stage and lets only
 * the first scene change through.
 */
#include "GameLayer.h"
#include "BackImage.h"
#include "ClearLayer.h"
#include "Constants.h"
#include "Haikei.h"
#include "Haikei1.h"
#include "Manager.h"
#include "ResultLayer.h"
#include "ScreenPictures.h"
#include "SelectLayer.h"
#include "UserTable.h"
#include "Util.h"

namespace {
// Set by scene() alone: a layer made directly with create() is not found by getInstance(), and the
// pause buttons, which look the layer up there, do not reach it.
GameLayer* g_instance = nullptr;

constexpr float kBandTop = 120;   // the control band is y 0..120, edges included
constexpr float kBandSplit = 160; // left half x < 160, right half x >= 160
constexpr int kLastStage = STAGE_COUNT;
constexpr float kFade = 0.5f;

bool enginePaused() {
    return eng::Director::getInstance()->isPaused();
}
} // namespace

eng::Scene* GameLayer::scene(int stageNo) {
    eng::Scene* s = eng::Scene::create();
    GameLayer* layer = GameLayer::create(stageNo);
    if (!s || !layer) return s;
    g_instance = layer;
    s->addChild(layer);
    return s;
}

GameLayer* GameLayer::create(int stageNo) {
    auto* l = new (std::nothrow) GameLayer();
    if (l && l->init(stageNo)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

GameLayer* GameLayer::getInstance() {
    return g_instance;
}

bool GameLayer::isPlaying() {
    // False as soon as goLayer has started the way out, even while the layer still exists, and
    // also before its scene is the running one.
    return g_instance && !g_instance->leaving &&
           g_instance->getParent() == eng::Director::getInstance()->getRunningScene();
}

GameLayer::~GameLayer() {
    // A newer stage may already have taken the pointer, and the end of the older layer must not
    // clear it.
    if (g_instance == this) g_instance = nullptr;
}

bool GameLayer::init(int stage) {
    if (!eng::Layer::init()) return false;
    isPause = false;
    stageNo = stage;
    // -1 means that no finger holds the control.
    touchId = -1;
    // A stage makes no labels; a retry comes from the result screen, which had the fonts
    // opened ahead for the title.
    eng::residency::screenNeeds({});

    if (BackImage* back = BackImage::create()) {
        back->setAnchorPoint({0, 0});
        back->setPosition(0, 80);
        addChild(back, -2);
    }
    if (Manager* hud = Manager::create(stageNo)) addChild(hud, 4);
    haikei = Haikei1::create(stageNo);
    // The field is the one part a stage cannot do without. Failing here is what lets the touch
    // handlers use haikei unchecked, while the HUD is looked up and tested on each use.
    if (!haikei) return false;
    addChild(haikei, 0);
    if (eng::Sprite* panel = eng::Sprite::create("game_btn_back.png")) {
        panel->setAnchorPoint({0, 0});
        panel->setPosition(0, 0);
        addChild(panel, 3);
    }

    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    auto* touch = eng::EventListenerTouchAllAtOnce::create();
    touch->onTouchesBegan = [this](const std::vector<eng::Touch*>& t, eng::Event* e) {
        onTouchesBegan(t, e);
    };
    touch->onTouchesMoved = [this](const std::vector<eng::Touch*>& t, eng::Event* e) {
        onTouchesMoved(t, e);
    };
    touch->onTouchesEnded = [this](const std::vector<eng::Touch*>& t, eng::Event* e) {
        onTouchesEnded(t, e);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(touch, this);
    touch->release();

    const eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    eng::MenuItem* stopItem = Util::createMenuItem("pause_btn_stop.png", [](eng::Node*) {
        if (GameLayer* g = GameLayer::getInstance()) g->btnStop();
    });
    if (eng::Menu* menu = eng::Menu::create(stopItem)) {
        menu->setPosition(vs.width - 43, vs.height - 85);
        addChild(menu, 10);
    }

    eng::Sprite* dialog = eng::Sprite::create("pause_base.png");
    // An empty sprite stands in for a missing picture, so the answer buttons still have a parent
    // and stop() still finds a dialog by its tag.
    if (!dialog) dialog = eng::Sprite::create();
    dialog->setPosition(vs.width / 2, vs.height / 2);
    dialog->setVisible(false);
    addChild(dialog, 12, kPauseDialogTag);
    eng::MenuItem* noItem = Util::createMenuItem("pause_btn_no.png", [](eng::Node*) {
        if (GameLayer* g = GameLayer::getInstance()) g->no();
    });
    eng::MenuItem* yesItem = Util::createMenuItem("pause_btn_yes.png", [](eng::Node*) {
        if (GameLayer* g = GameLayer::getInstance()) g->yes();
    });
    if (eng::Menu* answers = eng::Menu::create(noItem, yesItem)) {
        answers->alignItemsHorizontallyWithPadding(15);
        answers->setPosition(122, 48);
        dialog->addChild(answers);
    }

    eng::Director::getInstance()->getEventDispatcher()->addKeyReleasedListener(
        this, [this](eng::KeyCode code, eng::Event* e) { onKeyReleased(code, e); });
    return true;
}

void GameLayer::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    const bool paused = enginePaused();
    for (eng::Touch* t : touches) {
        const eng::Vec2 p = t->getLocation();
        // A touch above the band ends the handling of this whole event.
        if (p.y > kBandTop) break;
        const bool right = p.x >= kBandSplit;
        if (paused) {
            // Pressed on resume if still down then: a thumb put on the pad while the dialog is
            // up steers as soon as play goes on.
            std::erase_if(pausedPresses, [&](const auto& d) { return d.first == t->getId(); });
            // Any older entry of this finger is gone by now, so an id appears once and the back of
            // the list is the newest press, the one cancelPause takes.
            pausedPresses.push_back({t->getId(), right});
            continue;
        }
        press(t->getId(), right);
    }
}

// The newest press takes over, as touchId holds a single finger. With finger 0 on the left and
// then finger 1 on the right, the hero steers right; lifting 0 changes nothing, and lifting 1
// cancels even if 0 is still down.
void GameLayer::press(int id, bool right) {
    // A lift noted for the previous finger must not cancel this press at the next resume.
    heldTouchLifted = false;
    touchId = id;
    Manager* hud = Manager::getInstance();
    if (right) {
        haikei->btnRight();
        if (hud) hud->dispRight();
    } else {
        haikei->btnLeft();
        if (hud) hud->dispLeft();
    }
}

// A finger keeps the side it pressed first, wherever it slides.
void GameLayer::onTouchesMoved(const std::vector<eng::Touch*>&, eng::Event*) {}

void GameLayer::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    // The field is left alone during a pause. Dropping lifted fingers here leaves pausedPresses
    // with only those still down.
    if (enginePaused()) {
        for (eng::Touch* t : touches) {
            std::erase_if(pausedPresses, [&](const auto& d) { return d.first == t->getId(); });
            // Released on resume, so the control does not stick with no finger down.
            if (t->getId() == touchId) heldTouchLifted = true;
        }
        return;
    }
    for (eng::Touch* t : touches) {
        if (t->getId() != touchId) continue;
        haikei->btnCancel();
        touchId = -1;
        if (Manager* hud = Manager::getInstance()) hud->hideBtn();
    }
}

// The key code is ignored, so any key pauses. If the game is already paused, stop() returns at
// once and only the click is heard.
void GameLayer::onKeyReleased(eng::KeyCode, eng::Event*) {
    Util::sound(SOUND_CLICK);
    stop();
}

void GameLayer::gameOver() {
    goLayer(NextScreen::Result);
}

void GameLayer::preloadNext(bool cleared) {
    // Must choose as gameOver() and clear() do, or the wrong pictures are decoded: a cleared stage
    // 19 leads to the selection, stage 20 to the clear screen.
    screen_pictures::preload(!cleared                ? screen_pictures::result()
                             : stageNo == kLastStage ? screen_pictures::clear()
                                                     : screen_pictures::select());
}

void GameLayer::clear() {
    recordClear();
    goLayer(stageNo == kLastStage ? NextScreen::Clear : NextScreen::Select);
}

void GameLayer::recordClear() {
    if (clearRecorded) return;
    // Both clear() and goLayer() come here for the same clear; the flag makes the second call do
    // nothing.
    clearRecorded = true;
    if (UserTable* user = UserTable::create()) {
        const int no = user->getNo();
        // Only the stage that matches the saved number moves it on. With 5 saved, clearing 5 saves
        // 6, while clearing 3 again leaves 5. Clearing stage 20 with 20 saved passes 21, one
        // beyond STAGE_COUNT.
        if (stageNo == no) {
            user->setNo(no + 1);
            user->save();
        }
    }
}

void GameLayer::btnStop() {
    Util::sound(SOUND_CLICK);
    stop();
}

void GameLayer::stop() {
    auto* director = eng::Director::getInstance();
    if (director->isPaused()) return;
    director->pause();
    if (eng::Node* dialog = getChildByTag(kPauseDialogTag)) dialog->setVisible(true);
    isPause = true;
}

void GameLayer::pauseOnReturn() {
    auto* director = eng::Director::getInstance();
    if (leaving || getParent() != director->getRunningScene()) return;
    // The pause would freeze the fade half way: wait for the screen to be shown.
    if (director->isTransitioning()) {
        // Each retry repeats the checks above, since the stage may be left during the wait.
        scheduleOnce([this](float) { pauseOnReturn(); }, 0, "pauseOnReturn");
        return;
    }
    stop();
}

// Resumes the director first, then brings the control up to date. A press made during the pause
// goes before a lift: if finger 0 was lifted and finger 1 now rests on the right, the hero steers
// right and no cancel is sent.
void GameLayer::cancelPause() {
    Util::sound(SOUND_CLICK);
    auto* director = eng::Director::getInstance();
    if (director->isPaused()) director->resume();
    isPause = false;
    if (!pausedPresses.empty()) {
        // The latest press still down wins, as it would have without the pause.
        const auto [id, right] = pausedPresses.back();
        // id and right are copies, so they outlast the clearing of the list.
        pausedPresses.clear();
        press(id, right);
    } else if (heldTouchLifted && touchId != -1) {
        heldTouchLifted = false;
        haikei->btnCancel();
        touchId = -1;
        if (Manager* hud = Manager::getInstance()) hud->hideBtn();
    }
}

void GameLayer::no() {
    cancelPause();
    if (eng::Node* dialog = getChildByTag(kPauseDialogTag)) dialog->setVisible(false);
}

void GameLayer::yes() {
    // Giving up: a thumb on the pad must not launch the hero on the way out.
    pausedPresses.clear();
    // The director has to run again before goLayer, or the fade would stand still.
    cancelPause();
    goLayer(NextScreen::Result);
}

void GameLayer::goLayer(NextScreen screen) {
    // A stage cleared stays cleared however the screen is left (a give-up during the banner).
    if (haikei && haikei->getState() == FieldState::Cleared) recordClear();
    // The first destination holds; a later call during the fade changes nothing.
    if (leaving) return;
    eng::Scene* next = nullptr;
    switch (screen) {
    case NextScreen::Select:
        next = SelectLayer::scene();
        break;
    case NextScreen::Result:
        next = ResultLayer::scene(stageNo);
        break;
    case NextScreen::Clear:
        next = ClearLayer::scene();
        break;
    }
    if (!next) return;
    // Set only once there is a scene to go to, so after a failure the stage goes on and a later
    // call can try again.
    leaving = true;
    eng::Director::getInstance()->replaceScene(next, kFade);
}
