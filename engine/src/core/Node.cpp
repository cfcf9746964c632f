/*
 * Keeps the scene as a tree and passes entering, leaving, cleanup and drawing down it. A parent
 * holds a reference to each child, while a child has only a plain pointer back, cleared when the
 * link ends. Siblings are ordered by z and then by arrival, both for drawing and for the JSON
 * dump. Timers and actions live in the director's scheduler and action manager, filed under the
 * node as target, so they have to be removed there before the node goes.
 */
#include "eng/Node.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Sprite.h"
#include "eng/Trace.h"
#include <algorithm>
#include <cmath>
#include <cxxabi.h>
#include <typeinfo>

namespace eng {

namespace {
// One counter for all nodes; its rising values settle the order of siblings with equal z.
unsigned g_arrival = 0;
}

Node::Node() = default;

Node::~Node() {
    for (Node* c : children_) {
        // A child may outlive this node if someone else holds a reference, so it must not keep a
        // pointer to it.
        c->parent_ = nullptr;
        c->release();
    }
    // The director may be absent here, hence the check. Removal by target keeps schedules, actions
    // and listeners from pointing at a destroyed node.
    if (auto* d = Director::existing()) {
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
}

Node* Node::create() {
    auto* n = new (std::nothrow) Node();
    if (n && n->init()) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

void Node::setPosition(const Vec2& p) {
    position_ = p;
}

// Null and a child that already has a parent are refused, leaving the tree unchanged: a node must
// be in one list only. Moving a node means removing it first.
void Node::addChild(Node* child, int z, int tag) {
    if (!child) {
        ENG_ASSERT(false, "addChild: null child");
        return;
    }
    if (child->parent_) {
        ENG_ASSERT(false, "addChild: child already has a parent");
        return;
    }
    child->retain();
    child->parent_ = this;
    child->localZ_ = z;
    child->tag_ = tag;
    child->orderOfArrival_ = ++g_arrival;
    children_.push_back(child);
    childrenSorted_ = false;
    // Last, so that onEnter finds the child fully linked. Under a parent that is not running, the
    // child enters later, together with the parent.
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // onExit and cleanup run while the child still has its parent, so they can reach the rest of
    // the tree. Without cleanup its actions and schedules are kept, which suits a node that will
    // be added again.
    if (running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(it);
    // Deferred: the child may be in the middle of its own callback.
    child->autorelease();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren() {
    // A copy, because removeChild erases from children_ during the loop.
    auto copy = children_;
    for (Node* c : copy) removeChild(c, true);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

// Sorts children_ itself, and only after an addition; erasing a child leaves the order intact.
void Node::sortChildren() {
    if (childrenSorted_) return;
    std::stable_sort(children_.begin(), children_.end(), [](Node* a, Node* b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenSorted_ = true;
}

const std::vector<Node*>& Node::getSortedChildren() {
    sortChildren();
    return children_;
}

// Maps this node's coordinates to its parent's: scale, then rotate, then shift so that the anchor
// point lands on position_. The angle is negated, so positive degrees turn clockwise with y up.
// Size 100 x 50, anchor 0.5, 0.5, scale 2 and position (200, 100) without rotation give tx = 200 -
// 100 = 100 and ty = 100 - 50 = 50.
Affine Node::getNodeToParentTransform() const {
    float rad = -rotation_ * static_cast<float>(M_PI) / 180.0f;
    float cs = std::cos(rad), sn = std::sin(rad);
    Vec2 ap(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    Affine t;
    t.a = cs * scaleX_;
    t.b = sn * scaleX_;
    t.c = -sn * scaleY_;
    t.d = cs * scaleY_;
    t.tx = position_.x - (t.a * ap.x + t.c * ap.y);
    t.ty = position_.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // Each parent is multiplied on the left, so the node's own transform applies first and the
    // root's last.
    for (Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return getNodeToWorldTransform().inverse().apply(world);
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return getNodeToWorldTransform().apply(local);
}

// The upright box, in the parent's coordinates, around all four transformed corners. Any corner
// can become the extreme one once the node is rotated or has a negative scale.
Rect Node::rotatedBoundingBox() const {
    Affine t = getNodeToParentTransform();
    Vec2 p[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                 t.apply({0, contentSize_.height}),
                 t.apply({contentSize_.width, contentSize_.height})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (auto& q : p) {
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

void Node::onEnter() {
    running_ = true;
    // A copy, since a child's onEnter may add or remove siblings.
    auto copy = children_;
    for (Node* c : copy) c->onEnter();
}

void Node::onExit() {
    running_ = false;
    auto copy = children_;
    for (Node* c : copy) c->onExit();
}

// Reaches the whole subtree, so no descendant of a removed node is left with a running action or
// timer.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    for (Node* c : children_) c->cleanup();
}

void Node::scheduleUpdate() {
    Director::getInstance()->getScheduler()->scheduleUpdate(this);
}
void Node::unscheduleUpdate() {
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    Director::getInstance()->getScheduler()->scheduleOnce(std::move(fn), this, delay, key);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

Action* Node::runAction(Action* a) {
    if (!a) return nullptr;
    Director::getInstance()->getActionManager()->addAction(a, this);
    return a;
}

void Node::stopAllActions() {
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->numberOfRunningActionsInTarget(this);
}

// An invisible node hides its whole subtree. Opacity multiplies on the way down: 128 under a
// parent at 128 gives 128 * 128 / 255 = 64.
void Node::visit(Renderer& r, const Affine& parentToWorld, uint8_t parentOpacity) {
    if (!visible_) return;
    Affine world = parentToWorld * getNodeToParentTransform();
    auto op = static_cast<uint8_t>(parentOpacity * opacity_ / 255);
    sortChildren();
    size_t i = 0;
    // Children with negative z are drawn beneath the node itself; `i` then carries on with the
    // rest, which go on top.
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i)
        children_[i]->visit(r, world, op);
    draw(r, world, op);
    for (; i < children_.size(); ++i) children_[i]->visit(r, world, op);
}

void Node::draw(Renderer&, const Affine&, uint8_t) {}

std::string Node::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled name is allocated with malloc and freed below, where null is harmless. If
    // demangling fails the raw name is used.
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && d) ? d : mangled;
    std::free(d);
    auto p = name.rfind("::");
    return p == std::string::npos ? name : name.substr(p + 2);
}

void Node::writeJson(JsonWriter& w) const {
    Affine world = getNodeToWorldTransform();
    // wx and wy give the world position of the anchor point, not of the bottom-left corner.
    Vec2 anchorWorld =
        world.apply({anchor_.x * contentSize_.width, anchor_.y * contentSize_.height});
    w.beginObject();
    w.field("class", className());
    std::string img = imageName();
    if (!img.empty()) w.field("image", img);
    if (hasText()) w.field("text", textValue());
    w.field("x", position_.x).field("y", position_.y);
    w.field("wx", anchorWorld.x).field("wy", anchorWorld.y);
    w.field("z", localZ_).field("tag", tag_);
    w.beginArray("anchor").value(anchor_.x).value(anchor_.y).endArray();
    w.beginArray("scale").value(scaleX_).value(scaleY_).endArray();
    auto* sprite = dynamic_cast<const Sprite*>(this);
    w.field("flipX", sprite ? sprite->isFlippedX() : false);
    w.field("visible", visible_);
    w.field("opacity", static_cast<int>(opacity_));
    w.beginArray("size").value(contentSize_.width).value(contentSize_.height).endArray();
    w.beginArray("children");
    // This method is const, so it sorts a copy, by the same rule as sortChildren, to list siblings
    // in drawing order.
    auto sorted = children_;
    std::stable_sort(sorted.begin(), sorted.end(), [](Node* a, Node* b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    for (Node* c : sorted) c->writeJson(w);
    w.endArray();
    w.endObject();
}

} // namespace eng
