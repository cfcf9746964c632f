// Timed changes of a node: scale-to, ease-back-out, jump-by, call-function, sequence.
#pragma once
#include "eng/Ref.h"
#include "eng/Types.h"
#include <functional>
#include <vector>

namespace eng {

class Node;

class Action : public Ref {
  public:
    /// Called when the action starts on a node.
    virtual void startWithTarget(Node* target) { target_ = target; }
    /// Advances by dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    Node* getTarget() const { return target_; }

  protected:
    Node* target_ = nullptr;
};

/// An action over a fixed duration, driven by update(t) with t from 0 to 1.
class ActionInterval : public Action {
  public:
    float getDuration() const { return duration_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return elapsed_ >= duration_ && !firstTick_; }
    /// t from 0 to 1; exactly 1 on the last step.
    virtual void update(float t) = 0;

  protected:
    explicit ActionInterval(float d) : duration_(d > 0 ? d : 0) {}
    float duration_;
    float elapsed_ = 0;
    bool firstTick_ = true;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

/// Parabolic hops: ends exactly at start + delta.
class JumpBy : public ActionInterval {
  public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    JumpBy(float d, Vec2 delta, float h, int j)
        : ActionInterval(d), delta_(delta), height_(h), jumps_(j) {}
    Vec2 start_, delta_;
    float height_;
    int jumps_;
};

/// Runs the inner action on a curve that overshoots and settles back (back-out).
class EaseBackOut : public ActionInterval {
  public:
    static EaseBackOut* create(ActionInterval* inner);
    static float curve(float t);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    explicit EaseBackOut(ActionInterval* inner);
    RefPtr<ActionInterval> inner_;
};

/// Calls a function once, instantly.
class CallFunc : public ActionInterval {
  public:
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;

  private:
    explicit CallFunc(std::function<void()> fn) : ActionInterval(0), fn_(std::move(fn)) {}
    std::function<void()> fn_;
    bool called_ = false;
};

/// Runs actions one after another.
class Sequence : public ActionInterval {
  public:
    static Sequence* create(const std::vector<ActionInterval*>& actions);
    template <class... A> static Sequence* create(A*... actions) {
        return create(std::vector<ActionInterval*>{actions...});
    }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float) override {}

  private:
    explicit Sequence(std::vector<RefPtr<ActionInterval>> list, float total)
        : ActionInterval(total), list_(std::move(list)) {}
    std::vector<RefPtr<ActionInterval>> list_;
    size_t index_ = 0;
};

/// Changes the opacity over time (fades).
class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    FadeTo(float d, uint8_t o) : ActionInterval(d), to_(o) {}
    uint8_t from_ = 255, to_;
};

/// Runs the actions of every node, in the order they were started.
class ActionManager {
  public:
    void addAction(Action* a, Node* target);
    void removeAllActionsFromTarget(Node* target);
    size_t numberOfRunningActionsInTarget(const Node* target) const;
    /// Every frame; most frames of a stage run no action.
    void update(float dt) {
        if (!entries_.empty()) step(dt);
    }
    size_t size() const { return entries_.size(); }

  private:
    void step(float dt);
    struct Entry {
        RefPtr<Action> action;
        Node* target;
        bool removed = false;
    };
    std::vector<Entry> entries_;
    bool updating_ = false;
};

} // namespace eng
