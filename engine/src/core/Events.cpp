/*
 * Delivers touches and keys to listeners attached to nodes, the node drawn furthest in front
 * first. Each dispatch builds a Round, which takes a sorted snapshot of the listeners and holds
 * references to them and their nodes, so handlers may add or remove listeners or change the tree
 * meanwhile. Removal marks a listener at once, but it leaves the shared list only when no dispatch
 * is running. Touches go first to the one-by-one listeners, and what those do not swallow goes to
 * the all-at-once ones.
 */
#include "eng/Events.h"
#include "eng/Director.h"
#include "eng/Node.h"
#include "eng/Scene.h"
#include <algorithm>
#include <unordered_map>

namespace eng {

// A listener added during a dispatch is not in that dispatch's snapshot, so it first hears the
// next event.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* l, Node* node) {
    if (!l || !node) return;
    l->node_ = node;
    l->removed_ = false;
    listeners_.emplace_back(l);
}

void EventDispatcher::addKeyReleasedListener(Node* node,
                                             std::function<void(KeyCode, Event*)> onReleased) {
    auto* l = EventListenerKeyboard::create();
    l->onKeyReleased = std::move(onReleased);
    addEventListenerWithSceneGraphPriority(l, node);
    // The list holds its own reference by now, so the one from create is given up here.
    l->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    // The mark makes a dispatch already under way skip the listener, even though its snapshot
    // still lists it.
    for (auto& p : listeners_)
        if (p->node_ == node) p->removed_ = true, p->node_ = nullptr;
    purge();
}

void EventDispatcher::purge() {
    // Dispatches can nest when a handler sends another event, so this is a count, and the
    // outermost Round does the erasing as it ends.
    if (dispatching_ > 0) return;
    std::erase_if(listeners_, [](const RefPtr<EventListener>& l) { return l->removed_; });
}

namespace {
// Drawing order of every node of the scene: later means further in front.
void collect(Node* n, std::unordered_map<Node*, int>& order, int& next) {
    // Children below zero come before their parent and the rest after it, which relies on the
    // children being sorted by z. With children at -1, 0 and 2, the numbers run: child -1 gets 0,
    // the parent 1, child 0 gets 2 and child 2 gets 3.
    auto& kids = n->getSortedChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collect(kids[i], order, next);
    order[n] = next++;
    for (; i < kids.size(); ++i) collect(kids[i], order, next);
}
} // namespace

std::vector<EventListener*> EventDispatcher::ordered(Node* scene) const {
    std::vector<std::pair<int, EventListener*>> found;
    if (!scene) return {};
    std::unordered_map<Node*, int> order;
    int next = 0;
    collect(scene, order, next);
    for (auto& l : listeners_) {
        if (l->removed_ || !l->enabled_ || !l->node_ || !l->node_->isRunning()) continue;
        // A node outside the running scene's tree has no number here, so its listeners get
        // nothing.
        auto it = order.find(l->node_);
        if (it != order.end()) found.emplace_back(it->second, l.get());
    }
    // Highest number first, so the front node hears first. The stable sort keeps listeners on the
    // same node in the order they were added.
    std::stable_sort(found.begin(), found.end(),
                     [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<EventListener*> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

// One dispatch: the listeners in order, kept alive with their nodes until it ends, however
// the handlers change the tree.
struct EventDispatcher::Round {
    EventDispatcher& dispatcher;
    std::vector<EventListener*> list;
    std::vector<RefPtr<EventListener>> keep;
    std::vector<RefPtr<Node>> keepNodes;
    RefPtr<Scene> scene;
    // Once a handler changes the screen, the rest of the event was meant for a screen that is
    // leaving: one event, one change of screen.
    bool over() const { return Director::getInstance()->getRunningScene() != scene.get(); }
    explicit Round(EventDispatcher& d) : dispatcher(d) {
        ++d.dispatching_;
        scene.reset(Director::getInstance()->getRunningScene());
        list = d.ordered(scene.get());
        keep.assign(list.begin(), list.end());
        for (auto* l : list) keepNodes.emplace_back(l->node_);
    }
    // The body runs before the members are destroyed, so `keep` still holds the listeners while
    // purge drops them from the shared list.
    ~Round() {
        --dispatcher.dispatching_;
        dispatcher.purge();
    }
};

// No input while a fade runs: neither scene is fully there.
bool EventDispatcher::accepting() const {
    return enabled_ && !Director::getInstance()->isTransitioning();
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches) {
    if (!accepting() || touches.empty()) return;
    Round round(*this);
    const auto& list = round.list;
    // A copy, because swallowed touches are struck from it as listeners are visited from front to
    // back.
    std::vector<Touch*> left = touches;
    Event ev;
    for (EventListener* base : list) {
        auto* l = dynamic_cast<EventListenerTouchOneByOne*>(base);
        if (!l || left.empty()) continue;
        for (auto it = left.begin(); it != left.end();) {
            Touch* t = *it;
            // Claims are kept by touch id: a listener whose onTouchBegan returned true gets that
            // touch's later moves and its end, and one that declined gets none of them.
            bool mine =
                std::find(l->claimed_.begin(), l->claimed_.end(), t->getId()) != l->claimed_.end();
            bool take = false;
            // Checked before each touch, since the handler for the previous one may have removed
            // this listener or changed the scene.
            if (l->removed_ || round.over()) break;
            if (phase == TouchPhase::Began) {
                if (l->onTouchBegan && l->onTouchBegan(t, &ev)) {
                    if (!mine) l->claimed_.push_back(t->getId());
                    take = true;
                }
            } else if (mine) {
                take = true;
                if (phase == TouchPhase::Moved && l->onTouchMoved) l->onTouchMoved(t, &ev);
                if (phase == TouchPhase::Ended && l->onTouchEnded) l->onTouchEnded(t, &ev);
                if (phase == TouchPhase::Cancelled && l->onTouchCancelled)
                    l->onTouchCancelled(t, &ev);
                // The claim goes even when no handler is set, so a later touch with the same id
                // has to be claimed afresh.
                if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
                    std::erase(l->claimed_, t->getId());
            }
            if (take && l->isSwallowTouches())
                it = left.erase(it);
            else
                ++it;
        }
    }
    for (EventListener* base : list) {
        auto* l = dynamic_cast<EventListenerTouchAllAtOnce*>(base);
        // The event object is shared with the first pass, so a handler there that stops it also
        // silences these listeners.
        if (!l || left.empty() || l->removed_ || ev.isStopped() || round.over()) continue;
        switch (phase) {
        case TouchPhase::Began:
            if (l->onTouchesBegan) l->onTouchesBegan(left, &ev);
            break;
        case TouchPhase::Moved:
            if (l->onTouchesMoved) l->onTouchesMoved(left, &ev);
            break;
        case TouchPhase::Ended:
            if (l->onTouchesEnded) l->onTouchesEnded(left, &ev);
            break;
        case TouchPhase::Cancelled:
            if (l->onTouchesCancelled) l->onTouchesCancelled(left, &ev);
            break;
        }
    }
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!accepting()) return;
    Round round(*this);
    Event ev;
    for (EventListener* base : round.list) {
        auto* l = dynamic_cast<EventListenerKeyboard*>(base);
        if (!l || l->removed_ || ev.isStopped() || round.over()) continue;
        if (pressed && l->onKeyPressed) l->onKeyPressed(code, &ev);
        if (!pressed && l->onKeyReleased) l->onKeyReleased(code, &ev);
    }
}

} // namespace eng
