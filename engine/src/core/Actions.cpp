/*
 * Changes nodes over time. ActionManager::step hands the frame's dt to the running actions;
 * ActionInterval::step turns elapsed time into a fraction up to 1, and update maps that fraction
 * to a scale, position or opacity. The starting values are read from the node in startWithTarget,
 * so that call has to come before the first step. Sequence replaces step to run its parts in turn,
 * while EaseBackOut bends the fraction before passing it to the action it wraps.
 */
#include "eng/Actions.h"
#include "eng/Node.h"
#include <algorithm>
#include <cmath>

namespace eng {

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    // The first tick ignores dt, so an action shows its starting state first: with a duration of 1
    // and dt 0.25 the fractions run 0, 0.25, 0.5. A duration of 0 gives 1 at once.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    float t = duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
    update(t);
}

ScaleTo* ScaleTo::create(float d, float s) {
    return create(d, s, s);
}

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo(d, sx, sy);
    a->autorelease();
    return a;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1) // exact, whatever rounding did on the way
        target_->setScale(endX_, endY_);
    else
        target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy(d, delta, height, jumps);
    a->autorelease();
    return a;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    if (t == 1) { // exact, whatever rounding did on the way
        target_->setPosition(start_ + delta_);
        return;
    }
    // Each jump is a parabola over its share of the time: with two jumps, t = 0.25 gives frac 0.5,
    // and 4 * 0.5 * 0.5 = 1 puts the node at the full height. The move by delta is added on top,
    // linearly.
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    target_->setPosition(start_.x + delta_.x * t, start_.y + y);
}

EaseBackOut::EaseBackOut(ActionInterval* inner)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(inner) {}

EaseBackOut* EaseBackOut::create(ActionInterval* inner) {
    auto* a = new EaseBackOut(inner);
    a->autorelease();
    return a;
}

// Overshoots and then settles: t = 0.5 gives about 1.09. The end is exactly 1, which lets a
// wrapped ScaleTo or JumpBy take its exact last step.
float EaseBackOut::curve(float t) {
    constexpr float s = 1.70158f;
    if (t >= 1) return 1;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

void EaseBackOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void EaseBackOut::update(float t) {
    // The inner action gets update but not step, so its own clock stands still and the wrapper's
    // elapsed time sets the pace.
    if (inner_) inner_->update(curve(t));
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc(std::move(fn));
    a->autorelease();
    return a;
}

void CallFunc::update(float) {
    if (called_) return;
    // Set before the call, so an update arriving from inside the function does not run it again.
    called_ = true;
    if (fn_) fn_();
}

Sequence* Sequence::create(const std::vector<ActionInterval*>& actions) {
    std::vector<RefPtr<ActionInterval>> list;
    float total = 0;
    for (auto* a : actions)
        if (a) list.emplace_back(a), total += a->getDuration();
    auto* s = new Sequence(std::move(list), total);
    s->autorelease();
    return s;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    index_ = 0;
    if (!list_.empty()) list_[0]->startWithTarget(target);
}

// A part that ends hands over in the same frame: the next part takes its first tick at once,
// so instant parts between two timed ones run on the frame the first one ends.
void Sequence::step(float dt) {
    firstTick_ = false;
    bool first = true;
    while (index_ < list_.size()) {
        ActionInterval* cur = list_[index_].get();
        // Time by which a part overran is dropped: the parts after it in this frame get 0.
        cur->step(first ? dt : 0);
        first = false;
        if (!cur->isDone()) return;
        ++index_;
        // Started just now, not with the sequence, so that the part reads its starting values from
        // where the previous one left the node.
        if (index_ < list_.size()) list_[index_]->startWithTarget(target_);
    }
}

bool Sequence::isDone() const {
    return index_ >= list_.size();
}

FadeTo* FadeTo::create(float d, uint8_t o) {
    auto* a = new FadeTo(d, o);
    a->autorelease();
    return a;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    // Rounded to the nearest step: from 255 to 0, t = 0.5 gives 127.5 and so 128.
    if (target_) target_->setOpacity(static_cast<uint8_t>(std::lround(from_ + (to_ - from_) * t)));
}

void ActionManager::addAction(Action* a, Node* target) {
    if (!a || !target) return;
    entries_.push_back({RefPtr<Action>(a), target});
    a->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (auto& e : entries_)
        if (e.target == target) e.removed = true;
    // During a step the entries are marked but stay in place, as erasing would shift the indices
    // that loop is using; it erases them itself at the end.
    if (!updating_) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.target == target && !e.removed;
    }));
}

void ActionManager::step(float dt) {
    updating_ = true;
    size_t n = entries_.size(); // actions started during this pass wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].removed) continue;
        Node* target = entries_[i].target;
        // The entry stays listed and its clock does not advance until the node runs again.
        if (!target->isRunning()) continue;
        // A step can run a callback that releases the node or adds actions, which may reallocate
        // entries_. These two references keep node and action alive, and the entry is found again
        // by index afterwards.
        RefPtr<Node> keep(target);
        RefPtr<Action> action = entries_[i].action;
        action->step(dt);
        if (action->isDone()) entries_[i].removed = true;
    }
    updating_ = false;
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

} // namespace eng
