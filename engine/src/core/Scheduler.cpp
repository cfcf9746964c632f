/*
 * Runs per-frame updates and delayed one-time callbacks for nodes. Unscheduling only marks an
 * entry, and update() erases the marked ones after both walks, so node code may schedule and
 * unschedule while it is being called.
 */
#include "eng/Scheduler.h"
#include "eng/Node.h"
#include <algorithm>

namespace eng {

void Scheduler::scheduleUpdate(Node* target) {
    for (auto& u : updates_)
        if (u.target == target && !u.removed) return;
    updates_.push_back({target});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& u : updates_)
        if (u.target == target) u.removed = removals_ = true;
}

void Scheduler::scheduleOnce(std::function<void(float)> fn, Node* target, float delay,
                             const std::string& key) {
    // An earlier callback with the same key and target is replaced, and its elapsed time is lost.
    unschedule(key, target);
    callbacks_.push_back({std::move(fn), target, delay, 0, key});
}

void Scheduler::unschedule(const std::string& key, Node* target) {
    for (auto& c : callbacks_)
        if (c.target == target && c.key == key) c.removed = removals_ = true;
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    unscheduleUpdate(target);
    for (auto& c : callbacks_)
        if (c.target == target) c.removed = removals_ = true;
}

void Scheduler::update(float dt) {
    // Entries added while this runs wait for the next frame.
    size_t n = updates_.size();
    size_t nCallbacks = callbacks_.size();
    for (size_t i = 0; i < n; ++i) {
        if (updates_[i].removed) continue;
        Node* t = updates_[i].target;
        if (!t->isRunning()) continue;
        RefPtr<Node> keep(t);
        t->update(dt);
    }
    for (size_t i = 0; i < nCallbacks; ++i) {
        Once& c = callbacks_[i];
        // Time stands still for a callback whose target is not running.
        if (c.removed || !c.target->isRunning()) continue;
        c.elapsed += dt;
        // With a delay of 0.05 and frames of 0.02, this fires on the third frame and passes 0.06.
        // The small margin absorbs rounding in the sum.
        if (c.elapsed + 1e-6f < c.delay) continue;
        c.removed = removals_ = true;
        // Taken out of the entry before the call, since fn may schedule more and move the list's
        // storage under c.
        auto fn = std::move(c.fn);
        float elapsed = c.elapsed;
        RefPtr<Node> keep(c.target);
        fn(elapsed);
    }
    // Most frames remove nothing: then the lists are not walked again.
    if (!removals_) return;
    removals_ = false;
    std::erase_if(updates_, [](const Update& u) { return u.removed; });
    std::erase_if(callbacks_, [](const Once& c) { return c.removed; });
}

} // namespace eng
