#include "VisitUtil.h"
#include "Constants.h"
#include "NativeBridge.h"
#include "UserTable.h"
#include "Util.h"
#include "eng/Engine.h"
#include <new>

void VisitUtil::countUp(int n) {
    UserTable* user = UserTable::create();
    if (!user) return;
    // Saturates: a count at the top of the range stays there rather than wrapping negative.
    long long count = static_cast<long long>(user->getVisitCnt()) + n;
    user->setVisitCnt(UserTable::saturatedCount(count));
    user->save();
}

bool VisitUtil::isDialog() {
    UserTable* user = UserTable::create();
    if (!user) return false;
    int count = user->getVisitCnt();
    // Only these three: the prompt is offered at most three times in an installation's life.
    return count == 4 || count == 8 || count == 12;
}

VisitUtil* VisitUtil::create() {
    auto* v = new (std::nothrow) VisitUtil();
    if (v && v->init()) {
        v->autorelease();
        return v;
    }
    delete v;
    return nullptr;
}

bool VisitUtil::init() {
    if (!eng::Layer::init()) return false;

    // Modal: every touch that misses the two buttons stops here, so nothing beneath reacts.
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    auto* touch = eng::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    dispatcher->addEventListenerWithSceneGraphPriority(touch, this);
    touch->release();

    eng::Size vs = eng::Director::getInstance()->getVisibleSize();
    if (eng::Sprite* back = eng::Sprite::create("mModalBack.png")) {
        back->setPosition(vs.width / 2, vs.height / 2);
        addChild(back);
    }

    eng::MenuItem* no = Util::createMenuItem("mBtnNo.png", [this](eng::Node*) { btnNo(); });
    eng::MenuItem* yes = Util::createMenuItem("mBtnYes.png", [this](eng::Node*) { btnYes(); });
    std::vector<eng::MenuItem*> items;
    for (eng::MenuItem* item : {no, yes})
        if (item) items.push_back(item);
    eng::Menu* menu = eng::Menu::createWithArray(items);
    if (menu) {
        menu->alignItemsHorizontallyWithPadding(10);
        menu->setPosition(vs.width / 2, vs.height / 2 - 15);
        addChild(menu);
    }
    return true;
}

void VisitUtil::btnNo() {
    countUp(1);
    removeFromParentAndCleanup(true);
}

void VisitUtil::btnYes() {
    eng::Settings& settings = eng::Settings::getInstance();
    std::string url = settings.get("store_app_url") + "?id=" + settings.get("package_prefix") +
                      APP_NAME + "&hl=ja";
    NativeBridge::openPage(url.c_str());
    // The count moves whether or not the page could be opened.
    countUp(20);
    removeFromParentAndCleanup(true);
}
