/*
 * Turns touches into presses of menu items. A touch that begins on an item makes it active_, which
 * holds a reference until the touch ends or is cancelled; meanwhile further touches are refused.
 * Moving onto another item makes that one active, and lifting the finger activates the item only
 * if it is still under the finger.
 */
#include "eng/Menu.h"
#include "eng/Director.h"
#include "eng/Events.h"

namespace eng {

// `normal` is required and gives the item its size; `pressed` may be null, and then the look does
// not change. Both get a bottom-left anchor at the origin, so they cover the same corner of the
// item.
MenuItem* MenuItem::create(Node* normal, Node* pressed, Callback cb) {
    auto* m = new (std::nothrow) MenuItem();
    if (!m || !normal) {
        delete m;
        return nullptr;
    }
    m->anchor_ = {0.5f, 0.5f};
    m->normal_ = normal;
    m->pressed_ = pressed;
    m->callback_ = std::move(cb);
    m->setContentSize(normal->getContentSize());
    normal->setAnchorPoint({0, 0});
    normal->setPosition(0, 0);
    m->addChild(normal);
    if (pressed) {
        pressed->setAnchorPoint({0, 0});
        pressed->setPosition(0, 0);
        pressed->setVisible(false);
        m->addChild(pressed);
    }
    m->autorelease();
    return m;
}

void MenuItem::selected() {
    selected_ = true;
    if (pressed_) {
        normal_->setVisible(false);
        pressed_->setVisible(true);
    }
}

void MenuItem::unselected() {
    selected_ = false;
    normal_->setVisible(true);
    if (pressed_) pressed_->setVisible(false);
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keep(this); // the callback may remove the item's menu
    // The callback is copied as well, so replacing callback_ during the call does not destroy the
    // function that is running.
    auto cb = callback_;
    cb(this);
}

Rect MenuItem::rect() const {
    return getBoundingBox();
}

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = new (std::nothrow) Menu();
    if (!m || !m->init()) {
        delete m;
        return nullptr;
    }
    for (MenuItem* i : items)
        if (i) m->addChild(i);
    m->autorelease();
    return m;
}

Menu::~Menu() {
    // A menu destroyed in the middle of a touch still owns the reference taken when the touch
    // began.
    if (active_) active_->release();
}

bool Menu::init() {
    Size vs = Director::getInstance()->getVisibleSize();
    anchor_ = {0, 0};
    // Items are placed relative to the middle of the visible area, which is why the alignment
    // below centres them on x = 0.
    position_ = {vs.width / 2, vs.height / 2};
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [this](Touch* t, Event*) {
        if (!enabled_ || active_) return false;
        // A hidden ancestor hides the menu without changing the menu's own flag, so the whole
        // chain is checked.
        for (Node* n = this; n; n = n->getParent())
            if (!n->isVisible()) return false;
        active_ = itemAt(t);
        if (!active_) return false;
        active_->retain();
        active_->selected();
        return true;
    };
    l->onTouchMoved = [this](Touch* t, Event*) {
        MenuItem* now = itemAt(t);
        if (now == active_ || !active_) return;
        // Sliding off keeps the touch; only the look follows the finger.
        if (active_->isSelected()) active_->unselected();
        if (now) {
            active_->release();
            active_ = now;
            active_->retain();
            active_->selected();
        }
    };
    l->onTouchEnded = [this](Touch* t, Event*) {
        MenuItem* item = active_;
        // Cleared before the callback, which may destroy the menu: the destructor then has nothing
        // to release, and only the local pointer is used afterwards.
        active_ = nullptr;
        if (!item) return;
        bool inside = itemAt(t) == item;
        item->unselected();
        if (inside) item->activate();
        item->release();
    };
    l->onTouchCancelled = [this](Touch*, Event*) {
        if (active_) {
            active_->unselected();
            active_->release();
            active_ = nullptr;
        }
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
    l->release();
    return true;
}

MenuItem* Menu::itemAt(Touch* t) {
    Vec2 local = convertToNodeSpace(t->getLocation());
    // Goes from the back, so that of overlapping items the one drawn last, on top, gets the touch.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local))
            return item;
    }
    return nullptr;
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starts at minus one padding because n items have n - 1 gaps. Widths 40 and 60 with padding
    // 10 total 110, so x starts at -55 and the centres land at -35 and 25.
    float total = -padding;
    for (Node* c : children_) total += c->getContentSize().width * c->getScaleX() + padding;
    float x = -total / 2;
    for (Node* c : children_) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

} // namespace eng
